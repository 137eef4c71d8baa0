#pragma once

// The program's one file dialog. It lists folders without ever opening a
// file in them: the icons and the type column come from the name alone, as
// reading a file to sniff its type would open (and close) the database file
// too when its folder is shown, and closing any descriptor on that file
// drops SQLite's locks of the whole process. It is Qt's own dialog, never
// the desktop's (which sniffs types), starts in a folder that holds no
// database this program has open, and refuses a database file as the
// chosen file.

#include <QAbstractFileIconProvider>
#include <QFileDialog>
#include <QIcon>

// Icons and type names by the kind of entry and its suffix only.
class TNameOnlyIconProvider : public QAbstractFileIconProvider
{
public:
    TNameOnlyIconProvider();
    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo &info) const override;
    QString type(const QFileInfo &info) const override;

private:
    QIcon m_folder, m_file, m_drive, m_computer, m_desktop, m_trash, m_network;
};

// What the dialog is for, which decides the folder it starts in the first
// time (later, the folder last chosen for the same purpose).
enum class TFileDialogPurpose { Picture, Export };

class TFileDialog : public QFileDialog
{
public:
    TFileDialog(QWidget *parent, const QString &caption, TFileDialogPurpose purpose);

    void accept() override;

    // The folder a dialog for `purpose` starts in.
    static QString StartFolder(TFileDialogPurpose purpose);

private:
    TFileDialogPurpose m_purpose;
};
