#pragma once

// The editor of one title with its copies and picture, bound to the book
// list's current row in insert or edit state.

#include "forms/EditorForm.h"

class TBooksEditForm : public TEditorForm
{
    Q_OBJECT
public:
    explicit TBooksEditForm(QWidget *parent = nullptr);
};
