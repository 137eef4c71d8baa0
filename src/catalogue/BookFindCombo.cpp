/*
 * Ties a QComboBox to the quick find's field list, keeping each field name as the entry's data so
 * the SQL reads that data and not the label.
 */
#include "BookFindCombo.h"

#include "BookRules.h"

#include <QComboBox>

void FillBookFindFields(QComboBox *box, const QString &fieldName)
{
    box->clear();
    for (const TBookFindField &field : BookFindFields())
        box->addItem(field.label, field.fieldName);
    if (box->count() > 0)
        box->setCurrentIndex(BookFindFieldIndex(fieldName));
}

QString SelectedBookFindField(const QComboBox *box)
{
    return box->currentIndex() < 0 ? QString() : box->currentData().toString();
}

QString BuildBookFindSQL(const QComboBox *box, const QString &text)
{
    return BuildBookFindSQL(SelectedBookFindField(box), text);
}
