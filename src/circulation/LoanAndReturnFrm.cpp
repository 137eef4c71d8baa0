/*
 * Runs the lending desk: the person finds a copy and a reader through two scan boxes, then
 * confirms a loan, return or renewal chosen with F5, F6 or F7. FindBook and FindReader search
 * CopyListQuery or ReadersQuery by the chosen find field, let the person pick a row, show it and
 * call BtnSaveClick, which only moves the focus until both sides are known. The current copy, book
 * and reader live in CurCopyID, CurBookID and CurReaderID, where zero means none; showing a reader
 * reloads the reader's open loans and photo. Find and confirm steps run through the TScanGuard
 * watching both input boxes.
 */
#include "LoanAndReturnFrm.h"

#include "LoanAndReturnPictures.h"

#include "catalogue/EditButton.h"
#include "data/CurrentUser.h"
#include "data/DMPas.h"
#include "data/DataSet.h"
#include "data/DbHelpers.h"
#include "data/Messages.h"
#include "forms/DBControls.h"
#include "forms/DataGrid.h"
#include "forms/DropDownFrm.h"
#include "forms/ScanGuard.h"
#include "forms/WaitCursor.h"
#include "readers/PicManager.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A read-only box for a looked-up value; the desk fills it and the person never types in it.
QLineEdit *display(const QString &name, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    return box;
}

// Captions follow the order of `fields`, so the combo's current index is the position that
// FindCopySql and FindReaderSql receive.
QComboBox *findCombo(const QString &name, const QList<TDeskFindField> &fields, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    for (const TDeskFindField &f : fields)
        combo->addItem(f.caption);
    return combo;
}

// The box a scanner types into; bold text and a coloured background set it apart from the
// displays.
QLineEdit *inputBox(const QString &name, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    QFont bold = box->font();
    bold.setBold(true);
    box->setFont(bold);
    // The info background marks where a scan goes.
    box->setStyleSheet(u"QLineEdit { background: #ffffe1; }"_s);
    return box;
}

// One half of the lookup box: the combo and input box, then the displays.
void fillHalf(QGridLayout *grid, int column, QComboBox *combo, QLineEdit *input,
              const QList<std::pair<QString, QLineEdit *>> &displays)
{
    // Row 0 holds the find field and the input, each display takes the next row with its label in
    // `column` and its box beside it, so the book half fills columns 0 and 1 and the reader half
    // columns 2 and 3.
    grid->addWidget(combo, 0, column);
    grid->addWidget(input, 0, column + 1);
    int row = 1;
    for (const auto &[caption, box] : displays) {
        auto *label = new QLabel(caption, box->parentWidget());
        label->setBuddy(box);
        grid->addWidget(label, row, column);
        grid->addWidget(box, row, column + 1);
        ++row;
    }
}

} // namespace

