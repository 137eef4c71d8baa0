// The data-aware controls on a real dataset: what the user types reaches
// the field as they leave the control, bad input is reported once and
// keeps the focus, and each control shows the row it is bound to.

#include "FormsFixture.h"

#include "data/DataSet.h"
#include "data/DbHelpers.h"
#include "data/DbError.h"
#include "data/SilentAbort.h"
#include "data/FieldRange.h"
#include "forms/DBControls.h"
#include "forms/EditorForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <climits>

using namespace Qt::StringLiterals;

namespace {

// Shows every message as a real box would: another window takes the focus
// while it is up and gives it back when it closes.
class TFocusTakingMessages
{
public:
    explicit TFocusTakingMessages(QWidget *window) : m_window(window)
    {
        m_previous = SetMessagePresenter([this](TMessageKind, const QString &, const QString &text) {
            shown.append(text);
            QWidget box;
            box.show();
            QApplication::setActiveWindow(&box);
            QCoreApplication::processEvents();
            box.hide();
            QApplication::setActiveWindow(m_window);
            QCoreApplication::processEvents();
            return true;
        });
    }
    ~TFocusTakingMessages() { SetMessagePresenter(m_previous); }

    QStringList shown;

private:
    QWidget *m_window;
    TMessagePresenter m_previous;
};

class DBControlsTest : public FormsDbTest
{
protected:
    void SetUp() override
    {
        FormsDbTest::SetUp();
        if (IsSkipped())
            return;
        exec(u"INSERT INTO ReaderCate_tab (ReaderCateName, LimitDays) VALUES ('教师', 30)"_s);
        cates = dm->ReaderCateQuery;
        cates->Open();
    }

    // A window with the control first and a plain box after it, shown and
    // active, the focus in the control.
    template <class Control>
    Control *showInWindow(Control *control)
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        control->setParent(window.get());
        layout->addWidget(control);
        next = new QLineEdit(window.get());
        layout->addWidget(next);
        window->show();
        QApplication::setActiveWindow(window.get());
        control->setFocus();
        QCoreApplication::processEvents();
        return control;
    }

    TDataSet *cates = nullptr;
    std::unique_ptr<QWidget> window;
    QLineEdit *next = nullptr;
};

TEST_P(DBControlsTest, NumberBoxReportsABadValueOnceAndKeepsTheFocusAndTheKeys)
{
    cates->Edit();
    auto *box = showInWindow(new TDBNumberEdit(cates, u"LimitDays"_s));
    ASSERT_EQ(QApplication::focusWidget(), box);
    TField *days = cates->FieldByName(u"LimitDays"_s);
    EXPECT_EQ(box->text(), u"30"_s);

    struct Case {
        QString typed;
        bool accepted;
        QString stored;  // as the field then reads ("" for NULL)
    };
    const QList<Case> cases{
        {u"66666"_s, false, {}}, {u"1x"_s, false, {}},  {u"-3"_s, false, {}},
        {u"3.5"_s, false, {}},   {u"32768"_s, false, {}}, {u"14"_s, true, u"14"_s},
        {u"0"_s, true, u"0"_s},  {u"32767"_s, true, u"32767"_s}, {u""_s, true, u""_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const QVariant before = days->Value();
        TFocusTakingMessages messages(window.get());
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, c.typed);
        QTest::keyClick(box, Qt::Key_Tab);
        if (c.accepted) {
            EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(u'|').toStdString();
            EXPECT_EQ(days->AsString(), c.stored);
            EXPECT_EQ(QApplication::focusWidget(), next);
            box->setFocus();
            continue;
        }
        EXPECT_EQ(messages.shown,
                  QStringList{u"“可借天数”必须是 0 到 32767 之间的整数：%1"_s.arg(c.typed)});
        EXPECT_EQ(days->Value(), before);
        // Back in the box with the refused text selected: what is typed
        // next replaces it, nothing is lost.
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(box->selectedText(), c.typed);
    }
}

