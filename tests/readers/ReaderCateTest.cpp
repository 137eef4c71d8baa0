// Reader categories: the list window, its editor and the deletion rule, on
// both kinds of database.

#include "shell/ShellFixture.h"

#include "forms/DBControls.h"
#include "forms/DataGrid.h"
#include "readers/ReaderCateEditFrm.h"
#include "readers/ReaderCateFrm.h"
#include "readers/ReaderCateRules.h"
#include "shell/FunctionRegistry.h"
#include "shell/FunctionWindows.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Fixture on the shell test base, with helpers that seed categories and readers through plain SQL
// and read the category table back as strings for comparison.
class ReaderCateTest : public ShellTest
{
protected:
    // Inserts a category and returns its generated ReaderCateID by looking the name up again, so
    // each name must be unique within a test for the lookup to find the right row.
    int addCate(const QString &name, const QString &limits = u"5,30,1,15"_s)
    {
        // Only the name is quoted with QuotedStr; the limits text is spliced in raw, so it must be
        // a valid SQL value list such as "5,30,1,15".
        exec(u"INSERT INTO ReaderCate_tab(ReaderCateName,LimitBooksCount,LimitDays,ReLoanTimes,ReLoanDays)"
             "VALUES(%1,%2)"_s.arg(QuotedStr(name), limits));
        return single(u"SELECT ReaderCateID FROM ReaderCate_tab WHERE ReaderCateName="_s + QuotedStr(name))
            .toInt();
    }
    // Name and category alone are enough to make the category count as in use.
    void addReader(const QString &name, int cateID)
    {
        exec(u"INSERT INTO Readers_tab(ReaderName,ReaderCateID)VALUES(%1,%2)"_s.arg(QuotedStr(name)).arg(cateID));
    }
    // Every category as "name:books,days,times,renewal days" (empty for NULL).
    QStringList cates()
    {
        QStringList out;
        QSqlQuery q = db->conn().Select(
            u"SELECT ReaderCateName,LimitBooksCount,LimitDays,ReLoanTimes,ReLoanDays FROM ReaderCate_tab "
            "ORDER BY ReaderCateID"_s);
        // NULL columns become empty strings rather than "0", so a category saved with no limits
        // reads as its name followed by ":,,,".
        const auto text = [&q](int i) { return q.isNull(i) ? QString() : q.value(i).toString(); };
        while (q.next())
            out.append(text(0) + u':' + text(1) + u',' + text(2) + u',' + text(3) + u',' + text(4));
        return out;
    }
    bool locate(const QString &name)
    {
        // Moves the data module's category query to that row; the list form's modify and delete
        // actions work on the current row, so this must run before them.
        return dm->ReaderCateQuery->Locate(u"ReaderCateName"_s, name);
    }
};

// Three cases in order on the same form: a category with a reader is refused with a single message
// and no question, a declined confirmation keeps the row, and an accepted one deletes it.
TEST_P(ReaderCateTest, DeleteRefusesACategoryInUseAndAsksOtherwise)
{
    const int teachers = addCate(u"教师"_s);
    addCate(u"学生"_s);
    addReader(u"张老师"_s, teachers);
    TReaderCateForm form;
    EXPECT_EQ(form.StatusText(), u"共有记录：2 条"_s);

    struct Case {
        QString cate;
        bool answer;
        QStringList messages;
        QStringList remaining;
    };
    const QList<Case> cases{
        {u"教师"_s, true, {u"该读者类别正在使用中，不能删除。"_s}, {u"教师:5,30,1,15"_s, u"学生:5,30,1,15"_s}},
        {u"学生"_s, false, {u"确定要删除该读者类别吗？"_s}, {u"教师:5,30,1,15"_s, u"学生:5,30,1,15"_s}},
        {u"学生"_s, true, {u"确定要删除该读者类别吗？"_s}, {u"教师:5,30,1,15"_s}},
    };
    for (const Case &c : cases) {
        // Answers each question with c.answer and records every message shown; a new recorder per
        // pass keeps each case's messages apart.
        TMessageRecorder messages(c.answer);
        ASSERT_TRUE(locate(c.cate));
        // For the category in use only the refusal is shown, so the recorder's answer is never
        // asked for.
        form.ReaderCateDel->trigger();
        EXPECT_EQ(messages.texts(), c.messages) << c.cate.toStdString();
        EXPECT_EQ(cates(), c.remaining) << c.cate.toStdString();
    }
    EXPECT_EQ(form.StatusText(), u"共有记录：1 条"_s);
}