TLoanAndReturnForm::TLoanAndReturnForm(QWidget *parent)
    : TFatherForm(u"LoanAndReturnForm"_s, u"借书还书续借"_s, u"LoanAndReturn.html"_s, parent)
{
    // Alt+E is the export's.
    LoanClearScreen = AddFunAction(u"LoanClearScreen"_s, u"清屏(&Q)"_s, -1, rtOperate,
                                   [this] { LoanClearScreenExecute(); });
    TBarMain->insertSeparator(ActionPrint);
    // Each index is cast to TBusinessType, and SetBusinessType checks the action whose index
    // equals int(type), so this list must follow the enum's order.
    const QList<std::pair<QString, Qt::Key>> switches{
        {u"SetBusinessTypeLoan"_s, Qt::Key_F5},
        {u"SetBusinessTypeReturn"_s, Qt::Key_F6},
        {u"SetBusinessTypeReloan"_s, Qt::Key_F7},
    };
    for (int t = 0; t < switches.size(); ++t) {
        const auto type = TBusinessType(t);
        QAction *action = AddFunAction(switches[t].first, BusinessTypeCaption(type), -1, rtAlways,
                                       [this, type] { SetBusinessType(type); }, tpBeforeOutput,
                                       QKeySequence(switches[t].second));
        action->setIcon(BusinessTypePicture(t));
        // Clicking the checked switch would uncheck it, but its handler calls SetBusinessType,
        // which checks it again.
        action->setCheckable(true);
        m_switchActions.append(action);
    }
    SetBusinessTypeLoan = m_switchActions[0];
    SetBusinessTypeReturn = m_switchActions[1];
    SetBusinessTypeReloan = m_switchActions[2];
    TBarMain->insertSeparator(ActionPrint);
    LoanCustomColumn = AddCustomColumnAction(u"LoanCustomColumn"_s);

    // The header needs the switch actions for its buttons, and SetBusinessType below needs BtnSave
    // from the lookup box, so these come after the actions and before that call.
    BodyLayout()->addWidget(createHeader());
    BodyLayout()->addWidget(createLookupBox());
    TMainGridOptions options;
    options.filterRow = false;
    LoanListGrid = AddMainGrid(DM1->LoanListQuery, u"LoanListGrid"_s, options);
    // The room a large screen gives goes to the loans, not to the lookup box.
    BodyLayout()->setStretchFactor(LoanListGrid, 1);
    CloseOnExit(DM1->CopyListQuery);
    CloseOnExit(DM1->ReadersQuery);

    // Find and confirm steps of both boxes go through this guard's RunStep.
    m_scan = new TScanGuard(this, {EditBookInput, EditReaderInput});
    // eventFilter takes Enter and stray Alt letters in these boxes and double clicks on the photo.
    for (QLineEdit *box : {EditBookInput, EditReaderInput})
        box->installEventFilter(this);
    ImgReader->installEventFilter(this);

    // The desk is a station of its own: the whole screen, so that a
    // reader's loans show in full under the lookup box.
    setWindowState(windowState() | Qt::WindowMaximized);

    fillCalendar();
    CboBookFindCate->setCurrentIndex(0);
    CboReaderFindCate->setCurrentIndex(0);
    // Sets both header pictures, BtnSave's icon and caption, and the checked switch to Loan.
    SetBusinessType(TBusinessType::Loan);
    // Starts with no copy and no reader; ClearReader also reloads the loan list and photo for
    // reader ID 0.
    ClearAll();
    FocusBookInput();
}

// Builds the white header band: the business-type picture and name picture, one tool button per
// switch action, then a stretch that pushes the calendar to the right end.
QWidget *TLoanAndReturnForm::createHeader()
{
    auto *band = new QFrame(this);
    band->setObjectName(u"HeaderBand"_s);
    band->setAutoFillBackground(true);
    QPalette white = band->palette();
    white.setColor(QPalette::Window, Qt::white);
    band->setPalette(white);
    auto *row = new QHBoxLayout(band);
    ImgBusinessType = new QLabel(band);
    ImgBusinessType->setObjectName(u"ImgBusinessType"_s);
    ImgBusinessType->setFixedSize(32, 32);
    ImgBusinessName = new QLabel(band);
    ImgBusinessName->setObjectName(u"ImgBusinessName"_s);
    ImgBusinessName->setFixedSize(75, 36);
    row->addWidget(ImgBusinessType);
    row->addWidget(ImgBusinessName);
    QList<QToolButton *> buttons;
    for (QAction *action : m_switchActions) {
        auto *button = new QToolButton(band);
        // The name drops the SetBusinessType prefix, so SetBusinessTypeLoan gives BtnLoan.
        button->setObjectName(u"Btn"_s + action->objectName().mid(u"SetBusinessType"_s.size()));
        button->setDefaultAction(action);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // A switch press leaves the cursor in the scan box.
        button->setFocusPolicy(Qt::NoFocus);
        row->addWidget(button);
        buttons.append(button);
    }
    // The buttons follow m_switchActions' order, so index 0 is the loan button.
    BtnLoan = buttons[0];
    BtnReturn = buttons[1];
    BtnReloan = buttons[2];
    row->addStretch();

    // The tear-off calendar.
    auto *calendar = new QFrame(band);
    calendar->setObjectName(u"Calendar"_s);
    calendar->setFrameShape(QFrame::Box);
    auto *sheet = new QVBoxLayout(calendar);
    sheet->setSpacing(0);
    sheet->setContentsMargins(8, 2, 8, 2);
    LblYearMonth = new QLabel(calendar);
    LblYearMonth->setObjectName(u"LblYearMonth"_s);
    LblDay = new QLabel(calendar);
    LblDay->setObjectName(u"LblDay"_s);
    QFont big = LblDay->font();
    big.setPixelSize(36);
    big.setBold(true);
    LblDay->setFont(big);
    QPalette red = LblDay->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    LblDay->setPalette(red);
    LblWeekday = new QLabel(calendar);
    LblWeekday->setObjectName(u"LblWeekday"_s);
    for (QLabel *label : {LblYearMonth, LblDay, LblWeekday}) {
        label->setAlignment(Qt::AlignCenter);
        sheet->addWidget(label);
    }
    row->addWidget(calendar);
    return band;
}

