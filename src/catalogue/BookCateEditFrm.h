#pragma once

// The editor of one category: its code (typed in upper case) and name, on
// the row of BookCateQuery that the classification window prepared.

#include "forms/EditorForm.h"

class TDBEdit;

class TBookCateEditForm : public TEditorForm
{
    Q_OBJECT
public:
    explicit TBookCateEditForm(QWidget *parent = nullptr);

    TDBEdit *EditBookCateCode = nullptr;
    TDBEdit *EditBookCateName = nullptr;
};
