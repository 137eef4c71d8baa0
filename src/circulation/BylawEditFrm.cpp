/*
 * Builds the regulation editor on the data module's BylawQuery: sort code, title, a large content
 * box and a note, in a resizable dialog that starts with the focus on the sort code.
 */
#include "BylawEditFrm.h"

#include "data/DMPas.h"
#include "forms/DBControls.h"


using namespace Qt::StringLiterals;

TBylawEditForm::TBylawEditForm(QWidget *parent)
    : TEditorForm(u"BylawEditForm"_s, u"规章制度修改"_s, u"Bylaw.html"_s, DM1->BylawQuery, parent)
{
    EditSortCode = AddNumber(u"排序代码(&O)："_s, u"SortCode"_s);
    EditBylawTitle = AddEdit(u"规章制度标题(&T)："_s, u"BylawTitle"_s);
    MemoBylawContent = AddMemo(u"规章制度内容(&N)："_s, u"BylawContent"_s);
    EditMemo = AddEdit(u"备注(&R)："_s, u"Memo"_s);
    MemoBylawContent->setMinimumSize(420, 220);
    SetResizable(true);
    EditSortCode->setFocus();
}
