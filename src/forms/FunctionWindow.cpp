/*
 * Opens a function window modally. It builds the window through the factory, checks the user's
 * rights for the code, and hides the actions tagged for rights the user lacks. It then parents the
 * window over the active one, runs it, and logs the opening and the closing. It returns the
 * dialog's result, or Rejected when the factory or the open right fails.
 */
#include "FunctionWindow.h"

#include "HelpFrm.h"
#include "ModalSeam.h"
#include "shell/Rights.h"
#include "data/UserLog.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QWidget>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Shown over the window that opened it, yet alive only while it is shown.
// The help window opens nothing: it follows the modal windows instead.
void placeOverActiveWindow(QWidget *window)
{
    // A window that already has a parent keeps it.
    if (window->parentWidget())
        return;
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    if (qobject_cast<THelpForm *>(owner))
        owner = owner->parentWidget() ? owner->parentWidget()->window() : nullptr;
    if (owner)
        window->setParent(owner, window->windowFlags() | Qt::Window);
}

} // namespace

int OpenFunctionWindow(const TWindowFactory &factory, int code)
{
    if (!factory)
        return QDialog::Rejected;
    // The unique_ptr deletes the window whenever the function returns, including when the open
    // right is refused.
    std::unique_ptr<QWidget> window(factory());
    if (!window)
        return QDialog::Rejected;

    const TFunctionRights rights = FindFunctionRights(code);
    if (!rights.isOpen)
        return QDialog::Rejected;
    if (!rights.isOperate)
        HideTaggedActions(window.get(), OperateRightTag);
    if (!rights.isPrint)
        HideTaggedActions(window.get(), PrintRightTag);

    placeOverActiveWindow(window.get());
    WriteUserLog(window->windowTitle(), u"打开"_s);
    const int result = ExecModalWindow(*window);
    WriteUserLog(window->windowTitle(), u"关闭"_s);
    return result;
}

void HideTaggedActions(QWidget *window, int tag)
{
    if (!window)
        return;
    for (QAction *action : window->findChildren<QAction *>()) {
        // Actions with another tag, or with no tag (which reads as 0), are left as they are.
        if (action->property(RightTagProperty).toInt() != tag)
            continue;
        // The property marks the action so that IsRightHidden reports it.
        action->setProperty(RightHiddenProperty, true);
        action->setVisible(false);
        action->setEnabled(false);
    }
}

bool IsRightHidden(const QAction *action)
{
    return action && action->property(RightHiddenProperty).toBool();
}
