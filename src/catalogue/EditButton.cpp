/*
 * Puts a lookup button at the trailing end of a line edit and lets other code find it again.
 * AddEditButton makes the action a child of the box, gives box and action the same tooltip and
 * stores the action on the box under a dynamic property; EditButtonOf reads that property back.
 */
#include "EditButton.h"

#include "forms/Actions.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

const char *const buttonProperty = "vellumarkEditButton";

} // namespace

QAction *AddEditButton(QLineEdit *box, const QString &hint, const std::function<void()> &onClick)
{
    auto *action = new QAction(QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView),
                               hint, box);
    action->setObjectName(box->objectName() + u"Button"_s);
    action->setToolTip(hint);
    box->addAction(action, QLineEdit::TrailingPosition);
    box->setToolTip(hint);
    box->setProperty(buttonProperty, QVariant::fromValue(static_cast<QObject *>(action)));
    OnTriggered(action, onClick);
    return action;
}

QAction *EditButtonOf(QWidget *widget)
{
    if (!widget)
        return nullptr;
    // Null when the widget has no such property or the stored object is not a QAction.
    return qobject_cast<QAction *>(widget->property(buttonProperty).value<QObject *>());
}