TEST_P(DBControlsTest, NumberRangeAgreesWithTheSaveCheck)
{
    // The box and the data module's check before saving share the range
    // and the message.
    cates->Edit();
    TField *books = cates->FieldByName(u"LimitBooksCount"_s);
    const TIntRange range = FieldIntRange(*books);
    EXPECT_EQ(range.min, 0);
    EXPECT_EQ(range.max, 32767);
    books->SetValue(-1);
    TMessageRecorder messages;
    EXPECT_THROW(cates->Post(), TSilentAbort);
    EXPECT_EQ(messages.texts(), QStringList{u"“可借书数”必须是 0 到 32767 之间的整数：-1"_s});
    cates->Cancel();

    // Elsewhere a number keeps its type's range; long text is cut short.
    TDataSet *bylaws = dm->BylawQuery;
    bylaws->Open();
    bylaws->Append();
    TField *sort = bylaws->FieldByName(u"SortCode"_s);
    EXPECT_EQ(FieldIntRange(*sort).min, INT_MIN);
    EXPECT_EQ(CheckedIntegerInput(*sort, u" -5 "_s), QVariant(-5));
    try {
        CheckedIntegerInput(*sort, QString(30, u'9'));
        ADD_FAILURE() << "no error";
    } catch (const TDbError &e) {
        EXPECT_EQ(e.message(), u"“排序代码”必须是 -2147483648 到 2147483647 之间的整数：99999999999999999999…"_s);
    }
    bylaws->Cancel();
}

TEST_P(DBControlsTest, DateBoxShowsAndStoresTheDateAndBlankIsNull)
{
    exec(u"INSERT INTO Bylaw_tab (BylawTitle, BylawContent, RegDate) VALUES ('须知', '内容', '2026-03-04')"_s);
    TDataSet *bylaws = dm->BylawQuery;
    bylaws->Open();
    auto *box = showInWindow(new TDBDateEdit(bylaws, u"RegDate"_s));
    EXPECT_EQ(box->date(), QDate(2026, 3, 4));
    bylaws->Edit();
    TField *date = bylaws->FieldByName(u"RegDate"_s);
    struct Case {
        QDate typed;  // invalid: emptied
        QString stored;
    };
    for (const Case &c : QList<Case>{{QDate(2027, 1, 31), u"2027-01-31"_s}, {QDate(), u""_s},
                                     {QDate(2026, 12, 11), u"2026-12-11"_s}}) {
        SCOPED_TRACE(c.stored.toStdString());
        if (c.typed.isValid())
            box->setDate(c.typed);
        else
            box->ClearDate();
        EXPECT_TRUE(box->Leave());
        EXPECT_EQ(date->IsNull() ? QString() : date->AsDate().toString(Qt::ISODate), c.stored);
    }
    bylaws->Post();
    EXPECT_EQ(GetSingleValue(u"SELECT RegDate FROM Bylaw_tab"_s).left(10), u"2026-12-11"_s);
    bylaws->Edit();
    date->Clear();
    EXPECT_EQ(box->text().trimmed(), u""_s);  // NULL shows as an empty box
    bylaws->Cancel();
}

TEST_P(DBControlsTest, LookupStoresTheKeyAndShowsTheName)
{
    exec(u"INSERT INTO ReaderCate_tab (ReaderCateName) VALUES ('学生')"_s);
    const QString teacher = GetSingleValue(u"SELECT ReaderCateID FROM ReaderCate_tab WHERE ReaderCateName='教师'"_s);
    const QString student = GetSingleValue(u"SELECT ReaderCateID FROM ReaderCate_tab WHERE ReaderCateName='学生'"_s);
    TDataSet *readers = dm->ReadersQuery;
    readers->Open();
    readers->Append();
    auto *combo = showInWindow(new TDBLookupCombo(readers, u"ReaderCateID"_s));
    combo->LoadItems(u"SELECT ReaderCateID, ReaderCateName FROM ReaderCate_tab ORDER BY ReaderCateName"_s, true);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), u""_s);  // a new reader has no category yet
    TField *cate = readers->FieldByName(u"ReaderCateID"_s);

    // What the user picks is stored as its key; the field shows its name.
    for (const QString &name : {u"学生"_s, u"教师"_s, u""_s}) {
        SCOPED_TRACE(name.toStdString());
        combo->setCurrentIndex(combo->findText(name));
        emit combo->activated(combo->currentIndex());
        EXPECT_EQ(cate->AsString(), name.isEmpty() ? QString() : name == u"学生"_s ? student : teacher);
    }
    cate->SetValue(student.toInt());
    EXPECT_EQ(combo->currentText(), u"学生"_s);
    cate->SetValue(99999);  // a key the list does not hold shows nothing
    EXPECT_EQ(combo->currentIndex(), -1);
    readers->Cancel();
}

