#pragma once

// What both programs do to their application object before the first
// window: Chinese standard dialogs, and the font names the windows use
// mapped to installed Chinese faces.

#include <QString>

class QApplication;

// `programName` is the program's name ("Vellumark", "Peruselle"): it names the
// per-user data folder an installed program writes into.
void SetUpApplication(QApplication &app, const QString &programName);
