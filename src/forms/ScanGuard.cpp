#include "ScanGuard.h"

#include "data/Guard.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Keys a scanner presses between its characters (Shift for a capital).
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

// A keystroke that types a character (no Ctrl or Alt with it).
bool IsTypedCharacter(const QKeyEvent &event)
{
    const QString text = event.text();
    return !isEnter(event.key()) && !text.isEmpty() && text.at(0).isPrint()
           && !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

} // namespace

TScanGuard::TScanGuard(QWidget *window, const QList<QLineEdit *> &scanBoxes)
    : QObject(window), m_window(window)
{
    for (QLineEdit *box : scanBoxes)
        m_boxes.append(box);
    qApp->installEventFilter(this);
}

TScanGuard::~TScanGuard()
{
    qApp->removeEventFilter(this);
}

bool TScanGuard::RunStep(const std::function<void()> &step)
{
    m_burst = TBurst();
    ++m_depth;
    const bool ran = RunGuarded(step);
    if (--m_depth == 0)
        replay();
    return ran;
}

QString TScanGuard::HeldText() const
{
    QString text;
    for (const THeldKey &k : m_held)
        text += isEnter(k.key) ? QStringLiteral("\n") : k.text;
    return text;
}

bool TScanGuard::isScanBox(const QWidget *widget) const
{
    for (const QPointer<QLineEdit> &box : m_boxes)
        if (box && box.data() == widget)
            return true;
    return false;
}

bool TScanGuard::guarded(QObject *watched) const
{
    // A step runs without an event loop of its own, so a keystroke that is
    // delivered during one comes from the loop of its question, message or
    // list, whichever window the system gave it to: the guarded window
    // itself too, while the new window is not yet the one with the keyboard.
    return m_depth > 0 && m_window && qobject_cast<QWidget *>(watched);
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
        if (m_depth == 0)
            return watchBurst(watched, static_cast<QKeyEvent *>(event));
        break;
    case QEvent::ShortcutOverride:
        // A held character must not fire a shortcut of the window either.
        if (guarded(watched) && IsTypedCharacter(*static_cast<QKeyEvent *>(event)))
            return true;
        break;
    case QEvent::KeyRelease:
        if (guarded(watched) && m_swallowRelease.removeOne(static_cast<QKeyEvent *>(event)->key()))
            return true;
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
    const bool enter = isEnter(key);
    if (IsTypedCharacter(*event)) {
        m_held.append({key, event->modifiers(), event->text()});
        m_swallowRelease.append(key);
        return true;
    }
    if (enter) {
        // Nobody types characters into a question: an Enter after held
        // characters ends their scan, however slowly the scanner sends it.
        const bool endsScan = !m_held.isEmpty() && !isEnter(m_held.last().key);
        const bool justOpened = m_sinceOpen.isValid() && m_sinceOpen.elapsed() < OpeningMs;
        if (endsScan) {
            m_held.append({key, event->modifiers(), event->text()});
            m_swallowRelease.append(key);
            return true;
        }
        // An Enter for the guarded window itself while a window of the step
        // is up (before that window has the keyboard) answers nothing there.
        auto *widget = static_cast<QWidget *>(watched);
        if (justOpened || widget->window() == m_window->window()) {
            m_swallowRelease.append(key);
            return true;  // dropped: no characters to end
        }
    }
    return false;
}

// Outside a step: characters typed into a control of the window that is no
// scan box are let through as usual but remembered while they come at a
// scanner's pace, and an Enter that ends enough of them takes them back and
// scans them into the scan box.
bool TScanGuard::watchBurst(QObject *watched, QKeyEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !m_window || (widget != m_window && !m_window->isAncestorOf(widget)))
        return false;
    const int key = event->key();
    if (isModifierKey(key))
        return false;
    // The keystroke the control did not take, on its way up to the parents.
    if (m_burst.control && widget != m_burst.control && widget->isAncestorOf(m_burst.control))
        return false;
    const bool quick = m_burst.control == widget && m_burst.last.isValid()
                       && m_burst.last.elapsed() <= ScanGapMs;
    if (IsTypedCharacter(*event) && !isScanBox(widget)) {
        if (!quick)
            startBurst(widget);
        m_burst.keys.append({key, event->modifiers(), event->text()});
        m_burst.last.start();
        return false;
    }
    if (isEnter(key) && quick && m_burst.keys.size() >= MinScanLength) {
        m_held = m_burst.keys;
        m_held.append({key, event->modifiers(), event->text()});
        undoBurst();
        m_burst = TBurst();
        replay();
        return true;
    }
    m_burst = TBurst();
    return false;
}

void TScanGuard::startBurst(QWidget *control)
{
    m_burst = TBurst();
    m_burst.control = control;
    auto *combo = qobject_cast<QComboBox *>(control);
    QLineEdit *edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit *>(control);
    if (edit) {
        m_burst.edit = edit;
        m_burst.text = edit->text();
        m_burst.cursor = edit->cursorPosition();
    } else if (combo) {
        // A list without a text box searches its items as letters come.
        m_burst.combo = combo;
        m_burst.index = combo->currentIndex();
    }
}

void TScanGuard::undoBurst()
{
    if (m_burst.edit) {
        m_burst.edit->setText(m_burst.text);
        m_burst.edit->setCursorPosition(m_burst.cursor);
    } else if (m_burst.combo) {
        m_burst.combo->setCurrentIndex(m_burst.index);
    }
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
        QLineEdit *target = nullptr;
        QWidget *focus = QApplication::focusWidget();
        for (const QPointer<QLineEdit> &box : m_boxes)
            if (box && box.data() == focus)
                target = box;
        if (!target && !m_boxes.isEmpty())
            target = m_boxes.first();
        if (!target) {
            m_held.clear();
            return;
        }
        if (focus != target)
            target->setFocus();
        // A held scan replaces what the box held (a search typed before the
        // list opened, a refused barcode), as a scan into a selected box does.
        if (m_startOfScan)
            target->selectAll();
        m_startOfScan = isEnter(k.key);
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, k.text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, k.key, k.modifiers, k.text);
        QApplication::sendEvent(target, &release);
    }
}
