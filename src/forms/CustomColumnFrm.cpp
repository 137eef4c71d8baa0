/*
 * Lets the user tick which columns of a TDataGrid are shown. ChooseGridColumns adds one checkable
 * item per column to the dialog's list, in the header's visual order, and runs the dialog through
 * ExecModal. When the user accepts, it reads Ticks back, whose positions line up with that same
 * column order, and hides or shows each column. SelectAll only ticks items, so the grid changes
 * only after OK.
 */
#include "CustomColumnFrm.h"

#include "DataGrid.h"

#include "ModalSeam.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Builds the list and its three buttons in code. Only OK is the default button, so Enter accepts
// the dialog. The other two have auto-default turned off, so giving them the focus does not take
// Enter away from OK.
TCustomColumnForm::TCustomColumnForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"CustomColumnForm"_s);
    setWindowTitle(u"自定义列"_s);
    ColumnsBox = new QListWidget(this);
    ColumnsBox->setObjectName(u"ColumnsBox"_s);
    ColumnsBox->setMinimumSize(220, 280);
    BtnSelectAll = new QPushButton(u"全选(&A)"_s, this);
    BtnSelectAll->setObjectName(u"BtnSelectAll"_s);
    BtnSelectAll->setAutoDefault(false);
    BtnOK = new QPushButton(u"确定(&O)"_s, this);
    BtnOK->setObjectName(u"BtnOK"_s);
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(u"取消(&C)"_s, this);
    BtnCancel->setObjectName(u"BtnCancel"_s);
    BtnCancel->setAutoDefault(false);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(BtnSelectAll);
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto *main = new QHBoxLayout(this);
    main->addWidget(ColumnsBox, 1);
    main->addLayout(buttons);

    connect(BtnSelectAll, &QPushButton::clicked, this, &TCustomColumnForm::SelectAll);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TCustomColumnForm::SelectAll()
{
    for (int i = 0; i < ColumnsBox->count(); ++i)
        ColumnsBox->item(i)->setCheckState(Qt::Checked);
}

// Returns one entry per list item, in list order. ChooseGridColumns relies on that order matching
// the order in which it added the columns.
QList<bool> TCustomColumnForm::Ticks() const
{
    QList<bool> out;
    for (int i = 0; i < ColumnsBox->count(); ++i)
        out.append(ColumnsBox->item(i)->checkState() == Qt::Checked);
    return out;
}

// A null grid does nothing. The dialog's parent is the grid's window.
void ChooseGridColumns(TDataGrid *grid)
{
    if (!grid)
        return;
    TCustomColumnForm form(grid->window());
    // Uses visual order, so the list reads left to right as the columns appear even after they
    // were dragged. The values are logical indexes, which ColumnVisible and SetColumnVisible
    // expect.
    const QList<int> columns = grid->VisualColumns();
    for (int column : columns) {
        auto *item = new QListWidgetItem(grid->ColumnCaption(column), form.ColumnsBox);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(grid->ColumnVisible(column) ? Qt::Checked : Qt::Unchecked);
    }
    // Cancelling or closing the dialog leaves every column as it was.
    if (ExecModal(form) != QDialog::Accepted)
        return;
    const QList<bool> ticks = form.Ticks();
    // ticks.value(i) gives false for a position beyond the list's end, so such a column would be
    // hidden.
    for (int i = 0; i < columns.size(); ++i)
        grid->SetColumnVisible(columns[i], ticks.value(i));
}
