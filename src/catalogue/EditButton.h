#pragma once

// The small button at the right end of an edit box that runs the box's
// lookup or check. Enter in the box runs it too: the editors route Enter
// to TriggerEditButton before they move the focus on.

#include <QString>

#include <functional>

class QAction;
class QLineEdit;
class QWidget;

// Adds the button with its hint; `onClick` runs guarded.
QAction *AddEditButton(QLineEdit *box, const QString &hint, const std::function<void()> &onClick);
// The box's button, when the widget is a box that has one.
QAction *EditButtonOf(QWidget *widget);