// Lays out the lookup row: both find halves in one group box, the tall confirm button, and the
// photo frame, where the picture and the no-photo label share one cell.
QWidget *TLoanAndReturnForm::createLookupBox()
{
    auto *box = new QWidget(this);
    box->setObjectName(u"LookupBox"_s);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto *halves = new QGroupBox(box);
    auto *grid = new QGridLayout(halves);

    CboBookFindCate = findCombo(u"CboBookFindCate"_s, DeskBookFindFields(), halves);
    EditBookInput = inputBox(u"EditBookInput"_s, halves);
    EditBookName = display(u"EditBookName"_s, halves);
    EditBookBarCode = display(u"EditBookBarCode"_s, halves);
    EditISBNISSN = display(u"EditISBNISSN"_s, halves);
    CboReaderFindCate = findCombo(u"CboReaderFindCate"_s, DeskReaderFindFields(), halves);
    EditReaderInput = inputBox(u"EditReaderInput"_s, halves);
    EditReaderName = display(u"EditReaderName"_s, halves);
    EditCardID = display(u"EditCardID"_s, halves);
    EditReaderCate = display(u"EditReaderCate"_s, halves);
    fillHalf(grid, 0, CboBookFindCate, EditBookInput,
             {{u"书刊名称"_s, EditBookName}, {u"书刊条码"_s, EditBookBarCode}, {u"ISBN/ISSN"_s, EditISBNISSN}});
    fillHalf(grid, 2, CboReaderFindCate, EditReaderInput,
             {{u"读者姓名"_s, EditReaderName}, {u"证卡编号"_s, EditCardID}, {u"读者类别"_s, EditReaderCate}});
    // The buttons run the same guarded find step as Enter in the box.
    AddEditButton(EditBookInput, u"查找书刊"_s, [this] { m_scan->RunStep([this] { FindBook(); }); });
    AddEditButton(EditReaderInput, u"查找读者"_s, [this] { m_scan->RunStep([this] { FindReader(); }); });
    row->addWidget(halves, 1);

    BtnSave = new QPushButton(box);
    BtnSave->setObjectName(u"BtnSave"_s);
    BtnSave->setAutoDefault(false);
    BtnSave->setIconSize(QSize(32, 32));
    BtnSave->setMinimumSize(110, 110);
    BtnSave->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    connect(BtnSave, &QPushButton::clicked, this, [this] { m_scan->RunStep([this] { BtnSaveClick(); }); });
    row->addWidget(BtnSave);

    auto *photo = new QFrame(box);
    photo->setObjectName(u"PhotoPanel"_s);
    photo->setFrameShape(QFrame::StyledPanel);
    photo->setFixedSize(100, 124);
    auto *stack = new QGridLayout(photo);
    stack->setContentsMargins(1, 1, 1, 1);
    ImgReader = new TDBImage(DM1->PicturesQuery, u"PicContent"_s, photo);
    ImgReader->setObjectName(u"ImgReader"_s);
    // Kept enabled so the double click handled in eventFilter reaches it; a disabled widget gets
    // no mouse events.
    ImgReader->setEnabled(true);
    LblNoPhoto = new QLabel(u"(读者照片)"_s, photo);
    LblNoPhoto->setObjectName(u"LblNoPhoto"_s);
    LblNoPhoto->setAlignment(Qt::AlignCenter);
    // Both sit in cell (0, 0); RefreshReaderLoans shows exactly one of them.
    stack->addWidget(ImgReader, 0, 0);
    stack->addWidget(LblNoPhoto, 0, 0);
    row->addWidget(photo);

    // Book combo, book input, book displays, then the same for the reader,
    // then the confirm button.
    QList<QWidget *> order{CboBookFindCate, EditBookInput, EditBookName, EditBookBarCode, EditISBNISSN,
                           CboReaderFindCate, EditReaderInput, EditReaderName, EditCardID, EditReaderCate,
                           BtnSave};
    // Chains each widget to the next, so Tab walks the list above in order and stops at BtnSave.
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
    return box;
}

// Formats today's date for the three calendar lines; the day is zero-padded, so the 5th shows as
// 05, and the weekday is the Chinese locale's day name.
void TLoanAndReturnForm::fillCalendar()
{
    const QDate today = QDate::currentDate();
    LblYearMonth->setText(today.toString(u"yyyy年MM月"_s));
    LblDay->setText(today.toString(u"dd"_s));
    LblWeekday->setText(QLocale(QLocale::Chinese, QLocale::China).dayName(today.dayOfWeek()));
}

