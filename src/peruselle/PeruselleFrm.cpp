#include "PeruselleFrm.h"

#include "BookDetailsFrm.h"
#include "KioskX11.h"

#include "catalogue/BookFindCombo.h"
#include "catalogue/BookRules.h"
#include "data/DMPas.h"
#include "data/DataSet.h"
#include "data/Guard.h"
#include "forms/Actions.h"
#include "forms/DataGrid.h"
#include "forms/GridFindFrm.h"
#include "forms/ModalSeam.h"
#include "forms/WaitCursor.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TPeruselleForm::TPeruselleForm(QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(u"PeruselleForm"_s);
    setWindowTitle(u"Orvella图书馆公共查询 - 桌面版"_s);
    // Nothing in the window offers a menu of its own; the text box keeps
    // its editing menu, which touches only what the reader typed.
    setContextMenuPolicy(Qt::NoContextMenu);

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(buildTop());
    column->addWidget(buildSearchBar());

    DataGrid = new TDataGrid(DM1->BooksQuery, central);
    DataGrid->setObjectName(u"DataGrid"_s);
    DataGrid->setContextMenuPolicy(Qt::NoContextMenu);
    // The search bar is the reader's one way to narrow the list.
    DataGrid->SetFilterRowVisible(false);
    column->addWidget(DataGrid, 1);
    setCentralWidget(central);

    StaBar = new QStatusBar(this);
    StaBar->setObjectName(u"StaBar"_s);
    StaBar->setSizeGripEnabled(false);
    StaText = new QLabel(StaBar);
    StaText->setObjectName(u"StaText"_s);
    StaBar->addWidget(StaText, 1);
    setStatusBar(StaBar);

    // Double-click and Enter in the grid open the details.
    auto *details = new QAction(u"书刊详细信息"_s, this);
    details->setObjectName(u"ShowDetails"_s);
    OnTriggered(details, [this] { ShowBookDetails(); });
    DataGrid->SetModifyAction(details);

    // The grid's own find dialog: it only moves the current row.
    auto *findText = new QAction(u"查找文本..."_s, this);
    findText->setObjectName(u"FindText"_s);
    findText->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    findText->setShortcutContext(Qt::WindowShortcut);
    OnTriggered(findText, [this] { ShowGridFindDialog(DataGrid); });
    addAction(findText);

    TDataSet *books = DM1->BooksQuery;
    for (auto signal : {&TDataSet::Opened, &TDataSet::Closed, &TDataSet::RowsReset})
        connect(books, signal, this, &TPeruselleForm::showCount);
    connect(books, &TDataSet::CurrentChanged, this, &TPeruselleForm::showCount);

    FillBookFindFields(CboFindFields, u"BookName"_s);
    BtnFind->click();
    showCount();
    EditFindText->setFocus();
}

QWidget *TPeruselleForm::buildTop()
{
    auto *top = new QWidget(this);
    top->setObjectName(u"TopPanel"_s);
    auto *grid = new QGridLayout(top);
    grid->setContentsMargins(0, 0, 0, 0);

    ImgFinder = new QLabel(top);
    ImgFinder->setObjectName(u"ImgFinder"_s);
    ImgFinder->setAlignment(Qt::AlignCenter);
    ImgFinder->setFixedHeight(BannerHeight);
    QPixmap banner;
    if (QFileInfo::exists(u"Finder.bmp"_s))
        banner.load(u"Finder.bmp"_s);
    // A file that is no picture is as good as none.
    ImgFinder->setPixmap(banner.isNull() ? BuiltInBanner() : banner);
    ImgFinder->setAccessibleName(u"图书馆公共查询"_s);
    grid->addWidget(ImgFinder, 0, 0);

    BtnClose = new QToolButton(top);
    BtnClose->setObjectName(u"BtnClose"_s);
    BtnClose->setAutoRaise(true);
    BtnClose->setText(u"×"_s);
    BtnClose->setToolTip(u"关闭"_s);
    BtnClose->setAccessibleName(u"关闭"_s);
    BtnClose->setFocusPolicy(Qt::NoFocus);
    connect(BtnClose, &QToolButton::clicked, this, &TPeruselleForm::BtnCloseClick);
    grid->addWidget(BtnClose, 0, 0, Qt::AlignTop | Qt::AlignRight);
    return top;
}

