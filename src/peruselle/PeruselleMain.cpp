// The public catalogue: splash, data module, connection, its search window.
// Like the staff program it reads Config.INI beside its executable, but it
// has no login, rights, log or parameters, it links only the core and the
// forms library, and it opens the database for reading only.

#include "PeruselleFrm.h"

#include "data/AppPaths.h"
#include "data/DMPas.h"
#include "data/Messages.h"
#include "forms/AppSetup.h"
#include "forms/SplashFrm.h"

#include <QApplication>
#include <QScreen>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    SetUpApplication(app, u"Peruselle"_s);
    // The public catalogue carries no product title of its own.
    SetApplicationTitle(QString());

    auto *splash = new TSplashForm;
    splash->ShowAndFadeIn();

    DM1 = new TDM1(&app);
    if (!DM1->ConnectDatabase(TConnectMode::ReadOnly)) {
        delete splash;
        ShowError(DM1->ConnectError());
        return 1;
    }

    TPeruselleForm mainForm;
    delete splash;
    // The screen's size first, for a session without a window manager to
    // make the window full-screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        mainForm.setGeometry(screen->geometry());
    mainForm.ShowKiosk();
    return app.exec();
}
