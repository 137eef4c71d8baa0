#include "BooksEditFrm.h"

#include "data/DMPas.h"

using namespace Qt::StringLiterals;

TBooksEditForm::TBooksEditForm(QWidget *parent)
    : TEditorForm(u"BooksEditForm"_s, u"书刊信息修改"_s, u"BookInfo.html"_s,
                  DM1->BooksQuery, parent)
{
}
