#pragma once

// Opening a function or edit window: the one way every window of the
// framework is opened. The window is created afresh, shown modally over the
// window that opened it and freed. What a program adds around that (the
// staff program checks the user's rights for the function code, hides the
// actions they do not allow and logs the opening and closing) it installs
// with SetFunctionWindowOpener at start-up; a program that installs nothing
// opens its windows plainly, every action granted.
//
// Right tags: an action that changes data carries
// `action->setProperty("rightTag", OperateRightTag)`, one that prints or
// exports `PrintRightTag`; actions without the property are always there.

#include "WindowFactory.h"

class QAction;
class QWidget;

constexpr int OperateRightTag = 1;
constexpr int PrintRightTag = 2;
constexpr const char *RightTagProperty = "rightTag";
// Set on an action that HideTaggedActions took away, so a window that
// enables its actions from the selection leaves it hidden and disabled.
constexpr const char *RightHiddenProperty = "rightHidden";

// Opens the window of `code` (-1 for an editor or any window without a
// function of its own) and returns its result; QDialog::Rejected when no
// window was made or the program refused to open it.
using TFunctionWindowOpener = std::function<int(const TWindowFactory &factory, int code)>;

// Installs the program's opener; returns the previous one. Empty = plain.
TFunctionWindowOpener SetFunctionWindowOpener(TFunctionWindowOpener opener);

// Opens the window through the installed opener, or plainly: created,
// shown by ShowFunctionWindow, freed.
int OpenFunctionWindow(const TWindowFactory &factory, int code);

template <class T>
int OpenFunctionWindow(int code)
{
    return OpenFunctionWindow(MakeWindowFactory<T>(), code);
}

// Shows a new window modally over the window that opened it (the help
// window opens nothing: the one beneath it does) and returns its result.
// Every opener shows its windows this way.
int ShowFunctionWindow(QWidget &window);

// Hides and disables every action the window owns whose right tag is `tag`.
void HideTaggedActions(QWidget *window, int tag);
// True when HideTaggedActions took the action away.
bool IsRightHidden(const QAction *action);
