/*
 * Builds the book editor window on the data module's BooksQuery. It has three tabs: the base
 * fields with the copy list, the extra fields, and the picture. Copies are edited in CopiesQuery's
 * cache and the picture through a TPicManager; nothing reaches the database until PostRow hands
 * both to SaveBook, and the destructor drops whatever is left unsaved. ResetEditor is the common
 * step after any change of title row: it loads the copies and picture of the current row and
 * refreshes the counters. Lookups write a picked category or publisher into the row only while the
 * row is being inserted or edited.
 */
#include "BooksEditFrm.h"

#include "BookEditRules.h"
#include "BookFindFrm.h"
#include "CopyEditFrm.h"
#include "CopyRules.h"
#include "DictCombos.h"
#include "EditButton.h"

#include "data/DMPas.h"
#include "data/DataSet.h"
#include "data/DbHelpers.h"
#include "data/Guard.h"
#include "data/InputCode.h"
#include "data/Messages.h"
#include "forms/Actions.h"
#include "forms/DBControls.h"
#include "forms/FileDialog.h"
#include "forms/DataGrid.h"
#include "forms/DropDownFrm.h"
#include "forms/ModalSeam.h"
#include "readers/PicManager.h"

#include <QCheckBox>
#include <QApplication>
#include <QCompleter>
#include <QStyle>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Labelled controls in pairs of columns, row by row.
class TPairGrid
{
public:
    // Places label and control pairs on a grid of four columns, with the labels in even columns
    // and the controls in odd ones.
    explicit TPairGrid(QGridLayout *grid) : m_grid(grid) {}

    template <class Control>
    Control *add(const QString &label, Control *control, const QString &name, int span = 1)
    {
        control->setObjectName(name);
        auto *caption = new QLabel(label);
        caption->setBuddy(control);
        // A pair that does not fit in the remaining columns starts a new row, so span 2 always
        // claims a whole row.
        if (m_col + span > 2) {
            m_col = 0;
            ++m_row;
        }
        m_grid->addWidget(caption, m_row, m_col * 2);
        // A control spanning two pairs covers its own column, the next label column and the next
        // control column: span 2 at column 0 fills columns 1 to 3.
        m_grid->addWidget(control, m_row, m_col * 2 + 1, 1, span * 2 - 1);
        m_col += span;
        return control;
    }
    // Returns the row after the current one, unless nothing has been placed on the current row
    // yet.
    int nextRow() const { return m_col == 0 ? m_row : m_row + 1; }
    void newRow()
    {
        m_row = nextRow();
        m_col = 0;
    }

private:
    QGridLayout *m_grid;
    int m_row = 0;
    int m_col = 0;
};

// Drops down while typing and never completes by itself: any text may be typed.
void suggestWhileTyping(TDBComboBox *box)
{
    if (QCompleter *completer = box->completer()) {
        // Popup mode shows the candidates without inserting any of them into the text.
        completer->setCompletionMode(QCompleter::PopupCompletion);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
    }
}

} // namespace

TBooksEditForm::TBooksEditForm(QWidget *parent)
    : TEditorForm(u"BooksEditForm"_s, u"书刊信息修改"_s, u"BookInfo.html"_s,
                  DM1->BooksQuery, parent)
{
    // Both lookup queries belong to the editor and are freed in its destructor.
    m_cateLookup = NewQuery();
    m_publisherLookup = NewQuery();
    PicManager = new TPicManager(DM1->PicturesQuery, PictureCateBook.toString(), this);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(u"PageControl1"_s);
    FieldsLayout->addRow(PageControl);
    buildBaseInfo();
    buildAddInfo();
    buildPicture();

    auto *counters = new QHBoxLayout;
    for (QLabel **label : {&LblTotalCount, &LblLoanCount, &LblRemainCount}) {
        *label = new QLabel(this);
        counters->addWidget(*label);
        counters->addSpacing(24);
    }
    LblTotalCount->setObjectName(u"LblTotalCount"_s);
    LblLoanCount->setObjectName(u"LblLoanCount"_s);
    LblRemainCount->setObjectName(u"LblRemainCount"_s);
    counters->addStretch();
    FieldsLayout->addRow(counters);

    ChkAddNew->setObjectName(u"ChkSaveAdd"_s);
    ChkAddNew->setText(u"保存后继续添加"_s);
    SetFirstControl(EditISBNISSN);

    TDataSet *copies = DM1->CopiesQuery;
    // The counters follow the copy cache whenever it is reset, changed or closed.
    for (auto signal : {&TDataSet::RowsReset, &TDataSet::DataChanged, &TDataSet::Closed})
        connect(copies, signal, this, [this] { updateCounters(); });

    FillDictCombos(TabBaseInfo);
    // Loads the copies and the picture of the row the editor was opened on.
    ResetEditor();
}