// Both header pictures and BtnSave's icon come from the same index t, and only the switch at index
// t stays checked. BusinessType is what BtnSaveClick runs next; the copy and reader on screen are
// kept.
void TLoanAndReturnForm::SetBusinessType(TBusinessType type)
{
    const int t = int(type);
    ImgBusinessType->setPixmap(BusinessTypePicture(t));
    ImgBusinessName->setPixmap(BusinessNamePicture(t));
    BtnSave->setIcon(BusinessTypePicture(t));
    BtnSave->setText(BusinessActionCaption(type));
    for (int i = 0; i < m_switchActions.size(); ++i)
        m_switchActions[i]->setChecked(i == t);
    BusinessType = type;
}

// Searches by the chosen find field and the typed text, lets the person pick a copy, shows it,
// clears the input for the next scan and tries to complete the business at once.
void TLoanAndReturnForm::FindBook()
{
    TDataSet *query = DM1->CopyListQuery;
    query->SetSQL(FindCopySql(CboBookFindCate->currentIndex(), EditBookInput->text()));
    // A cancelled or empty pick returns here, so the typed text and the copy on screen stay.
    if (!PickFromDropDown(EditBookInput, query, true))
        return;
    ShowCopy(query->FieldByName(u"CopyID"_s)->AsInteger());
    EditBookInput->clear();
    // With a reader already known this runs the business straight away; otherwise it only moves
    // the focus to the reader box.
    BtnSaveClick();
}

// Same path as FindBook on ReadersQuery; with no copy yet, BtnSaveClick sends the focus back to
// the book box.
void TLoanAndReturnForm::FindReader()
{
    TDataSet *query = DM1->ReadersQuery;
    query->SetSQL(FindReaderSql(CboReaderFindCate->currentIndex(), EditReaderInput->text()));
    if (!PickFromDropDown(EditReaderInput, query, true))
        return;
    ShowReader(query->FieldByName(u"ReaderID"_s)->AsInteger());
    EditReaderInput->clear();
    BtnSaveClick();
}

void TLoanAndReturnForm::ShowCopy(int copyID)
{
    TDataSet *query = DM1->CopyListQuery;
    // After a pick the current row is already the chosen copy and no second query runs; otherwise
    // CopyByIDSql fetches it.
    if (!query->Active() || query->IsEmpty() || query->FieldByName(u"CopyID"_s)->AsInteger() != copyID)
        OpenQuery(query, CopyByIDSql(copyID));
    // An ID with no row clears the whole copy side, setting CurCopyID back to 0.
    if (query->IsEmpty()) {
        ClearCopy();
        return;
    }
    CurCopyID = copyID;
    CurBookID = query->FieldByName(u"BookID"_s)->AsInteger();
    EditBookName->setText(query->FieldByName(u"BookName"_s)->AsString());
    EditBookBarCode->setText(query->FieldByName(u"BookBarCode"_s)->AsString());
    EditISBNISSN->setText(query->FieldByName(u"ISBNISSN"_s)->AsString());
    // A copy that is out brings its borrower, whatever the business type.
    if (const int borrower = GetBorrowerID(GetConnection(), CurCopyID))
        ShowReader(borrower);
}

void TLoanAndReturnForm::ShowReader(int readerID)
{
    TDataSet *query = DM1->ReadersQuery;
    // Queries again only when ReadersQuery does not already sit on this reader, as it does after a
    // pick in FindReader.
    if (!query->Active() || query->IsEmpty() || query->FieldByName(u"ReaderID"_s)->AsInteger() != readerID)
        OpenQuery(query, ReaderByIDSql(readerID));
    if (query->IsEmpty()) {
        ClearReader();
        return;
    }
    CurReaderID = readerID;
    EditReaderName->setText(query->FieldByName(u"ReaderName"_s)->AsString());
    EditCardID->setText(query->FieldByName(u"CardID"_s)->AsString());
    EditReaderCate->setText(query->FieldByName(u"ReaderCateName"_s)->AsString());
    // Every shown reader reloads the open loans and the photo.
    RefreshReaderLoans();
}

// Reuses ShowReader: the reader's row is fetched only if ReadersQuery has moved off it, but the
// loans and photo are reopened each time.
void TLoanAndReturnForm::RefreshReader()
{
    ShowReader(CurReaderID);
}

