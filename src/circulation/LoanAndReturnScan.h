#pragma once

// What keeps a barcode scanner's keystrokes whole at the desk. A scanner
// types a whole code and Enter within a few milliseconds, often while the
// desk is still busy with the previous scan: a confirmation question, a
// warning or the lookup's drop-down list is up. Delivered there, the
// characters would be lost (or start a keyboard search in the list) and the
// Enter would answer the question or pick a row nobody chose.
//
// So while the desk runs one of its steps (a lookup and what follows from
// it) and a window of that step is up, the guard:
// - holds every character typed, in order, whichever window receives it;
// - holds an Enter that ends such characters, and drops an Enter that
//   arrives within OpeningMs of the window opening without characters
//   before it (a scanner's second line end) or that reaches the desk
//   behind the window, so no scan answers the question or picks a row;
// - lets every other key through (arrows, Esc, Tab, and the Enter of a
//   person answering the question), so the windows still answer the
//   keyboard.
// When the outermost step ends, the held keystrokes are typed into the
// desk's input box that then has the focus (the book box when neither
// has it), as if they had arrived just then, each scan replacing what the
// box held: the scan runs its lookup as usual.

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QLineEdit;
class QWidget;

class TScanGuard : public QObject
{
    Q_OBJECT
public:
    static constexpr int OpeningMs = 250;

    // `desk` is the window whose steps are guarded; `bookBox` and
    // `readerBox` are where held keystrokes may go.
    TScanGuard(QWidget *desk, QLineEdit *bookBox, QLineEdit *readerBox);
    ~TScanGuard() override;

    // Runs one step of the desk; the held keystrokes are typed once the
    // outermost step is over.
    void RunStep(const std::function<void()> &step);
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
    bool guarded(QObject *watched) const;
    bool holdKey(QObject *watched, QKeyEvent *event);
    void replay();

    QPointer<QWidget> m_desk;
    QPointer<QLineEdit> m_bookBox;
    QPointer<QLineEdit> m_readerBox;
    int m_depth = 0;
    QList<THeldKey> m_held;
    QList<int> m_swallowRelease;
    QElapsedTimer m_sinceOpen;
    bool m_startOfScan = true;  // the step's window in front, when there is one
};
