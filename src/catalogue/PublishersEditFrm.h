#pragma once

// The editor of one publisher. The input code follows every change of the
// name; the user may still overwrite it until the name changes again.

#include "forms/EditorForm.h"

class TDBEdit;

class TPublishersEditForm : public TEditorForm
{
    Q_OBJECT
public:
    explicit TPublishersEditForm(QWidget *parent = nullptr);

    TDBEdit *EdtPublisherName = nullptr;
    TDBEdit *EdtPublisherInputCode = nullptr;
    TDBEdit *EdtPublisherISBN = nullptr;
    TDBEdit *EdtPublisherPlace = nullptr;
};
