#pragma once

// TBookDetailsForm ("书刊详细信息"): everything the catalogue says about the
// current title of the search window, read-only, and below it the title's
// copies with the state of each ("可借" on the shelf, "借出" on loan) as the
// circulation desk keeps it. Opened modally by a double click in the list,
// closed with its frame.

#include <QDialog>

class QGridLayout;
class TDataGrid;
class TDataSet;

class TBookDetailsForm : public QDialog
{
    Q_OBJECT
public:
    // Shows the current row of the data module's BooksQuery and opens
    // CopiesQuery on that title's copies.
    explicit TBookDetailsForm(QWidget *parent = nullptr);

    QWidget *Panel1 = nullptr;  // the title's fields, in two columns
    TDataGrid *CopiesGrid = nullptr;

private:
    void addField(QGridLayout *grid, int row, int column, const QString &label,
                  const QString &fieldName);
};