TEST_P(ReaderCateTest, EditorChecksNameAndKeepsEmptyLimitsEmpty)
{
    addCate(u"教师"_s);
    TReaderCateForm form;

    // Typed one by one: an empty name, a taken name, letters in a number,
    // a number beyond 16 bits (SQLite would keep it, PostgreSQL refuse it),
    // a negative limit; then a name with no limits.
    TMessageRecorder messages;
    // Replies to the dialog opened by the add action with this lambda; its return value is taken
    // as the dialog's result.
    TModalAnswer answer([&](QDialog &d) {
        auto &editor = static_cast<TReaderCateEditForm &>(d);
        EXPECT_EQ(editor.windowTitle(), u"读者类别修改"_s);
        // All six pairs are typed and saved in one dialog: the first five fail and keep it open,
        // and only the last, with the books limit left empty, is saved, giving five messages.
        for (const auto &[name, books] : QList<std::pair<QString, QString>>{
                 {u""_s, u""_s}, {u"教师"_s, u""_s}, {u"研究生"_s, u"五"_s}, {u"研究生"_s, u"70000"_s},
                 {u"研究生"_s, u"-3"_s}, {u"研究生"_s, u""_s}}) {
            editor.EditReaderCateName->setText(name);
            editor.EditLimitBooksCount->setText(books);
            editor.BtnSave->click();
        }
        return editor.result();
    });
    form.ReaderCateAdd->trigger();
    ASSERT_EQ(messages.shown.size(), 5);
    EXPECT_EQ(messages.shown[0].text, u"读者类别名称不能为空。"_s);
    EXPECT_EQ(messages.shown[1].text, u"您输入的读者类别名称已存在。"_s);
    EXPECT_EQ(messages.shown[2].kind, TMessageKind::Error);
    // For letters in a number only the kind and the field caption are checked, not the full
    // wording.
    EXPECT_TRUE(messages.shown[2].text.contains(u"可借书数"_s)) << messages.shown[2].text.toStdString();
    // 70000 is beyond 32767, the largest signed 16-bit value, so the editor refuses it itself and
    // both database kinds give the same message.
    EXPECT_EQ(messages.shown[3].text, u"“可借书数”必须是 0 到 32767 之间的整数：70000"_s);
    EXPECT_EQ(messages.shown[4].text, u"“可借书数”必须是 0 到 32767 之间的整数：-3"_s);
    // Empty limit boxes are stored as NULL, not as zero.
    EXPECT_EQ(cates(), (QStringList{u"教师:5,30,1,15"_s, u"研究生:,,,"_s}));
    EXPECT_EQ(form.StatusText(), u"共有记录：2 条"_s);
}

// The first edit keeps the name and changes only the days, so the duplicate-name check must not
// count the row's own name.
TEST_P(ReaderCateTest, RenamingToItsOwnNameIsAcceptedAndCancelLeavesNoTrace)
{
    addCate(u"教师"_s);
    addCate(u"学生"_s);
    TReaderCateForm form;
    TMessageRecorder messages;
    {
        TModalAnswer answer([&](QDialog &d) {
            auto &editor = static_cast<TReaderCateEditForm &>(d);
            EXPECT_EQ(editor.EditReaderCateName->text(), u"学生"_s);
            editor.EditLimitDays->setText(u"14"_s);
            editor.BtnSave->click();
            return editor.result();
        });
        ASSERT_TRUE(locate(u"学生"_s));
        form.ReaderCateMod->trigger();
    }
    {
        TModalAnswer answer([&](QDialog &d) {
            auto &editor = static_cast<TReaderCateEditForm &>(d);
            editor.EditReaderCateName->setText(u"本科生"_s);
            // UpdateRecords writes the typed name into the record without saving it; returning
            // Rejected must then discard it.
            editor.UpdateRecords();
            return int(QDialog::Rejected);  // Esc
        });
        // No locate here: the query is still on the category edited just before.
        form.ReaderCateMod->trigger();
    }
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(cates(), (QStringList{u"教师:5,30,1,15"_s, u"学生:5,14,1,15"_s}));
    // The current row still reads the old name, so the cancel undid the buffered change as well as
    // leaving the table alone.
    EXPECT_EQ(dm->ReaderCateQuery->FieldByName(u"ReaderCateName"_s)->AsString(), u"学生"_s);
}

