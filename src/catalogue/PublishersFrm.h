/*
 * Declares the publisher list window. The grid and every action are public pointers, null until
 * the constructor fills them; the deletion handler is public, and the helper that makes the
 * disabled tool actions is private.
 */
#pragma once

// The publisher list (function 12) and its management tools menu.

#include "forms/FatherFrm.h"

class TPublishersForm : public TFatherForm
{
    Q_OBJECT
public:
    explicit TPublishersForm(QWidget *parent = nullptr);

    TDataGrid *PublishersGrid = nullptr;
    QAction *PublishersAdd = nullptr;
    QAction *PublishersMod = nullptr;
    QAction *PublishersDel = nullptr;
    QAction *PublishersFind = nullptr;
    QAction *PublishersCustomColumn = nullptr;
    QAction *PublishersManage = nullptr;
    QAction *PublishersImportExcel = nullptr;
    QAction *PublishersImportAccess = nullptr;
    QAction *PublishersImportOther = nullptr;
    QAction *PublishersGenInputCode = nullptr;

    void PublishersDelExecute();

private:
    QAction *addToolAction(const QString &name, const QString &caption, int image, int rightTag);
};
