// The staff program: splash, data module, connection, main window. The main
// window starts the login once it is on screen.

#include "data/DMPas.h"
#include "data/Messages.h"
#include "forms/AppSetup.h"
#include "forms/SplashFrm.h"
#include "shell/MainFrm.h"
#include "shell/ShellPictures.h"
#include "shell/StaffSeams.h"

#include <QApplication>
#include <QScreen>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    SetUpApplication(app, u"Vellumark"_s);
    InstallStaffSeams();
    QApplication::setWindowIcon(ApplicationIcon());

    auto *splash = new TSplashForm;
    splash->ShowAndFadeIn();

    DM1 = new TDM1(&app);
    DM1->BeforeUpgrade = [splash](int from, int to) {
        splash->ShowMessage(u"正在把数据库从版本 %1 升级到版本 %2，数据较多时需要几分钟，请稍候……"_s.arg(from).arg(to));
    };
    if (!DM1->ConnectDatabase()) {
        delete splash;
        ShowError(DM1->ConnectError());
        return 1;
    }

    TMainForm mainForm;
    delete splash;
    // The screen's size first, for desktops whose window manager does not
    // maximise on request.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        mainForm.setGeometry(screen->availableGeometry());
    mainForm.showMaximized();
    return app.exec();
}
