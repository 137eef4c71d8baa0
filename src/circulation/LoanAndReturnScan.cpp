#include "LoanAndReturnScan.h"

#include "data/Guard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

TScanGuard::TScanGuard(QWidget *desk, QLineEdit *bookBox, QLineEdit *readerBox)
    : QObject(desk), m_desk(desk), m_bookBox(bookBox), m_readerBox(readerBox)
{
    qApp->installEventFilter(this);
}

TScanGuard::~TScanGuard()
{
    qApp->removeEventFilter(this);
}

void TScanGuard::RunStep(const std::function<void()> &step)
{
    ++m_depth;
    RunGuarded(step);
    if (--m_depth == 0)
        replay();
}

QString TScanGuard::HeldText() const
{
    QString text;
    for (const THeldKey &k : m_held)
        text += k.key == Qt::Key_Return || k.key == Qt::Key_Enter ? QStringLiteral("\n") : k.text;
    return text;
}

bool TScanGuard::guarded(QObject *watched) const
{
    // A step runs without an event loop of its own, so a keystroke that is
    // delivered during one comes from the loop of its question, message or
    // list, whichever window the system gave it to: the desk itself too,
    // while the new window is not yet the one with the keyboard.
    return m_depth > 0 && m_desk && qobject_cast<QWidget *>(watched);
}

bool TScanGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        // A question, message or list of the step comes to the front: its
        // opening moment (a tooltip is none of these).
        if (guarded(watched)) {
            auto *window = static_cast<QWidget *>(watched);
            if (window->isWindow() && (window->isModal() || window->windowType() == Qt::Popup))
                m_sinceOpen.start();
        }
        break;
    case QEvent::KeyPress:
        if (guarded(watched))
            return holdKey(watched, static_cast<QKeyEvent *>(event));
        break;
    case QEvent::ShortcutOverride:
        // A held character must not fire a shortcut of the window either.
        if (guarded(watched)) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (!key->text().isEmpty() && key->text().at(0).isPrint())
                return true;
        }
        break;
    case QEvent::KeyRelease:
        if (guarded(watched)) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (m_swallowRelease.removeOne(key->key()))
                return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// A keystroke that is let through may pass here again on its way up to the
// parent widgets; the same keystroke at the same moment gets the same answer.
bool TScanGuard::holdKey(QObject *watched, QKeyEvent *event)
{
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const QString text = event->text();
    const bool character = !enter && !text.isEmpty() && text.at(0).isPrint()
                           && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (character) {
        m_held.append({key, event->modifiers(), text});
        m_swallowRelease.append(key);
        return true;
    }
    if (enter) {
        // Nobody types characters into a question: an Enter after held
        // characters ends their scan, however slowly the scanner sends it.
        const bool endsScan = !m_held.isEmpty() && m_held.last().key != Qt::Key_Return
                              && m_held.last().key != Qt::Key_Enter;
        const bool justOpened = m_sinceOpen.isValid() && m_sinceOpen.elapsed() < OpeningMs;
        if (endsScan) {
            m_held.append({key, event->modifiers(), text});
            m_swallowRelease.append(key);
            return true;
        }
        // An Enter for the desk itself while a window of the step is up
        // (before that window has the keyboard) answers nothing there.
        auto *widget = static_cast<QWidget *>(watched);
        if (justOpened || widget->window() == m_desk->window()) {
            m_swallowRelease.append(key);
            return true;  // dropped: no characters to end
        }
    }
    return false;
}

void TScanGuard::replay()
{
    m_swallowRelease.clear();
    if (m_held.isEmpty())
        return;
    m_startOfScan = true;
    // One keystroke at a time from the front: an Enter may start a step
    // that holds keystrokes of its own, and those come after the ones still
    // waiting here, as they came after them from the scanner.
    while (!m_held.isEmpty() && m_depth == 0) {
        const THeldKey k = m_held.takeFirst();
        QWidget *focus = QApplication::focusWidget();
        QLineEdit *target = focus == m_readerBox.data() ? m_readerBox.data() : m_bookBox.data();
        if (!target) {
            m_held.clear();
            return;
        }
        if (focus != target)
            target->setFocus();
        // A held scan replaces what the box held (a search typed before the
        // list opened), as a scan into a selected box does.
        if (m_startOfScan)
            target->selectAll();
        m_startOfScan = k.key == Qt::Key_Return || k.key == Qt::Key_Enter;
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, k.text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, k.key, k.modifiers, k.text);
        QApplication::sendEvent(target, &release);
    }
}
