#pragma once

// The dialog of one copy of the title in the book editor, bound to the
// data module's CopiesQuery: the barcode (checked for uniqueness on Enter),
// the call number, room, shelf position, volume information and price.
// "保存后继续添加" (Alt+A) keeps the dialog open on the next new copy, which
// starts with the previous copy's values and an empty barcode: the fast path
// for scanning a stack of copies. Scans are kept whole by the scan guard
// (forms/ScanGuard.h), as at the circulation desk.

#include "forms/EditorForm.h"

class QPushButton;
class TDBComboBox;
class TDBEdit;
class TScanGuard;

class TCopyEditForm : public TEditorForm
{
    Q_OBJECT
public:
    explicit TCopyEditForm(QWidget *parent = nullptr);

    TDBEdit *EditBarCode = nullptr;
    TDBEdit *EditBookCode = nullptr;
    TDBComboBox *CboBookRoom = nullptr;
    TDBComboBox *CboBookPos = nullptr;
    TDBEdit *EditVolumeInfo = nullptr;
    TDBEdit *EditPrice = nullptr;
    QPushButton *BtnSaveExit = nullptr;
    QPushButton *BtnSaveAdd = nullptr;

    TScanGuard *ScanGuard() const { return m_scan; }

    // Enter or the button in the barcode box: checks a typed barcode and
    // moves on.
    void CheckBarCode();
    // "获取此书刊的分类号": the title's classification number as typed.
    void TakeCateCode();
    void SaveExit();
    void SaveAdd();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void saveCopy(QPushButton *button);

    TScanGuard *m_scan = nullptr;
};

// Adds a copy (`isNew`) or changes the current one in the dialog; without
// copies there is nothing to change. Whatever the dialog left unsaved is
// dropped. Returns the dialog's result.
int EditCopy(bool isNew);
