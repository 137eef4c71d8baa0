/*
 * Builds the book list window over the data module's BooksQuery: a grid with summed copy counts, a
 * toolbar of actions with two drop-down menus, and a quick find made of a field box and a text
 * box. Every way of filling the list goes through ShowBooks with an SQL text, and refreshing
 * reruns the query's current SQL. Editing, deleting and merging work on the grid's current row.
 * After an edit or a merge the list is read again and placed back on the title by its BookID.
 * Tools that are not provided yet appear as disabled menu items.
 */
#include "BooksFrm.h"

#include "BookFindCombo.h"
#include "BookRules.h"
#include "BooksEditFrm.h"

#include "data/DMPas.h"
#include "data/DataSet.h"
#include "data/Guard.h"
#include "data/Messages.h"
#include "data/ParManager.h"
#include "forms/Actions.h"
#include "forms/DataGrid.h"
#include "forms/EditorForm.h"
#include "forms/ImageList.h"
#include "forms/WaitCursor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

TBooksForm::TBooksForm(QWidget *parent)
    : TFatherForm(u"BooksForm"_s, u"书刊信息维护"_s, u"BookInfo.html"_s, parent)
{
    BooksGrid = AddMainGrid(DM1->BooksQuery, u"BooksGrid"_s);
    // The footer puts the caption under the ISBN column and totals of the three copy-count columns
    // beside it.
    BooksGrid->SetFooterText(u"ISBNISSN"_s, u"合计："_s);
    for (const QString &field : {u"TotalCount"_s, u"LoanCount"_s, u"RemainCount"_s})
        BooksGrid->SetFooterSum(field);

    // The toolbar, in its order.
    BooksAdd = AddFunAction(u"BooksAdd"_s, u"新增(&A)"_s, 0, rtOperate, [this] { EditBook(true); });
    BooksMod = AddFunAction(u"BooksMod"_s, u"修改(&M)"_s, 1, rtOperate, [this] { EditBook(false); });
    BooksDel = AddFunAction(u"BooksDel"_s, u"删除(&D)"_s, 2, rtOperate, [this] { BooksDelExecute(); });
    // Refresh reruns whatever SQL the list was last opened with, so a search or fixed filter stays
    // in force.
    BooksRefresh = AddFunAction(u"BooksRefresh"_s, u"刷新(&R)"_s, 17, rtAlways,
                                [this] { ShowBooks(DM1->BooksQuery->SQL()); });
    // The find button has no handler of its own; it only opens FindMenu, which buildMenus attaches
    // to it.
    BooksFindMenu = AddFunAction(u"BooksFindMenu"_s, u"查询(&F)"_s, 3, rtAlways, {});
    BooksCustomColumn = AddCustomColumnAction(u"BooksCustomColumn"_s);
    BooksManage = AddFunAction(u"BooksManage"_s, u"管理工具"_s, 18, rtOperate, {}, tpAfterOutput);

    // The find menu's actions.
    BooksFind = AddFunAction(u"BooksFind"_s, u"自定义查询..."_s, 3, rtAlways, [this] {
        // The custom query starts from the list's base SQL and offers the book find fields.
        RunQueryBuilder(BooksFindFields(), DM1->BooksBaseSQL);
    }, tpNone);
    BooksShowAll = AddFunAction(u"BooksShowAll"_s, u"显示全部书刊信息"_s, 27, rtAlways,
                                [this] { ShowBooks(); }, tpNone);
    BooksFindText = AddFindTextAction(u"BooksFindText"_s);
    BooksFindLoan = AddFunAction(u"BooksFindLoan"_s, u"显示已借出的书刊信息"_s, 22, rtAlways,
                                 [this] { ShowBooks(BooksOnLoanSQL()); }, tpNone);
    // The duplicate check, the import wizard and the batch generators are
    // not part of the program yet: their items are there, switched off,
    // and say so.
    BooksFindDuplicate = addPendingTool(u"BooksFindDuplicate"_s, u"查找重复的书刊信息..."_s, 25, rtAlways);

    // The management menu's actions.
    BooksImportExcel = addPendingTool(u"BooksImportExcel"_s, u"从 Excel 导入书刊信息..."_s, 13, rtOperate);
    BooksImportAccess = addPendingTool(u"BooksImportAccess"_s, u"从 Access 导入书刊信息..."_s, 12, rtOperate);
    BooksImportMARC = addPendingTool(u"BooksImportMARC"_s, u"从 MARC 导入书刊信息..."_s, 21, rtOperate);
    BooksImportOther = addPendingTool(u"BooksImportOther"_s, u"从其它数据源导入书刊信息..."_s, 19, rtOperate);
    BooksMerge = AddFunAction(u"BooksMerge"_s, u"合并书刊信息"_s, 32, rtAlways,
                              [this] { BooksMergeExecute(); }, tpNone);
    BooksGenInputCode = addPendingTool(u"BooksGenInputCode"_s, u"生成书刊名称输入码..."_s, 20, rtAlways);
    BooksGenCateName = addPendingTool(u"BooksGenCateName"_s, u"根据分类号生成分类名称..."_s, 20, rtAlways);
    BooksGenPublishPlace = addPendingTool(u"BooksGenPublishPlace"_s, u"根据出版单位生成出版地..."_s, 20, rtAlways);

    // buildMenus adds the actions by pointer, so it must run after all of them exist;
    // buildSearchPanel creates CboFindFields, which is filled below.
    buildMenus();
    buildSearchPanel();

    BooksGrid->SetModifyAction(BooksMod);
    SetRowActions({BooksMod, BooksDel});

    FillBookFindFields(CboFindFields, u"BookBarCode"_s);
    // A setting decides whether the list opens maximised.
    if (ParManager->GetIsMaxBookManager())
        setWindowState(windowState() | Qt::WindowMaximized);
    // The window opens on all titles, since ShowBooks with no SQL shows every title.
    ShowBooks();
}

