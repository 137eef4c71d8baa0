/*
 * Wraps the query builder dialog for a data set. SearchableFields picks the data set fields named
 * in the ";"-separated filter field list. Execute shows the form with those fields and the current
 * Conditions and keeps the edited list only on acceptance. BuildFilter turns Conditions into SQL,
 * and QueryBuilder hands out one shared instance owned by DM1.
 */
#include "QLDBFlt.h"

#include "QLDBFilterFrm.h"

#include "data/DMPas.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "ModalSeam.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

TQLDBFilterDialog::TQLDBFilterDialog(QObject *owner) : QObject(owner)
{
    setObjectName(u"QLDBFilterDialog"_s);
}

QList<TField *> TQLDBFilterDialog::SearchableFields() const
{
    QList<TField *> out;
    if (!m_dataSet)
        return out;
    QStringList wanted;
    // Names are matched trimmed and without regard to case.
    for (const QString &name : m_filterFields.split(u';', Qt::SkipEmptyParts))
        wanted.append(name.trimmed().toUpper());
    for (const QString &name : std::as_const(wanted))
        m_dataSet->FieldByName(name);  // a name the query lacks is an error, as it should be
    // The result follows the data set's field order, not the list's, and a name listed twice adds
    // its field once.
    for (TField *f : m_dataSet->Fields())
        if (wanted.contains(f->FieldName().toUpper()))
            out.append(f);
    return out;
}

bool TQLDBFilterDialog::Execute(QWidget *parent)
{
    if (!m_dataSet)
        throw std::logic_error("Missing DataSet property");
    TQLDBFilterForm form(parent);
    form.setWindowTitle(m_title);
    form.SetFields(SearchableFields());
    form.SetConditions(Conditions);
    // A cancelled dialog leaves the previous Conditions untouched.
    if (ExecModal(form) != QDialog::Accepted)
        return false;
    Conditions = form.ConditionList();
    return true;
}

QString TQLDBFilterDialog::BuildFilter() const
{
    return ::BuildFilter(Conditions);
}

TQLDBFilterDialog *QueryBuilder()
{
    // Owned by the data module, so it goes with it.
    static QPointer<TQLDBFilterDialog> builder;
    // A new builder is made when the old one was destroyed or no longer belongs to the current
    // DM1.
    if (!builder || builder->parent() != DM1) {
        builder = new TQLDBFilterDialog(DM1);
        builder->SetTitle(u"查询"_s);
        builder->Options = dfdOnlyBuildFilter;
    }
    return builder;
}
