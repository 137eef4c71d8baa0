#include "BookCateEditFrm.h"

#include "data/DMPas.h"
#include "forms/DBControls.h"

using namespace Qt::StringLiterals;

TBookCateEditForm::TBookCateEditForm(QWidget *parent)
    : TEditorForm(u"BookCateEditForm"_s, u"书刊类别修改"_s, u"BookCate.html"_s, DM1->BookCateQuery,
                  parent)
{
    EditBookCateCode = AddEdit(u"书刊类别编码(&B)："_s, u"BookCateCode"_s);
    EditBookCateCode->SetUpperCase(true);
    EditBookCateName = AddEdit(u"书刊类别名称(&N)："_s, u"BookCateName"_s);
    EditBookCateName->setMinimumWidth(260);
    // The window adds one node per saved row: one row per opening.
    SetAddNewOffered(false);
}