QAction *TBooksForm::addPendingTool(const QString &name, const QString &caption, int image,
                                    int rightTag)
{
    // The item still gets its name, image and right tag, so it takes its place in the menus; it is
    // only greyed out and given the notice as its tooltip.
    QAction *action = AddFunAction(name, caption, image, rightTag, {}, tpNone);
    action->setEnabled(false);
    action->setToolTip(u"该功能尚未提供。"_s);
    return action;
}

void TBooksForm::buildMenus()
{
    FindMenu = new QMenu(this);
    FindMenu->setObjectName(u"FindMenu"_s);
    // A QMenu hides its actions' tooltips unless told otherwise; this lets the pending tools'
    // notice show on their greyed items.
    FindMenu->setToolTipsVisible(true);
    FindMenu->addAction(BooksShowAll);
    FindMenu->addSeparator();
    FindMenu->addActions({BooksFindLoan, BooksFindDuplicate});
    FindMenu->addSeparator();
    FindMenu->addActions({BooksFindText, BooksFind});
    SetDropDownMenu(BooksFindMenu, FindMenu);

    ManageMenu = new QMenu(this);
    ManageMenu->setObjectName(u"ManageMenu"_s);
    ManageMenu->setToolTipsVisible(true);
    ManageMenu->addActions({BooksImportExcel, BooksImportAccess, BooksImportMARC, BooksImportOther});
    ManageMenu->addSeparator();
    ManageMenu->addAction(BooksMerge);
    ManageMenu->addSeparator();
    ManageMenu->addActions({BooksGenInputCode, BooksGenCateName, BooksGenPublishPlace});
    SetDropDownMenu(BooksManage, ManageMenu);
}

void TBooksForm::buildSearchPanel()
{
    Panel1 = new QWidget(CBarMain);
    Panel1->setObjectName(u"Panel1"_s);
    // The panel has a fixed width and the text box takes the stretch, so the field box and the
    // button keep their own sizes.
    Panel1->setFixedWidth(420);
    auto *row = new QHBoxLayout(Panel1);
    row->setContentsMargins(4, 2, 4, 2);
    CboFindFields = new QComboBox(Panel1);
    CboFindFields->setObjectName(u"CboFindFields"_s);
    CboFindFields->setMaxVisibleItems(20);
    CboFindFields->setAccessibleName(u"查找字段"_s);
    EditFindText = new QLineEdit(Panel1);
    EditFindText->setObjectName(u"EditFindText"_s);
    EditFindText->setAccessibleName(u"查找内容"_s);
    BtnFind = new QToolButton(Panel1);
    BtnFind->setObjectName(u"BtnFind"_s);
    BtnFind->setAutoRaise(true);
    BtnFind->setIcon(ImgList16(3));
    BtnFind->setToolTip(u"查找"_s);
    BtnFind->setAccessibleName(u"查找"_s);
    row->addWidget(CboFindFields);
    row->addWidget(EditFindText, 1);
    row->addWidget(BtnFind);
    AddBand(Panel1);

    OnClicked(BtnFind, [this] { BtnFindClick(); });
    // Enter in the find box runs the same search as the button, under RunGuarded.
    connect(EditFindText, &QLineEdit::returnPressed, this, [this] {
        RunGuarded([this] { BtnFindClick(); });
    });
}