TBooksEditForm::~TBooksEditForm()
{
    // Unsaved copy changes go with the editor.
    TDataSet *copies = DM1->CopiesQuery;
    // Cancelling the cached updates may throw; the remaining queries are closed afterwards either
    // way.
    try {
        copies->CancelUpdates();
    } catch (...) {
        // Closing anyway.
    }
    copies->Close();
    DM1->BookFindQuery->Close();
    // An unsaved picture goes too.
    DM1->PicturesQuery->Cancel();
    DM1->PicturesQuery->Close();
    FreeQuery(m_cateLookup);
    FreeQuery(m_publisherLookup);
}

void TBooksEditForm::buildBaseInfo()
{
    TDataSet *books = DataSet();
    TabBaseInfo = new QWidget;
    TabBaseInfo->setObjectName(u"TabBaseInfo"_s);
    PageControl->addTab(TabBaseInfo, u"基本信息"_s);
    auto *grid = new QGridLayout(TabBaseInfo);
    grid->setVerticalSpacing(4);
    TPairGrid pairs(grid);
    const auto edit = [&](const QString &field) { return new TDBEdit(books, field, TabBaseInfo); };
    const auto combo = [&](const QString &field) {
        auto *box = new TDBComboBox(books, field, TabBaseInfo);
        suggestWhileTyping(box);
        return box;
    };

    EditISBNISSN = edit(u"ISBNISSN"_s);
    BtnFind = new QPushButton(u"查重检索(&F)"_s, TabBaseInfo);
    BtnFind->setObjectName(u"BtnFind"_s);
    BtnFind->setAutoDefault(false);
    // With click focus only, the button stays out of the Tab order between the ISBN box and the
    // title name.
    BtnFind->setFocusPolicy(Qt::ClickFocus);
    OnClicked(BtnFind, [this] { ShowBookFind(); });
    BtnFind->setToolTip(u"查找已经编目的书刊"_s);
    pairs.add(u"ISBN(&I)：\n(ISSN)"_s, EditISBNISSN, u"EditISBNISSN"_s);
    // The button sits beside the ISBN box, where the second pair would go.
    grid->addWidget(BtnFind, 0, 2, 1, 2, Qt::AlignLeft);
    // Only the ISBN pair has been placed so far, so newRow moves the next pair to row 1.
    pairs.newRow();
    EditBookName = pairs.add(u"书刊名称(&N)："_s, edit(u"BookName"_s), u"EditBookName"_s);
    EditBookInputCode = pairs.add(u"输入码："_s, edit(u"BookInputCode"_s), u"EditBookInputCode"_s);
    // The input code is filled from the name, so Tab passes over it.
    EditBookInputCode->setFocusPolicy(Qt::ClickFocus);
    EditAuthor = pairs.add(u"著者(&A)："_s, edit(u"Author"_s), u"EditAuthor"_s);
    CboBookType = pairs.add(u"馆藏类型(&T)："_s, combo(u"BookType"_s), u"CboBookType"_s);
    EditCateCode = pairs.add(u"分类号(&L)："_s, edit(u"CateCode"_s), u"EditCateCode"_s);
    EditCateCode->SetUpperCase(true);
    EditCateName = pairs.add(u"分类名称："_s, edit(u"CateName"_s), u"EditCateName"_s);
    EditPublisher = pairs.add(u"出版单位(&P)："_s, edit(u"Publisher"_s), u"EditPublisher"_s);
    CboPublishPlace = pairs.add(u"出版地："_s, combo(u"PublishPlace"_s), u"CboPublishPlace"_s);
    EditPublishDate = pairs.add(u"出版日期："_s, edit(u"PublishDate"_s), u"EditPublishDate"_s);
    EditBookPrice = pairs.add(u"书刊定价："_s, edit(u"BookPrice"_s), u"EditBookPrice"_s);
    EditKeywords = pairs.add(u"主题词："_s, edit(u"Keywords"_s), u"EditKeywords"_s);
    EditSeriesName = pairs.add(u"丛编名："_s, edit(u"SeriesName"_s), u"EditSeriesName"_s);
    CboEditionTime = pairs.add(u"出版版次："_s, combo(u"EditionTime"_s), u"CboEditionTime"_s);
    CboBookLanguage = pairs.add(u"书刊语言："_s, combo(u"BookLanguage"_s), u"CboBookLanguage"_s);
    CboBookFaceInfo = pairs.add(u"载体形态："_s, combo(u"BookFaceInfo"_s), u"CboBookFaceInfo"_s);
    CboBookAddons = pairs.add(u"书刊附件："_s, combo(u"BookAddons"_s), u"CboBookAddons"_s);
    EditCN = pairs.add(u"CN 刊号："_s, edit(u"CN"_s), u"EditCN"_s);
    EditCN->SetUpperCase(true);
    CboPublishPeriods = pairs.add(u"出版周期："_s, combo(u"PublishPeriods"_s), u"CboPublishPeriods"_s);
    EditUpDept = pairs.add(u"主办单位："_s, edit(u"UpDept"_s), u"EditUpDept"_s);
    for (QWidget *w : {static_cast<QWidget *>(EditBookName), static_cast<QWidget *>(EditAuthor),
                       static_cast<QWidget *>(EditPublisher)})
        w->setMinimumWidth(240);

    // Each check or lookup button belongs to its box; eventFilter fires the same button when Enter
    // is pressed in that box.
    AddEditButton(EditISBNISSN, u"检查 ISBN/ISSN 唯一性"_s, [this] { CheckExistingTitle(EditISBNISSN); });
    AddEditButton(EditBookName, u"检查书刊名称唯一性"_s, [this] { CheckExistingTitle(EditBookName); });
    AddEditButton(EditCateCode, u"选择或查询分类号"_s, [this] { LookupCategory(EditCateCode); });
    AddEditButton(EditCateName, u"选择或查询分类名称"_s, [this] { LookupCategory(EditCateName); });
    AddEditButton(EditPublisher, u"选择或查询出版单位"_s, [this] { LookupPublisher(); });
    connect(EditBookName, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The input code is rewritten only while the editor is visible and its row is in insert or
        // edit state. A name shown while browsing, or set during construction, writes nothing.
        if (isVisible() && rowEditable())
            RunGuarded([this, &text] { DataSet()->FieldByName(u"BookInputCode"_s)->SetValue(MakeInputCode(text)); });
    });

    // The copies.
    ActAddCopy = new QAction(u"添加卷册期复本条形码 (书刊自编号)  (F5)"_s, this);
    ActAddCopy->setObjectName(u"ActAddCopy"_s);
    ActAddCopy->setShortcut(Qt::Key_F5);
    // Window context lets F5 add a copy from any control in the editor.
    ActAddCopy->setShortcutContext(Qt::WindowShortcut);
    ActEditCopy = new QAction(u"修改(&M)"_s, this);
    ActEditCopy->setObjectName(u"ActEditCopy"_s);
    ActDelCopy = new QAction(u"删除(&D)"_s, this);
    ActDelCopy->setObjectName(u"ActDelCopy"_s);
    addActions({ActAddCopy, ActEditCopy, ActDelCopy});
    OnTriggered(ActAddCopy, [this] { AddCopy(); });
    OnTriggered(ActEditCopy, [this] { EditCurrentCopy(); });
    OnTriggered(ActDelCopy, [this] { DeleteCurrentCopy(); });
    auto *copyButtons = new QHBoxLayout;
    for (QAction *action : {ActAddCopy, ActEditCopy, ActDelCopy}) {
        auto *button = new QToolButton(TabBaseInfo);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // Strips the "Act" prefix, so ActAddCopy gives BtnAddCopy.
        button->setObjectName(u"Btn"_s + action->objectName().mid(3));
        copyButtons->addWidget(button);
    }
    copyButtons->addStretch();
    // The copy buttons and the grid take the rows after the last pair.
    const int row = pairs.nextRow();
    grid->addLayout(copyButtons, row, 0, 1, 4);
    DataGrid = new TDataGrid(DM1->CopiesQuery, TabBaseInfo);
    DataGrid->setObjectName(u"DataGrid"_s);
    DataGrid->SetModifyAction(ActEditCopy);
    DataGrid->SetTitleSortEnabled(false);
    // Reopening the list would drop the copies not saved yet.
    DataGrid->SetFilterRowVisible(false);
    // Four copies in sight: the editor, of one size, fits a 768-pixel
    // screen with a panel.
    DataGrid->setMinimumHeight(120);
    grid->addWidget(DataGrid, row + 1, 0, 1, 4);
    // The grid takes any extra height of the tab.
    grid->setRowStretch(row + 1, 1);
}