// Opens the reader's open loans in the grid and the reader's picture; the photo shows when
// PicturesQuery has a row and the placeholder label otherwise.
void TLoanAndReturnForm::RefreshReaderLoans()
{
    TWaitCursor wait;
    LoanListGrid->OpenSql(ReaderOpenLoansSql(CurReaderID));
    OpenQuery(DM1->PicturesQuery, ReaderPictureSql(CurReaderID));
    const bool noPhoto = DM1->PicturesQuery->IsEmpty();
    LblNoPhoto->setVisible(noPhoto);
    ImgReader->setVisible(!noPhoto);
}

// CurCopyID 0 is what BtnSaveClick reads as no copy chosen.
void TLoanAndReturnForm::ClearCopy()
{
    CurCopyID = 0;
    CurBookID = 0;
    for (QLineEdit *box : {EditBookInput, EditBookName, EditBookBarCode, EditISBNISSN})
        box->clear();
}

// Also reloads the list and photo for reader ID 0, replacing the previous reader's loans.
void TLoanAndReturnForm::ClearReader()
{
    CurReaderID = 0;
    for (QLineEdit *box : {EditReaderInput, EditReaderName, EditCardID, EditReaderCate})
        box->clear();
    RefreshReaderLoans();
}

void TLoanAndReturnForm::ClearAll()
{
    ClearCopy();
    ClearReader();
}

void TLoanAndReturnForm::FocusBookInput()
{
    EditBookInput->setFocus();
}

// Completes a business once both sides are known: with no copy the focus goes to the book box,
// with no reader to the reader box. After confirmation RunBusiness runs it for the current user;
// any outcome other than Done is shown as a warning, and the screen is reset either way.
void TLoanAndReturnForm::BtnSaveClick()
{
    if (CurCopyID == 0) {
        FocusBookInput();
        return;
    }
    if (CurReaderID == 0) {
        EditReaderInput->setFocus();
        return;
    }
    // Answering no keeps the copy and the reader on screen for another try.
    if (!AskConfirm(BusinessQuestion(BusinessType)))
        return;
    const TDeskOutcome outcome =
        RunBusiness(BusinessType, GetConnection(), CurCopyID, CurReaderID, CurrentUser().UserCode);
    if (outcome != TDeskOutcome::Done)
        ShowWarning(DeskOutcomeMessage(outcome), true);
    // A loan keeps the reader for the next book and clears only the copy; a return or renewal
    // clears both sides.
    if (BusinessType == TBusinessType::Loan) {
        // Saved first, because ClearCopy sets CurCopyID to 0.
        const int lent = CurCopyID;
        ClearCopy();
        RefreshReader();
        // The new loan in sight, however many the reader has.
        if (outcome == TDeskOutcome::Done)
            DM1->LoanListQuery->Locate(u"CopyID"_s, lent);
    } else {
        ClearAll();
    }
    FocusBookInput();
}

void TLoanAndReturnForm::LoanClearScreenExecute()
{
    ClearAll();
    FocusBookInput();
}

// Closes the photo query that RefreshReaderLoans opens.
void TLoanAndReturnForm::FormClose()
{
    DM1->PicturesQuery->Close();
}

// Handles key presses in the two scan boxes and double clicks on the photo; everything else goes
// to TFatherForm.
bool TLoanAndReturnForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == EditBookInput || watched == EditReaderInput)) {
        const auto *press = static_cast<QKeyEvent *>(event);
        const int key = press->key();
        // An Alt key that is no shortcut here would type its letter into
        // the box and spoil the next scan.
        if ((press->modifiers() & Qt::AltModifier) && !(press->modifiers() & Qt::ControlModifier)
            && !press->text().isEmpty() && press->text().at(0).isPrint())
            return true;
        // Enter runs that box's find step through the guard and is swallowed, so the box never
        // receives it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == EditBookInput)
                m_scan->RunStep([this] { FindBook(); });
            else
                m_scan->RunStep([this] { FindReader(); });
            return true;
        }
    }
    if (watched == ImgReader && event->type() == QEvent::MouseButtonDblClick) {
        // Opens a preview only while a photo is shown; the double click is swallowed either way.
        if (ImgReader->isVisible() && ImgReader->HasPicture())
            PreviewPicture(PictureFromBytes(ImgReader->Picture()));
        return true;
    }
    return TFatherForm::eventFilter(watched, event);
}
