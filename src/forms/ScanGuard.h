#pragma once

// What keeps a barcode scanner's keystrokes whole in a window where
// barcodes are scanned (the circulation desk, the copy dialog). A scanner
// types a whole code and Enter within a few milliseconds, often while the
// window is still busy with the previous scan: a confirmation question, a
// warning or a lookup's drop-down list is up. Delivered there, the
// characters would be lost (or start a keyboard search in the list) and the
// Enter would answer the question or pick a row nobody chose.
//
// The window names its scan boxes, the line edits a scan belongs in, and
// runs what a scan or a button starts (a lookup, a check, a save, and what
// follows from it) through RunStep. While a step runs and a window of that
// step is up, the guard:
// - holds every character typed, in order, whichever window receives it;
// - holds an Enter that ends such characters, and drops an Enter that
//   arrives within OpeningMs of the window opening without characters
//   before it (a scanner's second line end) or that reaches the guarded
//   window behind the step's window, so no scan answers the question or
//   picks a row;
// - lets every other key through (arrows, Esc, Tab, and the Enter of a
//   person answering the question), so the windows still answer the
//   keyboard.
// When the outermost step ends, the held keystrokes are typed into the
// scan box that then has the focus (the first scan box when none has it),
// as if they had arrived just then, each scan replacing what the box held:
// the scan runs as usual.
//
// Outside a step, a scan that lands in another control of the window (the
// focus moved on after the previous scan) goes to the first scan box too:
// characters that come ScanGapMs or less apart, at least MinScanLength of
// them, and an Enter as quickly after them, are a scanner's, for no hand
// types that fast. The control gets back what it held before them. Slower
// typing is a person's and stays where it was typed.

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QWidget;

class TScanGuard : public QObject
{
    Q_OBJECT
public:
    static constexpr int OpeningMs = 250;
    static constexpr int ScanGapMs = 30;
    static constexpr int MinScanLength = 4;

    // `window` is the window whose steps and controls are guarded;
    // `scanBoxes` are where scans go, the first when none has the focus.
    TScanGuard(QWidget *window, const QList<QLineEdit *> &scanBoxes);
    ~TScanGuard() override;

    // Runs one step of the window (guarded: a silent abort or a database
    // error ends it as at any user action); the held keystrokes are typed
    // once the outermost step is over. True when the step ran to its end.
    bool RunStep(const std::function<void()> &step);
    bool InStep() const { return m_depth > 0; }
    // The keystrokes held so far (text, with "\n" for Enter).
    QString HeldText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct THeldKey {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    // Characters typed quickly into a control that is no scan box, with
    // what the control held before the first of them.
    struct TBurst {
        QPointer<QWidget> control;
        QList<THeldKey> keys;
        QElapsedTimer last;
        QPointer<QLineEdit> edit;
        QString text;
        int cursor = 0;
        QPointer<QComboBox> combo;
        int index = -1;
    };
    bool guarded(QObject *watched) const;
    bool holdKey(QObject *watched, QKeyEvent *event);
    bool watchBurst(QObject *watched, QKeyEvent *event);
    void startBurst(QWidget *control);
    void undoBurst();
    bool isScanBox(const QWidget *widget) const;
    void replay();

    QPointer<QWidget> m_window;
    QList<QPointer<QLineEdit>> m_boxes;
    int m_depth = 0;
    QList<THeldKey> m_held;
    QList<int> m_swallowRelease;
    QElapsedTimer m_sinceOpen;
    bool m_startOfScan = true;
    TBurst m_burst;
};
