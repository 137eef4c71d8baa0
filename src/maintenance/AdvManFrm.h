#pragma once

// The advanced management tool: buttons that empty whole groups of the
// library's data, each after one confirmation.

#include "AdvManRules.h"

#include <QDialog>
#include <QHash>

class QPushButton;

class TAdvManForm : public QDialog
{
    Q_OBJECT
public:
    explicit TAdvManForm(QWidget *parent = nullptr);

    // The deletion buttons by action name ("DeleteBooks", ...).
    QPushButton *Button(const QString &actionName) const { return m_buttons.value(actionName); }
    QPushButton *BtnClose = nullptr;
    QPushButton *BtnHelp = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void runDeletion(TDeletion deletion);

    QHash<QString, QPushButton *> m_buttons;
};
