// The public catalogue: splash, data module, connection, its one window.
// Like the staff program it reads Config.INI beside its executable, but it
// has no login, rights, log or parameters, and it links only the core and
// the forms library.

#include "data/AppPaths.h"
#include "data/DMPas.h"
#include "data/Messages.h"
#include "forms/AppSetup.h"
#include "forms/SplashFrm.h"

#include <QApplication>
#include <QMainWindow>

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
    if (!DM1->ConnectDatabase()) {
        delete splash;
        ShowError(DM1->ConnectError());
        return 1;
    }

    // The search window to come; for now the frame it will fill.
    QMainWindow mainForm;
    mainForm.setObjectName(u"PeruselleForm"_s);
    mainForm.setWindowTitle(u"Orvella图书馆公共查询 - 桌面版"_s);
    delete splash;
    mainForm.showMaximized();
    return app.exec();
}
