#pragma once

// The Alt letters of a shown window: which of its visible controls answer
// Alt and a letter (buttons and check boxes, labels with a buddy, group
// boxes, tab titles, menu-bar titles, the actions of tool buttons), and
// which two of them claim the same letter. Controls on different pages of
// one tab or stacked widget never show together and may share a letter;
// so may the items of different menus. The items of one menu may not.

#include <QStringList>

class QWidget;

// One line per clash: the window, the letter and the two controls, e.g.
// `LoanAndReturnForm "借书还书续借": Alt+E is claimed by "清屏(&E)" (tool
// button LoanClearScreen) and "导出(&E)" (tool button ActionExport)`.
// The window must have been shown.
QStringList AltLetterClashes(QWidget *window);
