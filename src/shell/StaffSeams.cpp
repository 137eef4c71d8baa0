/*
 * Lends the shared window framework the staff program's function-window opener, about box and
 * picture dialogs. It also opens each function window under the current user's rights, logging the
 * opening and the closing.
 */
#include "StaffSeams.h"

#include "AboutFrm.h"
#include "Rights.h"

#include "data/UserLog.h"
#include "forms/DesktopHelpers.h"
#include "forms/FunctionWindow.h"
#include "readers/PicCaptureFrm.h"

#include <QDialog>
#include <QWidget>
#include <memory>

using namespace Qt::StringLiterals;

void InstallStaffSeams()
{
    SetFunctionWindowOpener(OpenStaffFunctionWindow);
    SetAboutBox(ShowAboutForm);
    // The picture store's preview and camera windows.
    InstallPictureDialogs();
}

int OpenStaffFunctionWindow(const TWindowFactory &factory, int code)
{
    // A null factory, or a factory that makes no window, ends the call as rejected with nothing
    // logged.
    if (!factory)
        return QDialog::Rejected;
    // The unique_ptr frees the window on every return, including a refusal by rights, where the
    // window is never shown.
    std::unique_ptr<QWidget> window(factory());
    if (!window)
        return QDialog::Rejected;

    // Without the open right the call rejects; a missing operate or print right only hides the
    // window's actions tagged with that right.
    const TFunctionRights rights = FindFunctionRights(code);
    if (!rights.isOpen)
        return QDialog::Rejected;
    if (!rights.isOperate)
        HideTaggedActions(window.get(), OperateRightTag);
    if (!rights.isPrint)
        HideTaggedActions(window.get(), PrintRightTag);

    WriteUserLog(window->windowTitle(), u"打开"_s);
    const int result = ShowFunctionWindow(*window);
    // The title is read again after the window closes, so the log gets the caption as it stands at
    // that moment.
    WriteUserLog(window->windowTitle(), u"关闭"_s);
    return result;
}