QWidget *TPeruselleForm::buildSearchBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(u"FindPanel"_s);
    bar->setFixedWidth(640);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);

    LblFindField = new QLabel(u"查询条件："_s, bar);
    CboFindFields = new QComboBox(bar);
    CboFindFields->setObjectName(u"CboFindFields"_s);
    CboFindFields->setMaxVisibleItems(20);
    LblFindField->setBuddy(CboFindFields);
    LblFindText = new QLabel(u"查询内容："_s, bar);
    EditFindText = new QLineEdit(bar);
    EditFindText->setObjectName(u"EditFindText"_s);
    LblFindText->setBuddy(EditFindText);
    BtnFind = new QPushButton(u"开始查询(&F)"_s, bar);
    BtnFind->setObjectName(u"BtnFind"_s);
    OnClicked(BtnFind, [this] { BtnFindClick(); });
    connect(EditFindText, &QLineEdit::returnPressed, BtnFind, &QPushButton::click);

    row->addWidget(LblFindField);
    row->addWidget(CboFindFields);
    row->addSpacing(8);
    row->addWidget(LblFindText);
    row->addWidget(EditFindText, 1);
    row->addWidget(BtnFind);

    // Centred at its fixed width.
    auto *holder = new QWidget(this);
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addStretch(1);
    centre->addWidget(bar);
    centre->addStretch(1);
    return holder;
}

QPixmap TPeruselleForm::BuiltInBanner()
{
    QPixmap pm(1100, BannerHeight);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, pm.width(), 0);
    bg.setColorAt(0.0, QColor(0x0d, 0x2a, 0x45));
    bg.setColorAt(0.5, QColor(0x1f, 0x4e, 0x79));
    bg.setColorAt(1.0, QColor(0x0d, 0x2a, 0x45));
    p.fillRect(pm.rect(), bg);

    // Book spines on a shelf at either end, a quiet frame for the title.
    const QColor spines[] = {QColor(0xc0, 0x39, 0x2b), QColor(0xe6, 0x7e, 0x22),
                             QColor(0xf1, 0xc4, 0x0f), QColor(0x27, 0xae, 0x60),
                             QColor(0x29, 0x80, 0xb9), QColor(0x8e, 0x44, 0xad)};
    const QColor shelf(0xd5, 0xb8, 0x8f);
    for (const int start : {20, pm.width() - 200}) {
        int x = start;
        for (int i = 0; x < start + 170; ++i) {
            const int w = 10 + (i * 7) % 9;
            const int h = 38 + (i * 13) % 26;
            p.fillRect(QRect(x, pm.height() - 18 - h, w, h), spines[(i + start) % 6]);
            x += w + 3;
        }
        p.fillRect(QRect(start - 6, pm.height() - 18, 186, 4), shelf);
    }

    p.setPen(Qt::white);
    p.setFont(QFont(u"Noto Sans CJK SC"_s, 24, QFont::Bold));
    p.drawText(QRect(0, 14, pm.width(), 46), Qt::AlignCenter, u"图书馆公共查询"_s);
    p.setPen(QColor(0xdd, 0xe6, 0xf0));
    p.setFont(QFont(u"Noto Sans CJK SC"_s, 11));
    p.drawText(QRect(0, 60, pm.width(), 26), Qt::AlignCenter,
               u"按书名、输入码、著者、主题词、索书号或条码查找馆藏，双击查看复本状态"_s);
    return pm;
}

void TPeruselleForm::BtnFindClick()
{
    TWaitCursor wait;
    try {
        ShowBooks(BuildBookFindSQL(CboFindFields, EditFindText->text()));
    } catch (...) {
        // The old result would read as the answer to the failed search.
        DM1->BooksQuery->Close();
        throw;
    }
}

void TPeruselleForm::ShowBookDetails()
{
    TDataSet *books = DM1->BooksQuery;
    if (!books->Active() || books->IsEmpty())
        return;
    TBookDetailsForm details(this);
    ExecModal(details);
}

void TPeruselleForm::BtnCloseClick()
{
    // For good: a window manager's late word brings nothing back.
    m_closing = true;
    close();
}

void TPeruselleForm::ShowKiosk()
{
    m_kioskPending = false;
    if (m_closing)
        return;
    setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)) | Qt::WindowFullScreen);
    show();
    raise();
    activateWindow();
    HoldKioskOnX11(this);
}

void TPeruselleForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || m_closing || !isVisible())
        return;
    const Qt::WindowStates state = windowState();
    const bool lost = (state & Qt::WindowMinimized) || !(state & Qt::WindowFullScreen);
    // Once the window manager has finished its own change: answering inside
    // it would be undone by what it does next.
    if (lost && !m_kioskPending) {
        m_kioskPending = true;
        QMetaObject::invokeMethod(this, &TPeruselleForm::ShowKiosk, Qt::QueuedConnection);
    }
}

void TPeruselleForm::closeEvent(QCloseEvent *event)
{
    // Alt+F4, the window manager's close and a logout ask here too: only
    // BtnClose ends the terminal.
    if (m_closing)
        event->accept();
    else
        event->ignore();
}

void TPeruselleForm::keyPressEvent(QKeyEvent *event)
{
    // Esc closes nothing here; it only ends what the reader was doing in a
    // box (an open drop-down list handles it before it arrives).
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TPeruselleForm::showCount()
{
    TDataSet *books = DM1->BooksQuery;
    StaText->setText(u"找到书刊信息：%1 条"_s.arg(books->Active() ? books->RecordCount() : 0));
}
