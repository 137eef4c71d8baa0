/*
 * Shows the database kind and name read-only and lets the user pick a backup folder, prefilled
 * from the saved configuration. backup() first checks the folder, then runs BackupDatabase through
 * RunInBackground with a copy of the connection settings. A user's stop is turned into a message
 * rather than an error, and the folder is saved to the configuration only after a successful
 * backup. The note below the settings depends on whether the database is PostgreSQL or SQLite. F1
 * clicks the Help button.
 */
#include "BackupDBFrm.h"

#include "BackgroundWork.h"
#include "BackupRules.h"

#include "data/AppPaths.h"
#include "data/DMPas.h"
#include "data/DbHelpers.h"
#include "data/Messages.h"
#include "forms/Actions.h"
#include "forms/DesktopHelpers.h"
#include "forms/FileDialog.h"
#include "forms/ModalSeam.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kHelpTopic = u"SysMainInterface.html"_s;

// Shared by the two informational boxes: read-only and at least 360 px wide, so long names stay
// readable.
QLineEdit *readOnlyBox(QWidget *parent, const QString &name, const QString &text)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setMinimumWidth(360);
    return edit;
}

} // namespace

TBackupDBForm::TBackupDBForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(u"BackupDBForm"_s);
    setWindowTitle(u"备份数据库"_s);

    auto *group = new QGroupBox(u"备份设置"_s, this);
    EditDBType = readOnlyBox(group, u"EditDBType"_s, DM1->DatabaseKindText);
    EditDBName = readOnlyBox(group, u"EditDBName"_s, DM1->DatabaseName);
    // Prefilled with the folder saved by the last successful backup.
    EditBackupPath = new QLineEdit(ReadBackupPath(GetConfigPath()), group);
    EditBackupPath->setObjectName(u"EditBackupPath"_s);
    BtnDirSelect = new QPushButton(u"..."_s, group);
    BtnDirSelect->setObjectName(u"BtnDirSelect"_s);
    // Not auto-default, so Enter in the path box does not open the folder dialog.
    BtnDirSelect->setAutoDefault(false);
    BtnDirSelect->setAccessibleName(u"选择备份目录"_s);

    auto *form = new QFormLayout;
    auto *typeLabel = new QLabel(u"当前数据库类型："_s, group);
    typeLabel->setBuddy(EditDBType);
    form->addRow(typeLabel, EditDBType);
    auto *nameLabel = new QLabel(u"当前数据库名称："_s, group);
    nameLabel->setBuddy(EditDBName);
    form->addRow(nameLabel, EditDBName);
    auto *pathLabel = new QLabel(u"请选择数据库的备份目录："_s, group);
    pathLabel->setBuddy(EditBackupPath);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(EditBackupPath);
    pathRow->addWidget(BtnDirSelect);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(form);
    groupLayout->addWidget(pathLabel);
    groupLayout->addLayout(pathRow);

    // The backup is written by this workstation into a folder it can reach:
    // the file lies beside the database only for SQLite.
    LabelNote = new QLabel(DM1->Settings.isPostgreSQL()
                               ? u"注：备份文件由本机的 pg_dump 写入本机上的备份目录。"_s
                               : u"注：备份文件写入本机上的备份目录，其他程序可以同时使用数据库。"_s,
                           this);
    LabelNote->setObjectName(u"LabelNote"_s);
    LabelNote->setWordWrap(true);

    BtnBackup = new QPushButton(u"备份(&B)"_s, this);
    BtnBackup->setObjectName(u"BtnBackup"_s);
    BtnClose = new QPushButton(u"关闭(&C)"_s, this);
    BtnClose->setObjectName(u"BtnClose"_s);
    BtnClose->setAutoDefault(false);
    BtnHelp = new QPushButton(u"帮助(&H)"_s, this);
    BtnHelp->setObjectName(u"BtnHelp"_s);
    BtnHelp->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnBackup);
    buttons->addWidget(BtnClose);
    buttons->addWidget(BtnHelp);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(LabelNote);
    layout->addLayout(buttons);
    // The dialog keeps its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    OnClicked(BtnDirSelect, [this] { selectFolder(); });
    OnClicked(BtnBackup, [this] { backup(); });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    OnClicked(BtnHelp, [] { ShowHelpTopic(kHelpTopic); });
    EditBackupPath->setFocus();
}

void TBackupDBForm::selectFolder()
{
    TFileDialog dialog(this, u"请选择数据库的备份目录："_s, TFileDialogPurpose::Export);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // The dialog starts in the typed folder only when that folder exists; otherwise it keeps its
    // own starting directory.
    if (const QString current = EditBackupPath->text().trimmed(); QFileInfo(current).isDir())
        dialog.setDirectory(current);
    // Cancelling, or accepting with nothing selected, leaves the typed path as it was.
    if (ExecModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        EditBackupPath->setText(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

void TBackupDBForm::backup()
{
    const QString folder = EditBackupPath->text();
    // The path is checked before any work starts; on failure the user sees why and goes back to
    // the path box.
    if (const TBackupFolderCheck check = CheckBackupFolder(folder); check != TBackupFolderCheck::Ok) {
        ShowInfo(BackupFolderMessage(check));
        EditBackupPath->setFocus();
        return;
    }
    // The backup's timestamp comes from the server and is taken on this thread, before the work
    // starts.
    const QDateTime at = GetServerNow();
    // The worker gets a copy of the settings, because the background work must not touch the main
    // thread's connection objects.
    const TConnectionSettings settings = DM1->Settings;
    bool stopped = false;
    // Capturing by reference is valid because RunInBackground returns only after its thread has
    // ended.
    RunInBackground(this, u"备份数据库"_s, [&](const TWorkProgress &progress) {
        try {
            BackupDatabase(settings, folder, at, progress);
        } catch (const TBackupStopped &) {
            stopped = true;
        }
    });
    if (stopped) {
        ShowInfo(u"备份已停止，没有留下备份文件。"_s);
        return;
    }
    // Saved only after success, so a failed or stopped backup does not change the remembered
    // folder.
    SaveBackupPath(GetConfigPath(), folder);
    ShowInfo(u"数据库备份成功。"_s);
}

void TBackupDBForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        BtnHelp->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
