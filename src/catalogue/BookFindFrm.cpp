/*
 * Builds the duplicate-search dialog over the data module's BookFindQuery, which it shares with
 * the editor and leaves open for it. The constructor notes whether the query was already open,
 * since the editor's existing-title check opens it. It then lays out the search row, the grid and
 * the status bar, and ties the query's open, close and row signals to the record count. A search
 * reopens the query through the quick find. Opening a row asks for confirmation and then accepts,
 * so the caller reads the chosen title from the query's current row.
 */
#include "BookFindFrm.h"

#include "BookFindCombo.h"

#include "data/DMPas.h"
#include "data/DataSet.h"
#include "data/DbHelpers.h"
#include "data/Guard.h"
#include "data/Messages.h"
#include "forms/Actions.h"
#include "forms/DataGrid.h"
#include "forms/ModalSeam.h"
#include "forms/WaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TBookFindForm::TBookFindForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(u"BookFindForm"_s);
    setWindowTitle(u"查重检索"_s);
    setSizeGripEnabled(true);
    resize(720, 420);
    if (owner)
        move(owner->frameGeometry().topLeft() + QPoint(180, 145));

    auto *top = new QWidget(this);
    top->setObjectName(u"Panel1"_s);
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(4, 4, 4, 4);
    LblFindCate = new QLabel(u"检索类别："_s, top);
    CboFindFields = new QComboBox(top);
    CboFindFields->setObjectName(u"CboFindFields"_s);
    CboFindFields->setMaxVisibleItems(20);
    LblFindCate->setBuddy(CboFindFields);
    EditFindText = new QLineEdit(top);
    EditFindText->setObjectName(u"EditFindText"_s);
    EditFindText->setAccessibleName(u"检索内容"_s);
    BtnFind = new QToolButton(top);
    BtnFind->setObjectName(u"BtnFind"_s);
    BtnFind->setText(u"检索(&F)"_s);
    BtnFind->setAutoRaise(true);
    BtnOpen = new QToolButton(top);
    BtnOpen->setObjectName(u"BtnOpen"_s);
    BtnOpen->setAutoRaise(true);
    row->addWidget(LblFindCate);
    row->addWidget(CboFindFields);
    row->addWidget(EditFindText, 1);
    row->addWidget(BtnFind);
    row->addWidget(BtnOpen);

    TDataSet *found = DM1->BookFindQuery;
    // Read before anything reopens the query; showEvent uses it to choose where the focus starts.
    m_wasOpen = found->Active();
    DataGrid = new TDataGrid(found, this);
    DataGrid->setObjectName(u"DataGrid"_s);
    StaBar = new QStatusBar(this);
    StaBar->setObjectName(u"StaBar"_s);
    StaBar->setSizeGripEnabled(false);
    StaText = new QLabel(StaBar);
    StaBar->addWidget(StaText, 1);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(2);
    main->addWidget(top);
    main->addWidget(DataGrid, 1);
    main->addWidget(StaBar);

    OpenAction = new QAction(u"打开(&O)"_s, this);
    OpenAction->setObjectName(u"OpenAction"_s);
    BtnOpen->setDefaultAction(OpenAction);
    OnTriggered(OpenAction, [this] { BtnOpenClick(); });
    DataGrid->SetModifyAction(OpenAction);
    OnClicked(BtnFind, [this] { BtnFindClick(); });
    connect(EditFindText, &QLineEdit::returnPressed, this, [this] {
        RunGuarded([this] { BtnFindClick(); });
    });
    // Esc closes the window from any of its controls.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &QDialog::reject);

    // Every change in the query's rows, including its being closed, refreshes the count in the
    // status bar.
    for (auto signal : {&TDataSet::Opened, &TDataSet::Closed, &TDataSet::RowsReset,
                        &TDataSet::RowsChanged})
        connect(found, signal, this, &TBookFindForm::showCount);
    connect(found, &TDataSet::RowInserted, this, &TBookFindForm::showCount);
    connect(found, &TDataSet::RowRemoved, this, &TBookFindForm::showCount);

    // A closed query is opened on a condition that matches nothing, so the grid gets the list's
    // columns but no rows.
    if (!m_wasOpen)
        OpenQuery(found, DM1->BooksBaseSQL + u" AND 1<>1"_s);
    // The barcode is the field preselected when the dialog opens.
    FillBookFindFields(CboFindFields, u"BookBarCode"_s);
    showCount();
}

int TBookFindForm::Execute(QWidget *owner)
{
    TBookFindForm form(owner);
    return ExecModal(form);
}

void TBookFindForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Titles the editor found already wait in the list; otherwise the
    // librarian starts by typing.
    if (m_wasOpen)
        DataGrid->setFocus();
    else
        EditFindText->setFocus();
}

void TBookFindForm::showCount()
{
    TDataSet *found = DM1->BookFindQuery;
    // A closed query counts as zero records found.
    StaText->setText(u"找到记录：%1 条"_s.arg(found->Active() ? found->RecordCount() : 0));
}

void TBookFindForm::BtnFindClick()
{
    TWaitCursor wait;
    OpenQuery(DM1->BookFindQuery, BuildBookFindSQL(CboFindFields, EditFindText->text()));
}

void TBookFindForm::BtnOpenClick()
{
    TDataSet *found = DM1->BookFindQuery;
    // With nothing to open, the button does nothing and the dialog stays open.
    if (!found->Active() || found->IsEmpty())
        return;
    if (AskConfirm(u"确定要编辑选中的书刊信息吗？"_s))
        accept();
}
