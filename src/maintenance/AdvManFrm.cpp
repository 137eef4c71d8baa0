/*
 * Builds the advanced management dialog from a static table of groups, each holding deletion
 * buttons. Every group becomes a group box with an optional note spanning both columns, followed
 * by rows of a button beside its explanation. Each button gets its action name as its object name
 * and as its key in m_buttons, and is wired to runDeletion with its TDeletion. runDeletion asks
 * once for confirmation, runs the deletion under a wait cursor and reports success. F1 goes
 * through the Help button.
 */
#include "AdvManFrm.h"

#include "data/DbHelpers.h"
#include "data/Messages.h"
#include "forms/Actions.h"
#include "forms/DesktopHelpers.h"
#include "forms/WaitCursor.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kHelpTopic = u"AdvManTool.html"_s;

// One button row. The action name is both the button's object name and its key in m_buttons; an
// empty explanation still gets a label, so every row has two cells.
struct TButtonInfo {
    TDeletion deletion;
    QString action;
    QString caption;
    QString explanation;
};

// An empty note means the group has no note row.
struct TGroupInfo {
    QString title;
    QString note;
    QList<TButtonInfo> buttons;
};

const QList<TGroupInfo> &groups()
{
    // Built on first use; the order of groups and buttons here is the order they appear in the
    // dialog.
    static const QList<TGroupInfo> list{
        {u"主要数据"_s, {}, {
            {TDeletion::Books, u"DeleteBooks"_s, u"删除所有书刊信息"_s,
             u"删除所有书刊信息及其复本记录，同时也会删除所有书刊的借阅记录。"_s},
            {TDeletion::Readers, u"DeleteReaders"_s, u"删除所有读者信息"_s,
             u"删除所有读者信息，同时也会删除所有读者的借阅记录。"_s},
            {TDeletion::LoanList, u"DeleteLoanList"_s, u"删除所有借阅记录"_s,
             u"删除所有书刊和读者的借阅记录。"_s},
        }},
        {u"次要数据"_s, {}, {
            {TDeletion::ReaderCates, u"DeleteReaderCates"_s, u"删除所有读者类别"_s,
             u"删除所有读者类别设置，同时也会删除所有读者信息及所有借阅记录。"_s},
            {TDeletion::Bylaws, u"DeleteBylaws"_s, u"删除所有规章制度"_s, {}},
            {TDeletion::DataDicts, u"DeleteDataDicts"_s, u"删除所有数据字典"_s, {}},
            {TDeletion::Users, u"DeleteUsers"_s, u"删除所有用户信息"_s,
             u"删除所有用户及其权限，之后只保留没有密码的管理员 Admin。"_s},
            {TDeletion::UserLog, u"DeleteUserLog"_s, u"删除所有用户日志"_s, {}},
        }},
        {u"其它数据"_s, u"以下项目包含系统自带的一些公共数据，建议保留，非特殊需要不要删除。"_s, {
            {TDeletion::Publishers, u"DeletePublishers"_s, u"删除所有出版单位"_s, {}},
            {TDeletion::BookCates, u"DeleteBookCates"_s, u"删除所有书刊类别"_s, {}},
        }},
    };
    return list;
}

} // namespace

TAdvManForm::TAdvManForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(u"AdvManForm"_s);
    setWindowTitle(u"高级管理工具"_s);

    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    auto *heading = new QLabel(
        u"此页面的功能将会根据您的选择删除相应的数据，用于清空示例数据或系统初始化；使用前建议备份数据库。"_s,
        page);
    heading->setWordWrap(true);
    pageLayout->addWidget(heading);
    for (const TGroupInfo &g : groups()) {
        auto *box = new QGroupBox(g.title, page);
        auto *grid = new QGridLayout(box);
        int row = 0;
        // The note takes row 0 across both columns, so the group's buttons start at row 1.
        if (!g.note.isEmpty()) {
            auto *note = new QLabel(g.note, box);
            note->setWordWrap(true);
            grid->addWidget(note, row++, 0, 1, 2);
        }
        for (const TButtonInfo &b : g.buttons) {
            auto *button = new QPushButton(b.caption, box);
            button->setObjectName(b.action);
            // Not auto-default, so a focused deletion button does not become the dialog's default
            // and Enter does not start a deletion.
            button->setAutoDefault(false);
            auto *explanation = new QLabel(b.explanation, box);
            explanation->setWordWrap(true);
            grid->addWidget(button, row, 0);
            grid->addWidget(explanation, row, 1);
            ++row;
            m_buttons.insert(b.action, button);
            // The lambda captures the deletion by value, so each button runs its own deletion.
            const TDeletion deletion = b.deletion;
            OnClicked(button, [this, deletion] { runDeletion(deletion); });
        }
        // Column 1 takes the spare width, so the explanations wrap there and the button column
        // stays narrow.
        grid->setColumnStretch(1, 1);
        pageLayout->addWidget(box);
    }

    auto *pages = new QTabWidget(this);
    pages->addTab(page, u"数据删除工具"_s);

    BtnClose = new QPushButton(u"关闭(&C)"_s, this);
    BtnClose->setObjectName(u"ActionClose"_s);
    BtnClose->setAutoDefault(false);
    BtnHelp = new QPushButton(u"帮助(&H)"_s, this);
    BtnHelp->setObjectName(u"ActionHelp"_s);
    BtnHelp->setAutoDefault(false);
    // Close rejects the dialog, as Escape does.
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    OnClicked(BtnHelp, [] { ShowHelpTopic(kHelpTopic); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnClose);
    buttons->addWidget(BtnHelp);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(buttons);
    // Together with SetFixedSize, the dialog keeps its layout's size hint, at least 640 px wide,
    // and cannot be resized.
    setMinimumWidth(640);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TAdvManForm::runDeletion(TDeletion deletion)
{
    // Declining leaves the data untouched.
    if (!AskConfirm(u"即将删除数据，确定吗？"_s))
        return;
    {
        // The inner scope restores the cursor before the success message appears, and also when
        // RunDeletion throws. In that case the exception leaves this method and no success message
        // is shown.
        TWaitCursor wait;
        RunDeletion(GetConnection(), deletion);
    }
    ShowInfo(u"数据删除成功。"_s);
}

void TAdvManForm::keyPressEvent(QKeyEvent *event)
{
    // F1 clicks the Help button so that both routes open the same topic; other keys, Escape
    // included, go to QDialog.
    if (event->key() == Qt::Key_F1) {
        BtnHelp->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
