#include "FunctionWindow.h"

#include "HelpFrm.h"
#include "ModalSeam.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QWidget>
#include <memory>

namespace {

TFunctionWindowOpener &opener()
{
    static TFunctionWindowOpener o;
    return o;
}

// Shown over the window that opened it, yet alive only while it is shown.
// The help window opens nothing: it follows the modal windows instead.
void placeOverActiveWindow(QWidget *window)
{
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

TFunctionWindowOpener SetFunctionWindowOpener(TFunctionWindowOpener o)
{
    return std::exchange(opener(), std::move(o));
}

int OpenFunctionWindow(const TWindowFactory &factory, int code)
{
    if (opener())
        return opener()(factory, code);
    if (!factory)
        return QDialog::Rejected;
    std::unique_ptr<QWidget> window(factory());
    if (!window)
        return QDialog::Rejected;
    return ShowFunctionWindow(*window);
}

int ShowFunctionWindow(QWidget &window)
{
    placeOverActiveWindow(&window);
    return ExecModalWindow(window);
}

void HideTaggedActions(QWidget *window, int tag)
{
    if (!window)
        return;
    for (QAction *action : window->findChildren<QAction *>()) {
        if (action->property(RightTagProperty).toInt() != tag)
            continue;
        action->setProperty(RightHiddenProperty, true);
        action->setVisible(false);
        action->setEnabled(false);
    }
}

bool IsRightHidden(const QAction *action)
{
    return action && action->property(RightHiddenProperty).toBool();
}