void TBooksForm::showEvent(QShowEvent *event)
{
    TFatherForm::showEvent(event);
    // The focus is set after the base class has shown the window, so typing goes straight into the
    // quick find.
    EditFindText->setFocus();
}

void TBooksForm::ShowBooks(const QString &sql)
{
    // The wait cursor lasts until the function returns; the scoped call reaches the free function
    // ShowBooks, not this member.
    TWaitCursor wait;
    ::ShowBooks(sql);
}

void TBooksForm::BtnFindClick()
{
    // The SQL is built from the field chosen in the box and the typed text.
    ShowBooks(BuildBookFindSQL(CboFindFields, EditFindText->text()));
}

void TBooksForm::EditBook(bool isNew)
{
    TDataSet *books = DM1->BooksQuery;
    // Nothing is read again for a new title or a closed or empty list; the key is taken before the
    // editor opens, while the current row is still the title chosen in the grid.
    const bool editing = !isNew && books->Active() && !books->IsEmpty();
    const QVariant id = editing ? books->FieldByName(u"BookID"_s)->Value() : QVariant();
    RunEditor<TBooksEditForm>(books, isNew ? TEditMode::Append : TEditMode::Edit);
    // A save moves the title's copy count in the database after its row
    // was written back: read the list again to show it, on the same title.
    if (editing) {
        // Reopening on the query's own SQL keeps the filter in force, and Locate puts the current
        // row back on the same BookID.
        ShowBooks(books->SQL());
        books->Locate(u"BookID"_s, id);
    }
}

void TBooksForm::BooksDelExecute()
{
    // DeleteBook calls the lambda to confirm; of its outcomes, only InUse gets a message here.
    const TDeleteOutcome outcome = DeleteBook([] {
        return AskConfirm(u"即将删除选定的书刊信息，\n"
                          "\n"
                          "执行该操作后，将删除系统中书刊的基本信息和卷册复本信息，\n"
                          "该功能只在特殊情况下使用。\n"
                          "\n"
                          "确定吗？"_s);
    });
    if (outcome == TDeleteOutcome::InUse)
        ShowInfo(u"该书刊已存在借阅记录，其信息不可以删除。"_s);
}

void TBooksForm::BooksMergeExecute()
{
    TDataSet *books = DM1->BooksQuery;
    // n counts the selected rows and a merge needs at least two; with three selected the question
    // reads "您选择了 3 条书刊信息".
    const int n = BooksGrid->SelectedRowCount();
    if (n < 2) {
        ShowInfo(u"必须选择两条或两条以上记录，才能进行书刊信息合并操作。"
                 "在行头处拖动鼠标或按住 Ctrl 或 Shift 键并点击行头处可选择多条记录。"_s);
        return;
    }
    if (!AskConfirm(u"您选择了 %1 条书刊信息，确定要将其合并至当前记录吗？"_s.arg(n)))
        return;
    TWaitCursor wait;
    // The current row is the merge target, so its BookID is read before the selected rows are
    // walked.
    const qint64 target = books->FieldByName(u"BookID"_s)->Value().toLongLong();
    // The column index lets RowValue read the BookID of each selected row by its row number.
    const int key = books->FieldByName(u"BookID"_s)->Index();
    QList<qint64> merged;
    for (int row : BooksGrid->SelectedRows())
        merged.append(books->RowValue(row, key).toLongLong());
    MergeBooks(target, merged);
    // The selection is cleared before the list is read again, and the current row is then moved
    // back to the target.
    BooksGrid->ClearRowSelection();
    ::ShowBooks(books->SQL());
    books->Locate(u"BookID"_s, target);
}