void TBooksEditForm::buildAddInfo()
{
    TDataSet *books = DataSet();
    TabAddInfo = new QWidget;
    TabAddInfo->setObjectName(u"TabAddInfo"_s);
    PageControl->addTab(TabAddInfo, u"附加信息"_s);
    auto *form = new QFormLayout(TabAddInfo);
    const auto labelled = [&](const QString &label, QWidget *control, const QString &name) {
        control->setObjectName(name);
        auto *caption = new QLabel(label, TabAddInfo);
        caption->setBuddy(control);
        form->addRow(caption, control);
    };
    MemoContentIntro = new TDBMemo(books, u"ContentIntro"_s, TabAddInfo);
    labelled(u"内容简介(&J)："_s, MemoContentIntro, u"MemoContentIntro"_s);
    MemoMemo = new TDBMemo(books, u"Memo"_s, TabAddInfo);
    labelled(u"备注(&R)："_s, MemoMemo, u"MemoMemo"_s);
    EditRegDate = new TDBEdit(books, u"RegDate"_s, TabAddInfo);
    labelled(u"登记日期："_s, EditRegDate, u"EditRegDate"_s);
    EditOperator = new TDBEdit(books, u"Operator"_s, TabAddInfo);
    labelled(u"操作员："_s, EditOperator, u"EditOperator"_s);
    // The registration date and the operator are shown only, on a grey background.
    for (TDBEdit *e : {EditRegDate, EditOperator}) {
        e->setReadOnly(true);
        e->setStyleSheet(u"background-color: #e0e0e0;"_s);
    }
}