TEST_P(ReaderCateTest, EditorKeysAndTheEmptyList)
{
    TReaderCateForm form;
    // With no rows, modify and delete are disabled, and triggering modify opens nothing, so no
    // dialog reply is set up.
    EXPECT_FALSE(form.ReaderCateMod->isEnabled());
    EXPECT_FALSE(form.ReaderCateDel->isEnabled());
    form.ReaderCateMod->trigger();  // no rows: nothing opens

    // The editor is opened directly on an appended row so its keys can be driven with real key
    // events.
    dm->ReaderCateQuery->Append();
    TReaderCateEditForm editor;
    editor.show();
    QApplication::setActiveWindow(&editor);
    // A failed check leaves the dialog open with the focus on its field.
    editor.EditLimitDays->setFocus();
    {
        TMessageRecorder messages;
        // Ctrl+Return saves; the empty name fails, and the focus moves to the name box even though
        // the key came from the days box.
        QTest::keyClick(editor.EditLimitDays, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(messages.texts(), QStringList{u"读者类别名称不能为空。"_s});
    }
    EXPECT_EQ(editor.result(), QDialog::Rejected);
    EXPECT_EQ(QApplication::focusWidget(), editor.EditReaderCateName);
    editor.EditReaderCateName->setText(u"访客"_s);
    // Plain Return moves to the next field instead of saving.
    QTest::keyClick(editor.EditReaderCateName, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), editor.EditLimitBooksCount);
    QTest::keyClicks(editor.EditLimitBooksCount, u"2"_s);
    // Alt+Enter also saves; with a name and a books limit it is accepted, and the three limits
    // never typed stay NULL.
    QTest::keyClick(editor.EditLimitBooksCount, Qt::Key_Enter, Qt::AltModifier);
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(cates(), QStringList{u"访客:2,,,"_s});
}

TEST_P(ReaderCateTest, RegisteredUnderItsFunctionCode)
{
    RegisterFunctionWindows();
    // The factory for function code 22 returns a callable that builds a new window; the unique_ptr
    // owns and deletes it.
    std::unique_ptr<QWidget> window(FunctionWindowFactory(22)());
    auto *form = qobject_cast<TReaderCateForm *>(window.get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), u"读者类别设置"_s);
    EXPECT_EQ(form->HelpKeyword(), u"ReaderCate.html"_s);
    QStringList titles;
    // Columns in on-screen order, skipping hidden ones.
    for (int c : form->ReaderCateGrid->VisualColumns())
        if (form->ReaderCateGrid->ColumnVisible(c))
            titles.append(form->ReaderCateGrid->ColumnCaption(c));
    EXPECT_EQ(titles, (QStringList{u"读者类别名称"_s, u"可借书数"_s, u"可借天数"_s, u"可续借次数"_s,
                                   u"每次可续借天数"_s}));
    EXPECT_EQ(ReaderCateFindFields(), u"ReaderCateName;LimitBooksCount;LimitDays;ReLoanTimes;ReLoanDays"_s);

    // Print and export work on this grid, titled with the caption.
    QStringList printTitles;
    // Print and export each open a dialog with an EditTitle box; its text is noted and the dialog
    // rejected, so nothing is printed or written.
    TModalAnswer answer([&](QDialog &d) {
        printTitles.append(d.findChild<QLineEdit *>(u"EditTitle"_s)->text());
        return int(QDialog::Rejected);
    });
    form->ActionPrint->trigger();
    form->ActionExport->trigger();
    EXPECT_EQ(printTitles, (QStringList{u"读者类别设置"_s, u"读者类别设置"_s}));
}

// Every test runs once per database kind in BothKinds, named by KindName.
INSTANTIATE_TEST_SUITE_P(BothKinds, ReaderCateTest, BothKinds, KindName);

} // namespace
