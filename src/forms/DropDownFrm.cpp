/*
 * Shows a query's rows as a frameless popup list under an edit box and reports whether a row was
 * picked. PickFromDropDown opens the query and skips the popup when a single row may be taken as
 * is. Otherwise it places the form against the box's screen and runs it modally. Pick accepts only
 * when the query is open and has rows, and losing activation closes the popup with whatever result
 * it holds.
 */
#include "DropDownFrm.h"

#include "DataGrid.h"
#include "DropDownPlacement.h"
#include "GridTitleHeader.h"

#include "data/DataSet.h"
#include "data/DbHelpers.h"
#include "ModalSeam.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TDropDownForm::TDropDownForm(TDataSet *query, QWidget *parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(u"DropDownForm"_s);
    resize(398, 223);
    DataGrid = new TDataGrid(this);
    DataGrid->setObjectName(u"DataGrid"_s);
    DataGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid->setFrameShape(QFrame::Box);
    DataGrid->SetFilterRowVisible(false);
    DataGrid->SetDataSet(query);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DataGrid);
    connect(DataGrid, &TDataGrid::RowActivated, this, &TDropDownForm::Pick);
    // Starting as Rejected makes a close by deactivation, without a pick, report no choice.
    setResult(QDialog::Rejected);
}

void TDropDownForm::Pick()
{
    TDataSet *query = DataGrid->DataSet();
    if (query && query->Active() && !query->IsEmpty())
        accept();
}

void TDropDownForm::changeEvent(QEvent *event)
{
    // Switching to another window closes the list with what it has.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        done(result());
    QDialog::changeEvent(event);
}

void TDropDownForm::keyPressEvent(QKeyEvent *event)
{
    // Enter picks instead of going to the dialog's default handling; on a closed or empty query
    // Pick does nothing and the list stays open.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Pick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void PlaceDropDown(QWidget *dropDown, const QWidget *editBox)
{
    const QPoint pos = editBox->mapToGlobal(QPoint(0, 0));
    QScreen *screen = QGuiApplication::screenAt(pos);
    if (!screen)
        screen = editBox->screen();
    // When no screen is found at all, a fixed area still gives the placement bounds to keep
    // inside.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    dropDown->setGeometry(PlaceDropDown(area, pos, editBox->height(), dropDown->size()));
}

bool PickFromDropDown(QWidget *editBox, TDataSet *query, bool singleRow)
{
    // The query is opened with its own SQL text before its record count is read.
    OpenQuery(query, query->SQL());
    if (singleRow && query->RecordCount() == 1)
        return true;
    TDropDownForm form(query, editBox ? editBox->window() : nullptr);
    if (editBox)
        PlaceDropDown(&form, editBox);
    // Only an accepted dialog counts as a pick; Esc, a click outside or deactivation all give
    // false.
    return ExecModal(form) == QDialog::Accepted;
}