void TBooksEditForm::buildPicture()
{
    TabPicture = new QWidget;
    TabPicture->setObjectName(u"TabPicture"_s);
    PageControl->addTab(TabPicture, u"图片信息"_s);
    auto *layout = new QVBoxLayout(TabPicture);
    auto *caption = new QLabel(u"书刊图片"_s, TabPicture);
    layout->addWidget(caption);
    ImgPicContent = new TDBImage(DM1->PicturesQuery, u"PicContent"_s, TabPicture);
    ImgPicContent->setObjectName(u"ImgPicContent"_s);
    ImgPicContent->setMinimumSize(240, 280);
    ImgPicContent->setFrameShape(QFrame::StyledPanel);
    ImgPicContent->setToolTip(u"双击预览图片"_s);
    // The editor filters the image's events, so a double-click previews the picture.
    ImgPicContent->installEventFilter(this);
    caption->setBuddy(ImgPicContent);
    auto *row = new QHBoxLayout;
    row->addWidget(ImgPicContent, 1);
    auto *buttons = new QVBoxLayout;
    const auto button = [&](const QString &name, QStyle::StandardPixmap icon, const QString &hint,
                            const std::function<void()> &handler) {
        auto *b = new QToolButton(TabPicture);
        b->setObjectName(name);
        b->setIcon(QApplication::style()->standardIcon(icon));
        b->setToolTip(hint);
        b->setAccessibleName(hint);
        b->setAutoRaise(true);
        buttons->addWidget(b);
        connect(b, &QToolButton::clicked, this, [handler] { RunGuarded(handler); });
        return b;
    };
    BtnLoadFromFile = button(u"LoadFromFile"_s, QStyle::SP_DialogOpenButton, u"从文件载入图片"_s,
                             [this] { LoadPictureFromFile(); });
    BtnPasteFromClipboard = button(u"PasteFromClipboard"_s, QStyle::SP_FileDialogDetailedView,
                                   u"从剪贴板粘贴图片"_s, [this] { PicManager->PasteFromClipboard(); });
    BtnClearPicture = button(u"ClearPicture"_s, QStyle::SP_DialogDiscardButton, u"清除图片"_s,
                             [this] { PicManager->ClearPicture(); });
    BtnPreview = button(u"Preview"_s, QStyle::SP_FileDialogContentsView, u"预览"_s,
                        [this] { PicManager->Preview(); });
    buttons->addStretch();
    row->addLayout(buttons);
    layout->addLayout(row, 1);
}

