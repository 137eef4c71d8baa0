#pragma once

// TPeruselleForm: the search window of the public catalogue terminal. A
// reader picks a field, types part of it and sees the matching titles with
// their copy counts; a double click shows a title's details and the state
// of each copy.
//
// It stands in a public room: borderless, full-screen and above other
// windows, and the keys that close windows (Alt+F4, Esc) do nothing here.
// Whatever the window manager offers (its window menu's "Iconify", a
// restore), the window comes straight back full-screen. Only BtnClose ends
// it, so a librarian can, and a reader does not by accident. Nothing in it
// writes to the database.

#include <QMainWindow>
#include <QPixmap>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QToolButton;
class TDataGrid;

class TPeruselleForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TPeruselleForm(QWidget *parent = nullptr);

    QLabel *ImgFinder = nullptr;
    QToolButton *BtnClose = nullptr;
    QLabel *LblFindField = nullptr;
    QComboBox *CboFindFields = nullptr;
    QLabel *LblFindText = nullptr;
    QLineEdit *EditFindText = nullptr;
    QPushButton *BtnFind = nullptr;
    TDataGrid *DataGrid = nullptr;
    QStatusBar *StaBar = nullptr;
    QLabel *StaText = nullptr;

    // Lists the titles that match the chosen field and text (all titles for
    // an empty text). A failing search shows its error and leaves the list
    // empty until the next one.
    void BtnFindClick();
    // Opens the details of the current title modally; nothing when the
    // list is empty.
    void ShowBookDetails();
    // Ends the program: the only way out of the window.
    void BtnCloseClick();
    // Shows the window full-screen, on top and active: at the start, and
    // again whenever the window manager iconified it or took it out of
    // full screen.
    void ShowKiosk();

    // The banner shown when the current folder has no "Finder.bmp".
    static QPixmap BuiltInBanner();
    static constexpr int BannerHeight = 100;

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildTop();
    QWidget *buildSearchBar();
    void showCount();

    bool m_closing = false;
    bool m_kioskPending = false;
};
