#pragma once

// The backup dialog: a dated copy of the library database into a folder
// the user chooses.

#include <QDialog>

class QLineEdit;
class QPushButton;
class QLabel;

class TBackupDBForm : public QDialog
{
    Q_OBJECT
public:
    explicit TBackupDBForm(QWidget *parent = nullptr);

    QLineEdit *EditDBType = nullptr;
    QLineEdit *EditDBName = nullptr;
    QLineEdit *EditBackupPath = nullptr;
    QPushButton *BtnDirSelect = nullptr;
    QLabel *LabelNote = nullptr;
    QPushButton *BtnBackup = nullptr;
    QPushButton *BtnClose = nullptr;
    QPushButton *BtnHelp = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void selectFolder();
    void backup();
};
