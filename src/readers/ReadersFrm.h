#pragma once

// The reader register (function 21): every reader with category, card and
// contact data, the editor with the ID photo, and the deletion of readers
// who never borrowed. Opens maximized.

#include "forms/FatherFrm.h"

class TReadersForm : public TFatherForm
{
    Q_OBJECT
public:
    explicit TReadersForm(QWidget *parent = nullptr);

    TDataGrid *ReadersGrid = nullptr;
    QAction *ReadersAdd = nullptr;
    QAction *ReadersMod = nullptr;
    QAction *ReadersDel = nullptr;
    QAction *ReadersFind = nullptr;
    QAction *ReadersCustomColumn = nullptr;
    QAction *ReadersManage = nullptr;
    QAction *ReadersImportExcel = nullptr;
    QAction *ReadersImportAccess = nullptr;
    QAction *ReadersImportOther = nullptr;
    QAction *ReadersGenInputCode = nullptr;

    void ReadersDelExecute();

private:
    void placeCategoryColumn();
    QAction *addToolAction(const QString &name, const QString &caption, int image, int rightTag);
};
