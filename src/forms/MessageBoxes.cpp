/*
 * Installs a presenter that shows each message as a QMessageBox parented to the active window,
 * with the icon its kind calls for.
 */
#include "MessageBoxes.h"

#include "data/Messages.h"

#include <QApplication>
#include <QMessageBox>

namespace {

bool showBox(TMessageKind kind, const QString &caption, const QString &text)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    switch (kind) {
    case TMessageKind::Info: box.setIcon(QMessageBox::Information); break;
    case TMessageKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case TMessageKind::Error: box.setIcon(QMessageBox::Critical); break;
    // Only a confirmation asks anything: it returns true for OK and false for anything else. Other
    // kinds show OK alone and always return true.
    case TMessageKind::Confirm:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        return box.exec() == QMessageBox::Ok;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return true;
}

} // namespace

void InstallMessageBoxes()
{
    SetMessagePresenter(showBox);
}
