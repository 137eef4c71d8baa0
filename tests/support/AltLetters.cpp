/*
 * Collects the Alt letters that a shown window's visible controls claim and reports each pair that
 * claims the same key. Every claim records the stacked-widget pages its control lies on, so
 * controls on different pages of one stack are never counted as clashing. Menus reached from tool
 * buttons, menu bars and submenus get their own claim lists, and each list is checked only within
 * itself. A control that carries one letter twice, such as a tool button and its default action,
 * adds one claim.
 */
#include "AltLetters.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The page of a stacked widget (a tab widget's pages among them) that a
// control lies on.
using TPage = std::pair<const QStackedWidget *, int>;

// One Alt key claimed by one control; owner and part together identify the control, so each tab of
// one tab bar is its own claimant.
struct TClaim {
    QString key;       // "Alt+E"
    QString caption;   // as written, "导出(&E)"
    QString control;   // "tool button ActionExport"
    const QObject *owner;
    int part;  // the tab of a tab bar
    QList<TPage> pages;
};

QString altKey(const QString &text)
{
    // Captions without an `&` letter give an empty sequence and so no key.
    const QKeySequence mnemonic = QKeySequence::mnemonic(text);
    return mnemonic.isEmpty() ? QString() : mnemonic.toString(QKeySequence::PortableText);
}

QString nameOf(const QObject *object)
{
    // Falls back to the class name when the object has no name.
    return object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                          : object->objectName();
}

// False when the control does not show in the window: hidden, or in
// another window. A control on a page that is not showing counts as shown
// on that page.
bool shownOnPages(const QWidget *control, const QWidget *window, QList<TPage> &pages)
{
    // Walks up from the control to the window, adding one page for each stack passed on the way.
    for (const QWidget *w = control; w != window; w = w->parentWidget()) {
        // Reaching a null parent or another top-level before the window means the control is not
        // in this window.
        if (!w || w->isWindow())
            return false;
        const QWidget *parent = w->parentWidget();
        // A direct child of a stack is one of its pages; its own hidden state is skipped because
        // only the current page ever shows.
        if (const auto *stack = qobject_cast<const QStackedWidget *>(parent)) {
            pages.append({stack, stack->indexOf(const_cast<QWidget *>(w))});
            continue;
        }
        // Hidden by itself, not merely inside a page that is not showing.
        if (w->isHidden() && (w->testAttribute(Qt::WA_WState_ExplicitShowHide) || parent->isVisible()))
            return false;
    }
    return true;
}

// False only when both claims sit on the same stack but on different pages, e.g. pages 0 and 2 of
// one tab widget; claims sharing no stack count as together.
bool together(const TClaim &a, const TClaim &b)
{
    for (const TPage &p : a.pages)
        for (const TPage &q : b.pages)
            if (p.first == q.first && p.second != q.second)
                return false;
    return true;
}

void addClaim(QList<TClaim> &claims, const QString &caption, const QString &control, const QObject *owner,
              const QList<TPage> &pages, int part = 0)
{
    const QString key = altKey(caption);
    if (key.isEmpty())
        return;
    // Skipping an exact repeat of owner, part and key lets a tool button's text and its action's
    // text add one claim.
    for (const TClaim &c : claims)
        if (c.owner == owner && c.part == part && c.key == key)
            return;  // one control showing its letter twice (a button and its action)
    claims.append({key, caption, control, owner, part, pages});
}

void collectMenu(const QMenu *menu, QList<std::pair<const QMenu *, QList<TClaim>>> &menus)
{
    // Submenus are collected before their parent is appended, so deeper menus come first in
    // `menus`.
    QList<TClaim> items;
    for (QAction *action : menu->actions()) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        // No pages, because menu items only show with their own menu.
        addClaim(items, action->text(), u"menu item "_s + nameOf(action), action, {});
        if (action->menu())
            collectMenu(action->menu(), menus);
    }
    menus.append({menu, items});
}

QStringList clashesOf(const QString &where, const QList<TClaim> &claims)
{
    QStringList out;
    // Checks every pair once, so a key shared by three controls gives three lines.
    for (qsizetype i = 0; i < claims.size(); ++i)
        for (qsizetype j = i + 1; j < claims.size(); ++j) {
            const TClaim &a = claims.at(i), &b = claims.at(j);
            if (a.key == b.key && (a.owner != b.owner || a.part != b.part) && together(a, b))
                out.append(u"%1: %2 is claimed by \"%3\" (%4) and \"%5\" (%6)"_s.arg(
                    where, a.key, a.caption, a.control, b.caption, b.control));
        }
    return out;
}

} // namespace

QStringList AltLetterClashes(QWidget *window)
{
    QList<TClaim> claims;
    QList<std::pair<const QMenu *, QList<TClaim>>> menus;
    // The window itself is examined first, before all its descendants.
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : widgets) {
        QList<TPage> pages;
        if (w != window && !shownOnPages(w, window, pages))
            continue;
        // A tool button with a default action claims both its own text and the action's text.
        if (auto *tool = qobject_cast<QToolButton *>(w); tool && tool->defaultAction()) {
            QAction *action = tool->defaultAction();
            const QString control = u"tool button "_s + nameOf(action);
            addClaim(claims, tool->text(), control, tool, pages);
            addClaim(claims, action->text(), control, tool, pages);
            if (action->menu())
                collectMenu(action->menu(), menus);
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            const QString kind = qobject_cast<QCheckBox *>(w)      ? u"check box "_s
                                 : qobject_cast<QRadioButton *>(w) ? u"radio button "_s
                                                                   : u"button "_s;
            addClaim(claims, button->text(), kind + nameOf(button), button, pages);
        } else if (auto *label = qobject_cast<QLabel *>(w); label && label->buddy()) {
            addClaim(claims, label->text(), u"label of "_s + nameOf(label->buddy()), label, pages);
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            addClaim(claims, group->title(), u"group box "_s + nameOf(group), group, pages);
        } else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            // Each visible tab claims separately, with part set to its index.
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i))
                    addClaim(claims, tabs->tabText(i), u"tab %1 of %2"_s.arg(i).arg(nameOf(tabs->parentWidget())),
                             tabs, pages, i);
        } else if (auto *bar = qobject_cast<QMenuBar *>(w)) {
            for (QAction *action : bar->actions()) {
                if (!action->isVisible())
                    continue;
                // A menu-bar title is named after its menu when it has one, else after the action.
                addClaim(claims, action->text(), u"menu "_s + nameOf(action->menu() ? static_cast<QObject *>(action->menu()) : action),
                         action, pages);
                if (action->menu())
                    collectMenu(action->menu(), menus);
            }
        }
    }
    const QString where = u"%1 \"%2\""_s.arg(nameOf(window), window->windowTitle());
    QStringList out = clashesOf(where, claims);
    // Items are compared only within their own menu, and each menu's title is added to the
    // location.
    for (const auto &[menu, items] : menus)
        out += clashesOf(u"%1, menu \"%2\""_s.arg(where, menu->title()), items);
    return out;
}