TEST_P(DBControlsTest, PictureIsStoredAndShownAgain)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QTemporaryDir dir;
    const QString file = dir.filePath(u"photo.png"_s);
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(png);
    out.close();

    TDataSet pictures(dm->DurEzeConn, u"PicturesQuery"_s);
    pictures.SetSQL(u"SELECT * FROM Pictures_tab"_s);
    pictures.Open();
    pictures.Append();
    pictures.FieldByName(u"PictureCate"_s)->SetValue(u"读者"_s);
    auto *photo = showInWindow(new TDBImage(&pictures, u"PicContent"_s));
    EXPECT_FALSE(photo->HasPicture());
    // Not a picture: refused, nothing stored.
    const QString text = dir.filePath(u"note.txt"_s);
    QFile note(text);
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("not a picture");
    note.close();
    EXPECT_THROW(photo->LoadFromFile(text), TDbError);
    EXPECT_TRUE(pictures.FieldByName(u"PicContent"_s)->IsNull());

    photo->LoadFromFile(file);
    pictures.Post();
    pictures.Reopen();
    ASSERT_EQ(pictures.RecordCount(), 1);
    EXPECT_EQ(pictures.FieldByName(u"PicContent"_s)->Value().toByteArray(), png);
    EXPECT_TRUE(photo->HasPicture());
    EXPECT_EQ(photo->Picture(), png);

    pictures.Edit();
    photo->ClearPicture();
    pictures.Post();
    EXPECT_EQ(GetSingleValue(u"SELECT COUNT(*) FROM Pictures_tab WHERE PicContent IS NULL"_s), u"1"_s);
    pictures.Close();
}

// An editor with a check of its own before the row is posted.
class TCateEditor : public TEditorForm
{
public:
    TCateEditor() : TEditorForm(u"CateEditor"_s, u"读者类别"_s, QString(), DM1->ReaderCateQuery)
    {
        Name = AddEdit(u"名称："_s, u"ReaderCateName"_s);
        Days = AddNumber(u"可借天数："_s, u"LimitDays"_s);
    }
    TDBEdit *Name = nullptr;
    TDBNumberEdit *Days = nullptr;

protected:
    void CheckBeforeSave() override
    {
        if (DataSet()->FieldByName(u"LimitDays"_s)->IsNull()) {
            ShowInfo(u"请填写可借天数。"_s);
            throw TSilentAbort();
        }
    }
};

TEST_P(DBControlsTest, EditorChecksBeforeSavingAndOffersAnotherRow)
{
    cates->Append();
    TCateEditor editor;
    editor.show();
    QApplication::setActiveWindow(&editor);
    ASSERT_TRUE(editor.ChkAddNew->isVisible());
    EXPECT_FALSE(editor.ChkAddNew->isChecked());
    editor.ChkAddNew->setChecked(true);
    const auto names = [this] {
        return GetSingleValue(u"SELECT COUNT(*) FROM ReaderCate_tab"_s);
    };

    struct Case {
        QString name, days;
        QStringList messages;
        QString rows;
    };
    const QList<Case> cases{
        {u"研究生"_s, u""_s, {u"请填写可借天数。"_s}, u"1"_s},  // the editor's own check
        {u"研究生"_s, u"40000"_s, {u"“可借天数”必须是 0 到 32767 之间的整数：40000"_s}, u"1"_s},
        {u"研究生"_s, u"60"_s, {}, u"2"_s},
        {u"博士"_s, u"90"_s, {}, u"3"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.days.toStdString());
        TMessageRecorder messages;
        editor.Name->setText(c.name);
        editor.Days->setText(c.days);
        editor.BtnSave->click();
        EXPECT_EQ(messages.texts(), c.messages);
        EXPECT_EQ(names(), c.rows);
        // Saved or not, the dialog stays open on a row being added.
        EXPECT_FALSE(editor.result() == QDialog::Accepted);
        EXPECT_EQ(cates->State(), TDataSetState::Insert);
        if (c.messages.isEmpty()) {
            EXPECT_EQ(editor.Name->text(), u""_s);  // a fresh row, the focus on its first box
            EXPECT_EQ(QApplication::focusWidget(), editor.Name);
        }
    }
    editor.ChkAddNew->setChecked(false);
    editor.Name->setText(u"访客"_s);
    editor.Days->setText(u"7"_s);
    editor.BtnSave->click();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(names(), u"4"_s);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, DBControlsTest, BothKinds, KindName);

} // namespace
