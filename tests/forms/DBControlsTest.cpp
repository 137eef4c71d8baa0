// The data-aware controls on a real dataset: what the user types reaches
// the field as they leave the control, bad input is reported once and
// keeps the focus, and each control shows the row it is bound to.

#include "FormsFixture.h"

#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/SilentAbort.h"
#include "data/FieldRange.h"
#include "forms/DBControls.h"

#include <QApplication>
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

INSTANTIATE_TEST_SUITE_P(BothKinds, DBControlsTest, BothKinds, KindName);

} // namespace
