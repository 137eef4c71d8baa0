/*
 * Shows the current row of DM1->BooksQuery read-only, with a grid of that book's copies below it.
 * The constructor reloads DM1->CopiesQuery for the row's BookID, then lays out the field tables as
 * label and edit pairs in a four-column grid. The edits, the memo and the copies grid are all
 * bound to those data sets.
 */
#include "BookDetailsFrm.h"

#include "data/DMPas.h"
#include "data/DataSet.h"
#include "data/DbHelpers.h"
#include "forms/DBControls.h"
#include "forms/DataGrid.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Each entry pairs a caption with the name of the field to bind. Both are UTF-16 literals,
// converted with QString::fromUtf16 where they are used.
struct TDetailField {
    const char16_t *label;
    const char16_t *fieldName;
};

// The two columns of the panel, top to bottom.
const TDetailField leftFields[] = {
    {u"ISBN\\ISSN", u"ISBNISSN"},   {u"书刊名称", u"BookName"},    {u"输入码", u"BookInputCode"},
    {u"著者", u"Author"},           {u"馆藏类型", u"BookType"},    {u"分类号", u"CateCode"},
    {u"分类名称", u"CateName"},     {u"出版单位", u"Publisher"},   {u"出版地", u"PublishPlace"},
    {u"出版日期", u"PublishDate"},  {u"书刊定价", u"BookPrice"},   {u"总册数", u"TotalCount"},
    {u"借出册数", u"LoanCount"},    {u"剩余册数", u"RemainCount"},
};
// ContentIntro takes two rows, so these 13 entries fill 14 rows and end level with the 14 on the
// left.
const TDetailField rightFields[] = {
    {u"书刊语言", u"BookLanguage"}, {u"载体形态", u"BookFaceInfo"}, {u"附件", u"BookAddons"},
    {u"CN", u"CN"},                 {u"出版周期", u"PublishPeriods"}, {u"主办单位", u"UpDept"},
    {u"内容简介", u"ContentIntro"}, {u"备注", u"Memo"},             {u"登记日期", u"RegDate"},
    {u"操作员", u"Operator"},       {u"主题词", u"Keywords"},        {u"丛编名", u"SeriesName"},
    {u"书刊版次", u"EditionTime"},
};

} // namespace

TBookDetailsForm::TBookDetailsForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"BookDetailsForm"_s);
    setWindowTitle(u"书刊详细信息"_s);
    setSizeGripEnabled(true);
    resize(1000, 740);

    TDataSet *books = DM1->BooksQuery;
    TDataSet *copies = DM1->CopiesQuery;
    // The copies query must be reopened before the grid is built on it, using the BookID of the
    // book row current at that moment.
    OpenQuery(copies, u"SELECT * FROM Copies_tab WHERE BookID = "_s
                          + QString::number(books->FieldByName(u"BookID"_s)->AsInteger()));

    Panel1 = new QWidget(this);
    Panel1->setObjectName(u"Panel1"_s);
    auto *grid = new QGridLayout(Panel1);
    // Columns 0 and 2 hold captions, and columns 1 and 3 hold edits, which share any extra width.
    // Column 2's minimum of 16 keeps a gap after the left edits.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnMinimumWidth(2, 16);
    int row = 0;
    for (const TDetailField &f : leftFields)
        addField(grid, row++, 0, QString::fromUtf16(f.label), QString::fromUtf16(f.fieldName));
    // The right-hand column starts again at row 0.
    row = 0;
    for (const TDetailField &f : rightFields) {
        const QString name = QString::fromUtf16(f.fieldName);
        if (name == u"ContentIntro") {
            // The summary takes two rows of the column.
            auto *label = new QLabel(QString::fromUtf16(f.label), Panel1);
            auto *memo = new TDBMemo(books, name, Panel1);
            memo->setObjectName(u"DBMemo"_s + name);
            memo->setReadOnly(true);
            label->setBuddy(memo);
            grid->addWidget(label, row, 2, Qt::AlignTop);
            // The memo spans rows row and row+1 of column 3, so the loop moves on by two.
            grid->addWidget(memo, row, 3, 2, 1);
            row += 2;
            continue;
        }
        addField(grid, row++, 2, QString::fromUtf16(f.label), name);
    }

    CopiesGrid = new TDataGrid(copies, this);
    CopiesGrid->setObjectName(u"CopiesGrid"_s);
    CopiesGrid->setContextMenuPolicy(Qt::NoContextMenu);
    CopiesGrid->SetFilterRowVisible(false);
    CopiesGrid->setMinimumHeight(160);
    CopiesGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    auto *main = new QVBoxLayout(this);
    main->addWidget(Panel1);
    main->addWidget(CopiesGrid, 1);

    // The dialog is centred on the primary screen's free area when there is one; otherwise it
    // stays where it was placed.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TBookDetailsForm::addField(QGridLayout *grid, int row, int column, const QString &label,
                                const QString &fieldName)
{
    auto *caption = new QLabel(label, Panel1);
    // The edit is bound to DM1->BooksQuery, so it shows the same row as the rest of the dialog.
    auto *edit = new TDBEdit(DM1->BooksQuery, fieldName, Panel1);
    edit->setObjectName(u"DBEdit"_s + fieldName);
    edit->setReadOnly(true);
    caption->setBuddy(edit);
    grid->addWidget(caption, row, column);
    grid->addWidget(edit, row, column + 1);
}