void TBooksEditForm::LoadPictureFromFile()
{
    TFileDialog dialog(this, u"从文件载入图片"_s, TFileDialogPurpose::Picture);
    dialog.setObjectName(u"OpenPictureDialog"_s);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(u"图片文件 (*.bmp *.jpg *.jpeg *.png *.gif *.ico);;所有文件 (*)"_s);
    // Only the first selected file is loaded; a cancelled dialog leaves the picture as it was.
    if (ExecModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        PicManager->LoadFromFile(dialog.selectedFiles().constFirst());
}

bool TBooksEditForm::rowEditable() const
{
    const TDataSetState state = DataSet()->State();
    // The lookups and the input code are checked against this, so they write only into a row that
    // is already being inserted or edited.
    return state == TDataSetState::Insert || state == TDataSetState::Edit;
}

void TBooksEditForm::ResetEditor()
{
    PageControl->setCurrentWidget(TabBaseInfo);
    // The copies are loaded before the counters, which count the copy cache.
    LoadCopies();
    const bool added = DataSet()->State() == TDataSetState::Insert;
    // A new row has no BookID yet, so its picture is loaded for key 0.
    PicManager->LoadFor(added ? 0 : DataSet()->FieldByName(u"BookID"_s)->AsInteger());
    updateCounters();
    EditISBNISSN->setFocus();
}

void TBooksEditForm::updateCounters()
{
    const int total = CopyCount();
    TField *loans = DataSet()->Active() ? DataSet()->FindField(u"LoanCount"_s) : nullptr;
    // The on-loan figure comes from the title's LoanCount column, or is 0 when the list is closed
    // or lacks that column. Total 5 with LoanCount 2 shows 3 remaining.
    const int onLoan = loans ? loans->AsInteger() : 0;
    LblTotalCount->setText(u"总册数：%1"_s.arg(total));
    LblLoanCount->setText(u"借出册数：%1"_s.arg(onLoan));
    LblRemainCount->setText(u"剩余册数：%1"_s.arg(total - onLoan));
}

void TBooksEditForm::CheckExistingTitle(TDBEdit *box)
{
    const TTitleCheck check = box == EditBookName ? TTitleCheck::Name : TTitleCheck::ISBNISSN;
    // Only a row in edit state has an ID to exclude; a new title is compared with every title.
    const qint64 edited = DataSet()->State() == TDataSetState::Edit
                              ? DataSet()->FieldByName(u"BookID"_s)->Value().toLongLong()
                              : 0;
    const QString sql = ExistingTitleSql(check, box->text(), edited);
    if (!sql.isEmpty()) {
        OpenQuery(DM1->BookFindQuery, sql);
        // When a title was found and the librarian switched to it, the focus stays where
        // ResetEditor put it.
        if (!DM1->BookFindQuery->IsEmpty() && ShowBookFind())
            return;
    }
    // Otherwise the focus moves on to the control after the checked box.
    box->setFocus();
    focusNextChild();
}

bool TBooksEditForm::ShowBookFind()
{
    if (TBookFindForm::Execute(this) != QDialog::Accepted)
        return false;
    // Once the dialog is accepted, the chosen title is BookFindQuery's current row.
    return SwitchToTitle(DM1->BookFindQuery->FieldByName(u"BookID"_s)->Value().toLongLong());
}

bool TBooksEditForm::SwitchToTitle(qint64 bookID)
{
    TDataSet *books = DataSet();
    // Pending changes to the current row are dropped before the list is narrowed to the chosen
    // title.
    books->Cancel();
    OpenQuery(books, OneTitleSql(bookID));
    // An empty result means the title is no longer there; the list is then left open on no rows.
    if (books->IsEmpty())
        return false;
    // The title switched to is opened for editing at once, and ResetEditor loads its copies and
    // picture.
    books->Edit();
    ResetEditor();
    return true;
}

void TBooksEditForm::LookupCategory(TDBEdit *box)
{
    m_cateLookup->SetSQL(BookCateLookupSql(box->text()));
    if (PickFromDropDown(box, m_cateLookup, false) && rowEditable()) {
        // The code box takes both the code and the name from the picked category; the name box
        // takes only the name.
        if (box == EditCateCode)
            DataSet()->FieldByName(u"CateCode"_s)->SetValue(m_cateLookup->FieldByName(u"BookCateCode"_s)->AsString());
        DataSet()->FieldByName(u"CateName"_s)->SetValue(m_cateLookup->FieldByName(u"BookCateName"_s)->AsString());
    }
    box->setFocus();
    focusNextChild();
}

void TBooksEditForm::LookupPublisher()
{
    m_publisherLookup->SetSQL(PublisherLookupSql(EditPublisher->text()));
    // The picked publisher's place fills PublishPlace too, overwriting whatever was typed there.
    if (PickFromDropDown(EditPublisher, m_publisherLookup, false) && rowEditable()) {
        DataSet()->FieldByName(u"Publisher"_s)->SetValue(m_publisherLookup->FieldByName(u"PublisherName"_s)->AsString());
        DataSet()->FieldByName(u"PublishPlace"_s)
            ->SetValue(m_publisherLookup->FieldByName(u"PublisherPlace"_s)->AsString());
    }
    EditPublisher->setFocus();
    focusNextChild();
}

void TBooksEditForm::AddCopy()
{
    // The call-number button of the copy dialog reads the classification
    // number as typed here.
    UpdateRecords();
    EditCopy(true);
    updateCounters();
}

void TBooksEditForm::EditCurrentCopy()
{
    UpdateRecords();
    EditCopy(false);
    updateCounters();
}

void TBooksEditForm::DeleteCurrentCopy()
{
    // The confirmation goes through DeleteCopy's callback; a copy with loans stays, and the
    // librarian is told why.
    const TCopyDeleteOutcome outcome = DeleteCopy([] { return AskConfirm(ConfirmDeleteCopyMessage()); });
    if (outcome == TCopyDeleteOutcome::HasLoans)
        ShowInfo(CopyHasLoansMessage());
    // The counters refresh after any outcome, whether the copy was deleted or not.
    updateCounters();
}

// The title is saved with its copies and picture, not by a plain post.
void TBooksEditForm::PostRow()
{
    SaveBook(*PicManager);
}

void TBooksEditForm::AfterAddNew()
{
    // A row added after a save gets its own copies and picture through ResetEditor, with key 0.
    ResetEditor();
}

bool TBooksEditForm::eventFilter(QObject *watched, QEvent *event)
{
    // A double-click on the picture previews it and the event goes no further.
    if (watched == ImgPicContent && event->type() == QEvent::MouseButtonDblClick) {
        RunGuarded([this] { PicManager->Preview(); });
        return true;
    }
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Keypad Enter carries KeypadModifier, so it still counts as plain; Enter with Ctrl or
        // Shift does not.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        auto *receiver = static_cast<QWidget *>(watched);
        // Only a widget inside this editor that has an edit button takes Enter for that button;
        // every other event goes on to TEditorForm.
        if (enter && plain && isAncestorOf(receiver)) {
            if (QAction *button = EditButtonOf(receiver)) {
                // The box's lookup or check moves the focus on itself.
                button->trigger();
                return true;
            }
        }
    }
    return TEditorForm::eventFilter(watched, event);
}
