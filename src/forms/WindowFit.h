#pragma once

// Window sizes that suit their content on the screen at hand: a list
// window opens wide enough for its grid's columns and tall enough for a
// screenful of rows, inside the screen's available area (the desktop
// without its panels), title bar included; a grid can keep its columns
// filling its width.

#include <QRect>
#include <QSize>

class QTableView;
class QWidget;

// The available area of the screen the window is on (of the primary screen
// before it is shown).
QRect AvailableArea(const QWidget *window);
// Tests set the area they size windows for (an empty rect: the screen's).
void SetAvailableAreaOverride(const QRect &area);

// What the window manager adds around a window: the shown window's own
// frame, or a title bar's and borders' usual room before it is shown.
QMargins WindowFrameMargins(const QWidget *window);

// The size the grid needs to show every visible column whole and `rows`
// rows (with its titles, filter row and scroll bars).
QSize GridContentSize(const QTableView *grid, int rows);

// Resizes the window so that its grid gets GridContentSize, never smaller
// than the window already is, within the available area, and centres it
// there. For a window being shown (its layout has placed the grid).
void FitWindowToGrid(QWidget *window, QTableView *grid, int rows);

// Shrinks the window to the available area when it is larger and moves it
// so that its frame, title bar included, lies inside the area.
void PlaceInsideAvailableArea(QWidget *window);

// From now on the grid's visible columns share its width in proportion to
// the widths they have, whenever the grid is resized.
void FitColumnsToWidth(QTableView *grid);
