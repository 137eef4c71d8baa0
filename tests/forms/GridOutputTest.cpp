// Printing and exporting a grid: the files are read back (workbook cells,
// RTF and HTML text with the Chinese intact), only the selected rows go out
// when rows are selected, the print counts what it prints, and the column
// chooser hides and shows columns.

#include "FormsFixture.h"

#include "data/AppPaths.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "forms/CustomColumnFrm.h"
#include "forms/DataGrid.h"
#include "forms/DataGridSource.h"
#include "forms/GridOutputFrm.h"
#include "forms/GridPrinter.h"
#include "forms/PdfGridExporter.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Each test gets a grid on the data module's book query inside a titled window. Only four columns
// stay shown, so cell references and counts in the tests stay small and fixed.
class GridOutputTest : public FormsDbTest
{
protected:
    void SetUp() override
    {
        FormsDbTest::SetUp();
        // The base setup may have skipped the test, and then there is no data module to build a
        // grid on.
        if (IsSkipped())
            return;
        window = std::make_unique<QWidget>();
        window->setWindowTitle(u"书刊信息维护"_s);
        // The window owns the grid, so resetting window in TearDown also destroys it; grid itself
        // is never deleted directly.
        grid = new TDataGrid(dm->BooksQuery, window.get());
        grid->resize(800, 300);
        grid->OpenSql(dm->BooksBaseSQL);
        // A smaller set of columns keeps the files easy to read.
        for (int c = 0; c < grid->GridModel()->columnCount(); ++c) {
            const QString name = grid->FieldAt(c)->FieldName();
            grid->SetColumnVisible(c, name == u"BookName" || name == u"Author" || name == u"TotalCount"
                                          || name == u"BookPrice");
        }
    }
    void TearDown() override
    {
        window.reset();
        FormsDbTest::TearDown();
    }
    QString path(const QString &name) const { return dir.filePath(name); }

    // Each test writes its files into its own temporary folder, which is removed with the fixture.
    QTemporaryDir dir;
    std::unique_ptr<QWidget> window;
    TDataGrid *grid = nullptr;
};

// Row 1 of the sheet holds the captions, so sample title k is on row k+2: A2 is the first title,
// and D7 is the sixth title's total, 10. Eight titles end at row 9, so A10 must be absent.
TEST_P(GridOutputTest, WorkbookCellsReadBack)
{
    const QString file = path(u"书目.xlsx"_s);
    ExportGrid(grid, TXlsxGridExporter(), file, false);
    const QHash<QString, QString> cells = workbookCells(file);
    EXPECT_EQ(cells.value(u"A1"_s), u"书刊名称"_s);
    EXPECT_EQ(cells.value(u"B1"_s), u"著者"_s);
    EXPECT_EQ(cells.value(u"C1"_s), u"书刊定价"_s);
    EXPECT_EQ(cells.value(u"D1"_s), u"总册数"_s);
    EXPECT_EQ(cells.value(u"A2"_s), u"计算机基础"_s);
    EXPECT_EQ(cells.value(u"A4"_s), u"O'Brien的书"_s);
    EXPECT_EQ(cells.value(u"C2"_s), u"#35.8"_s);  // numbers as numbers
    EXPECT_EQ(cells.value(u"D7"_s), u"#10"_s);
    EXPECT_EQ(cells.value(u"A9"_s), u"Java_编程"_s);
    EXPECT_FALSE(cells.contains(u"A10"_s));
    // The workbook's font is 宋体 9.
    const QByteArray styles = zipEntry(file, u"xl/styles.xml"_s);
    // A color element may sit between the size and the font name.
    static const QRegularExpression font(u"<sz val=\"9\"/>(<color [^>]*/>)?<name val=\"宋体\"/>"_s);
    EXPECT_TRUE(font.match(QString::fromUtf8(styles)).hasMatch()) << styles.constData();

    // With rows selected only those go out.
    grid->SelectRows({2, 5});
    ExportGrid(grid, TXlsxGridExporter(), file, false);
    const QHash<QString, QString> selected = workbookCells(file);
    EXPECT_EQ(selected.value(u"A2"_s), u"O'Brien的书"_s);
    EXPECT_EQ(selected.value(u"A3"_s), u"数据结构"_s);
    EXPECT_FALSE(selected.contains(u"A4"_s));
}

// Money shows two decimals and dates are dates, so a librarian can count
// days with them; text stays text.
TEST_P(GridOutputTest, WorkbookMoneyAndDatesAreNumbersWithTheirFormats)
{
    for (int c = 0; c < grid->GridModel()->columnCount(); ++c) {
        const QString name = grid->FieldAt(c)->FieldName();
        grid->SetColumnVisible(c, name == u"BookName" || name == u"BookPrice" || name == u"RegDate");
    }
    // These checks fix the sheet's columns as A name, B price and C date, which the cell
    // references below depend on.
    const int price = grid->ColumnOf(u"BookPrice"_s), reg = grid->ColumnOf(u"RegDate"_s);
    ASSERT_LT(grid->ColumnOf(u"BookName"_s), price);
    ASSERT_LT(price, reg);
    const QString file = path(u"日期.xlsx"_s);
    ExportGrid(grid, TXlsxGridExporter(), file, false);
    const QHash<QString, QString> cells = workbookCells(file);
    const QHash<QString, QString> formats = workbookCellFormats(file);
    EXPECT_EQ(cells.value(u"B2"_s), u"#35.8"_s);
    EXPECT_EQ(formats.value(u"B2"_s), u"0.00"_s);
    EXPECT_EQ(cells.value(u"C2"_s), u"#39934"_s);  // 2009-05-01, days since 1899-12-30
    EXPECT_EQ(formats.value(u"C2"_s), u"yyyy-mm-dd"_s);
    // The text column keeps format id 0, so workbookCellFormats reports "General".
    EXPECT_EQ(formats.value(u"A2"_s), u"General"_s);
    EXPECT_EQ(cells.value(u"A1"_s), u"书刊名称"_s);
}

// Every row selected, then some taken out again with Ctrl: the selection is
// ranges, and the export writes the rows left in, in the list's order.
TEST_P(GridOutputTest, EveryRowSelectedLessSomeGoesOutInOrder)
{
    const int n = int(SampleBooks().size());
    grid->selectAll();
    EXPECT_TRUE(grid->AllRowsSelected());
    EXPECT_EQ(grid->SelectedRowCount(), n);
    EXPECT_EQ(CountOutputRecords(grid), n);
    // Deselect combined with Rows drops the whole row, not just the cell at column 0.
    const QItemSelectionModel::SelectionFlags out = QItemSelectionModel::Deselect | QItemSelectionModel::Rows;
    for (int row : {0, 3, 4})
        grid->selectionModel()->select(grid->GridModel()->index(row, 0), out);
    EXPECT_FALSE(grid->AllRowsSelected());
    // With eight rows, taking out 0, 3 and 4 leaves 1–2 and 5–7 as ranges, and 8 − 3 = 5 rows go
    // out.
    EXPECT_EQ(grid->SelectedRanges(), (QList<QPair<int, int>>{{1, 2}, {5, n - 1}}));
    EXPECT_EQ(CountOutputRecords(grid), n - 3);

    // The source is built with true, and the test expects it to list only the five rows still
    // selected, in grid order.
    const TDataGridSource source(grid, true);
    QStringList written;
    for (int r = 0; r < source.RowCount(); ++r)
        written.append(source.Cell(r, 0));
    QStringList expected;
    for (int r = 0; r < n; ++r)
        if (r != 0 && r != 3 && r != 4)
            expected.append(grid->GridModel()->CellText(r, grid->ColumnOf(u"BookName"_s)));
    EXPECT_EQ(written, expected);
    // Index n − 3 is 5, one past the last of the five rows, and reads as an empty string rather
    // than failing.
    EXPECT_EQ(source.Cell(n - 3, 0), QString());  // past the selection

    const QString file = path(u"选中.html"_s);
    ExportGrid(grid, THtmlGridExporter(), file, false);
    QFile html(file);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    // Five data rows plus the header row give six <tr>.
    EXPECT_EQ(QString::fromUtf8(html.readAll()).count(u"<tr>"_s), n - 3 + 1);
}

TEST_P(GridOutputTest, RtfAndHtmlHoldTheRowsAndTheChineseText)
{
    const QFont before = grid->font();
    ExportGrid(grid, TRtfGridExporter(), path(u"书目.doc"_s), false);
    QFile rtfFile(path(u"书目.doc"_s));
    ASSERT_TRUE(rtfFile.open(QIODevice::ReadOnly));
    const QByteArray rtf = rtfFile.readAll();
    // The code page announced here is 936, which rtfPlainText's GBK decoder matches.
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg936"));
    EXPECT_TRUE(rtf.contains("\\fcharset134 \\'cb\\'ce\\'cc\\'e5;"));  // 宋体 in the font table
    EXPECT_TRUE(rtf.contains("\\fs18"));
    const QString text = rtfPlainText(rtf);
    for (const TSampleBook &b : SampleBooks())
        EXPECT_TRUE(text.contains(b.name)) << b.name.toStdString();
    EXPECT_TRUE(text.contains(u"书刊名称"_s));
    // Control words stay in rtfPlainText's output, so "\row" can be counted: one per title plus
    // the header.
    EXPECT_EQ(text.count(u"\\row"_s), int(SampleBooks().size()) + 1);

    ExportGrid(grid, THtmlGridExporter(), path(u"书目.html"_s), false);
    QFile htmlFile(path(u"书目.html"_s));
    ASSERT_TRUE(htmlFile.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(htmlFile.readAll());
    EXPECT_TRUE(html.contains(u"<title>书刊信息维护</title>"_s));
    EXPECT_TRUE(html.contains(u"font-family:\"宋体\""_s));
    // Either form of the apostrophe is accepted, escaped or literal.
    EXPECT_TRUE(html.contains(u"<td sdnum=\"2052;0;@\">O&#x27;Brien的书</td>"_s)
                || html.contains(u"<td sdnum=\"2052;0;@\">O'Brien的书</td>"_s));
    EXPECT_TRUE(html.contains(u"<td class=\"m\" sdval=\"35.8\" sdnum=\"2052;0;0.00\">35.80</td>"_s));
    EXPECT_EQ(html.count(u"<tr>"_s), int(SampleBooks().size()) + 1);

    grid->SelectRows({0});
    ExportGrid(grid, THtmlGridExporter(), path(u"一行.html"_s), false);
    QFile one(path(u"一行.html"_s));
    ASSERT_TRUE(one.open(QIODevice::ReadOnly));
    const QString oneRow = QString::fromUtf8(one.readAll());
    // Header plus the one selected row.
    EXPECT_EQ(oneRow.count(u"<tr>"_s), 2);
    EXPECT_TRUE(oneRow.contains(u"计算机基础"_s));
    EXPECT_FALSE(oneRow.contains(u"计算机网络"_s));

    ExportGrid(grid, TPdfGridExporter(), path(u"书目.pdf"_s), false);
    QFile pdf(path(u"书目.pdf"_s));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");

    // The grid looks as it did.
    EXPECT_EQ(grid->font(), before);
}

// What a person typed never becomes a number or a formula in a spreadsheet
// that opens the page: text cells carry the text format.
// The cells of every row of an RTF table as a reader takes them: the text
// between the paragraph's opening and each \cell, escapes undone.
QList<QStringList> rtfRows(const QString &text)
{
    // Strips an optional \ql or \qr alignment word and the "{\b " that opens a bold header cell.
    static const QRegularExpression lead(u"^(\\\\q[lr])? ?(\\{\\\\b )?"_s);
    QList<QStringList> rows;
    const QStringList pieces = text.split(u"\\row"_s);
    // The piece after the last \row is the document's tail, not a row, so it is skipped.
    for (qsizetype p = 0; p + 1 < pieces.size(); ++p) {
        // The cells start after "\intbl" (six characters). The piece after the final \cell holds
        // the row's closing words and is removed.
        QStringList cells = pieces[p].mid(pieces[p].indexOf(u"\\intbl"_s) + 6).split(u"\\cell"_s);
        cells.removeLast();
        for (QString &cell : cells) {
            const bool header = cell.contains(u"{\\b "_s);
            cell.remove(lead);
            if (header)
                cell.chop(1);
            cell.replace(u"\\line "_s, u"\n"_s).replace(u"\\tab "_s, u"\t"_s);
            // Brace escapes are undone before doubled backslashes. For example, "a\{b\}c\\d" reads
            // back as "a{b}c\d".
            cell.replace(u"\\{"_s, u"{"_s).replace(u"\\}"_s, u"}"_s).replace(u"\\\\"_s, u"\\"_s);
        }
        rows.append(cells);
    }
    return rows;
}

// A long list goes out as tables of a hundred rows, each headed by the
// captions; every cell reads back as the grid shows it, whatever the
// character: in the code page, one whose second byte is \ { or }, one
// beyond it, beyond the BMP, and the RTF's own special characters.
TEST_P(GridOutputTest, RtfLongListsReadBackCellForCell)
{
    // The four strings cover text in the code page, characters beyond it and beyond the BMP, RTF's
    // own special characters, and a line break.
    const QStringList odd{u"媆憑乗亇"_s, u"𠀀€é"_s, u"a{b}c\\d"_s, u"两行\n第二行"_s};
    for (int i = 0; i < 230; ++i)
        insertBook({u"第%1本书%2"_s.arg(i).arg(odd[i % odd.size()]), u"作者"_s, u"图书"_s, i,
                    u"1.00"_s, QDate(2020, 1, 1)});
    grid->OpenSql(dm->BooksBaseSQL);
    const TDataGridSource source(grid, false);
    ExportGrid(grid, TRtfGridExporter(), path(u"long.doc"_s), false);
    const QByteArray rtf = fileBytes(path(u"long.doc"_s));

    const QList<QStringList> rows = rtfRows(rtfPlainText(rtf));
    QStringList captions;
    for (int c = 0; c < source.ColumnCount(); ++c)
        captions.append(source.Caption(c));
    const int n = source.RowCount();
    ASSERT_GT(n, 230);
    // With the eight sample titles n is 238, and a caption row comes before each hundred rows: 238
    // + (238 + 99) / 100 = 238 + 3 = 241.
    ASSERT_EQ(rows.size(), n + (n + 99) / 100);
    int at = 0;
    for (int r = 0; r < n; ++r) {
        if (r % 100 == 0) {
            EXPECT_EQ(rows[at++], captions) << "before row " << r;
        }
        QStringList cells;
        for (int c = 0; c < source.ColumnCount(); ++c)
            cells.append(source.Cell(r, c));
        EXPECT_EQ(rows[at++], cells) << "row " << r;
    }
}

TEST_P(GridOutputTest, HtmlTextCellsStayTextInSpreadsheets)
{
    const QStringList typed{u"=SUM(A1:A3)"_s, u"+1"_s, u"-5"_s, u"@x"_s, u"00000001"_s};
    for (const QString &name : typed)
        insertBook({name, u"甲"_s, u"图书"_s, 1, u"1.00"_s, QDate(2020, 1, 1)});
    grid->OpenSql(dm->BooksBaseSQL);
    ExportGrid(grid, THtmlGridExporter(), path(u"公式.html"_s), false);
    QFile file(path(u"公式.html"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    // The page's stylesheet gives every cell the text format "@" by default, which keeps
    // "=SUM(A1:A3)" or "00000001" from being read as a formula or a number.
    EXPECT_TRUE(html.contains(u"td{mso-number-format:\"\\@\"}"_s));
    for (const QString &name : typed)
        EXPECT_TRUE(html.contains(u"<td sdnum=\"2052;0;@\">"_s + name.toHtmlEscaped() + u"</td>"_s))
            << name.toStdString();
    EXPECT_TRUE(html.contains(u"sdnum=\"2052;0;0.00\">1.00</td>"_s));  // numbers stay numbers
}

TEST_P(GridOutputTest, UnwritableFileIsAnError)
{
    // An export to a folder that does not exist throws TDbError instead of failing silently.
    EXPECT_THROW(ExportGrid(grid, THtmlGridExporter(), path(u"no/such/folder/a.html"_s), false),
                 TDbError);
    EXPECT_THROW(ExportGrid(grid, TXlsxGridExporter(), path(u"no/such/folder/a.xlsx"_s), false),
                 TDbError);
}

TEST_P(GridOutputTest, AnExportNeverWritesOverTheOpenDatabase)
{
    if (GetParam() != DatabaseKind::SQLite)
        GTEST_SKIP() << "a server's database is no file of this machine";
    // Looked at by stat alone: opening the file would drop the process's locks.
    const QString database = db->settings().SQLiteFile;
    const QFileInfo before(database);
    TMessageRecorder messages;
    ExportGrid(grid, THtmlGridExporter(), database, false);
    // One message is shown in place of writing, and the file's size and times must be unchanged.
    EXPECT_EQ(messages.shown.size(), 1);
    const QFileInfo after(database);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(after.lastModified(), before.lastModified());
    EXPECT_EQ(after.birthTime(), before.birthTime());
}

TEST_P(GridOutputTest, ExportDialogNeedsAFileName)
{
    TMessageRecorder messages;
    const QString file = path(u"导出.xlsx"_s);
    TModalAnswer answer([&](QDialog &d) {
        auto &form = dynamic_cast<TGridOutputForm &>(d);
        EXPECT_EQ(form.windowTitle(), u"设置"_s);
        EXPECT_FALSE(form.MainPage->isTabVisible(form.MainPage->indexOf(form.TabPrint)));
        EXPECT_EQ(form.MainPage->currentWidget(), form.TabExport);
        EXPECT_EQ(form.FormatText(1), u"Microsoft Excel 文件 (*.xlsx)"_s);
        EXPECT_EQ(form.FormatText(3), u"PDF 文件 (*.pdf)"_s);
        EXPECT_EQ(form.SelectedFormat(), 0);
        EXPECT_TRUE(form.ChkExportOpen->isChecked());
        // A name of only spaces counts as no name: the form stays open, and the one message
        // recorded is the request for a file name.
        form.EditExportFile->setText(u"   "_s);
        form.BtnOK->click();
        EXPECT_NE(form.result(), int(QDialog::Accepted));
        form.SelectFormat(1);
        // chopped(5) takes off ".xlsx"; with format 1 chosen, the form adds the extension back, so
        // the workbook lands at file.
        form.EditExportFile->setText(file.chopped(5));  // the extension is added
        form.ChkExportOpen->setChecked(false);
        form.BtnOK->click();
        return form.result();
    });
    ShowGridOutput(grid, gomExport, u"书刊信息维护"_s, {});
    EXPECT_EQ(messages.texts(), QStringList{u"请选择或输入导出文件名。"_s});
    EXPECT_EQ(workbookCells(file).value(u"A2"_s), u"计算机基础"_s);
}

TEST_P(GridOutputTest, PrintCountsWhatItPrints)
{
    struct Printed {
        QString recCount;
        QList<TGridPrinter::TPrintPage> pages;
    };
    // The answer callback sees two dialogs in turn. The settings form gets answerOf after
    // switching to landscape. The preview dialog instead has its substitutions read and the layout
    // done into a PDF, and is then rejected, so nothing reaches a printer.
    const auto print = [&](int answerOf) {
        Printed out;
        TModalAnswer answer([&](QDialog &d) {
            if (auto *form = dynamic_cast<TGridOutputForm *>(&d)) {
                EXPECT_EQ(form->EditTitle->text(), u"书刊信息维护"_s);
                EXPECT_EQ(form->EditMan->text(), u"李明"_s);
                // 19 characters is the length of a date and time written as yyyy-MM-dd hh:mm:ss.
                EXPECT_EQ(form->EditDate->text().size(), 19);
                EXPECT_TRUE(form->RadPortrait->isChecked());
                EXPECT_FALSE(form->MainPage->isTabVisible(form->MainPage->indexOf(form->TabExport)));
                form->RadLandscape->setChecked(true);
                return answerOf;
            }
            EXPECT_NE(dynamic_cast<QPrintPreviewDialog *>(&d), nullptr);
            const TGridPrinter &p = PubPrintGrid();
            out.recCount = p.Substitutions.value(u"%[RecCount]"_s);
            EXPECT_EQ(p.Orientation, QPageLayout::Landscape);
            QPdfWriter pdf(path(u"print.pdf"_s));
            const TDataGridSource source(grid, grid->HasRowSelection());
            out.pages = p.Layout(&pdf, QRectF(0, 0, pdf.width(), pdf.height()), source);
            return int(QDialog::Rejected);
        });
        ShowGridOutput(grid, gomPrint, u"书刊信息维护"_s, u"馆藏：总馆"_s);
        return out;
    };

    const Printed all = print(QDialog::Accepted);
    EXPECT_EQ(all.recCount, QString::number(SampleBooks().size()));
    ASSERT_FALSE(all.pages.isEmpty());
    const TGridPrinter::TPrintPage &first = all.pages.constFirst();
    const QStringList blocks = first.texts(TGridPrinter::TPrintItem::Html);
    ASSERT_GE(blocks.size(), 1);
    EXPECT_TRUE(blocks.constFirst().contains(u"书刊信息维护"_s));
    EXPECT_TRUE(blocks.constFirst().contains(u"馆藏：总馆"_s));
    const QString after = all.pages.constLast().texts(TGridPrinter::TPrintItem::Html).constLast();
    EXPECT_TRUE(after.contains(u"记录总数：8"_s)) << after.toStdString();
    EXPECT_TRUE(after.contains(u"打印日期："_s));
    EXPECT_EQ(first.texts(TGridPrinter::TPrintItem::Footer),
              (QStringList{u"制表人：李明"_s, u"第1页"_s, GetApplicationTitle()}));
    EXPECT_EQ(first.texts(TGridPrinter::TPrintItem::Title),
              (QStringList{u"书刊名称"_s, u"著者"_s, u"书刊定价"_s, u"总册数"_s}));
    // Four visible columns times eight titles: 32 cells on the first page.
    EXPECT_EQ(first.texts(TGridPrinter::TPrintItem::Cell).size(), 4 * SampleBooks().size());

    // Three rows selected: three printed, three counted.
    grid->SelectRows({1, 2, 6});
    EXPECT_EQ(CountOutputRecords(grid), 3);
    const Printed three = print(QDialog::Accepted);
    EXPECT_EQ(three.recCount, u"3"_s);
    // Three selected rows times four columns.
    EXPECT_EQ(three.pages.constFirst().texts(TGridPrinter::TPrintItem::Cell).size(), 12);

    // Cancelled: no preview.
    grid->ClearRowSelection();
    EXPECT_EQ(CountOutputRecords(grid), int(SampleBooks().size()));
    // The substitutions are cleared first, so if they stay empty, no preview was laid out after
    // the settings form was cancelled.
    PubPrintGrid().Substitutions.clear();
    print(QDialog::Rejected);
    EXPECT_TRUE(PubPrintGrid().Substitutions.isEmpty());
}

TEST(GridOutput, LongPrintsAreConfirmedFirst)
{
    TMessageRecorder no(false);
    // A count exactly at LargePrintRows goes ahead without a question. One more row asks, and a
    // recorder that answers no makes the call return false.
    EXPECT_TRUE(ConfirmLargePrint(LargePrintRows));
    EXPECT_TRUE(no.shown.isEmpty());
    EXPECT_FALSE(ConfirmLargePrint(LargePrintRows + 1));
    ASSERT_EQ(no.shown.size(), 1);
    EXPECT_EQ(no.shown[0].kind, TMessageKind::Confirm);
    EXPECT_TRUE(no.shown[0].text.startsWith(u"要打印的记录共有 %1 条"_s.arg(LargePrintRows + 1)));
    TMessageRecorder yes(true);
    EXPECT_TRUE(ConfirmLargePrint(1000000));
}

// The preview keeps the pages it shows in memory: a long list shows its
// first pages and one that says why it ends there; printing from it prints
// every page.
TEST_P(GridOutputTest, APreviewOfALongListShowsItsFirstPages)
{
    for (int i = 0; i < 200; ++i)
        insertBook({u"第%1本书"_s.arg(i), u"作者"_s, u"图书"_s, i, u"1.00"_s, QDate(2020, 1, 1)});
    grid->OpenSql(dm->BooksBaseSQL);
    TGridPrinter printer;
    printer.DBGridEh = grid;
    // 208 rows and a limit of 2 give a preview with three pages: two of the list and one saying
    // why it stops there.
    printer.PreviewPageLimit = 2;
    QPrinter paper(QPrinter::HighResolution);
    paper.setOutputFormat(QPrinter::PdfFormat);
    paper.setOutputFileName(path(u"all.pdf"_s));
    printer.ConfigurePrinter(&paper);
    QPrintPreviewWidget preview(&paper);
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, &preview,
                     [&](QPrinter *p) { printer.PrintWithProgress(p, &preview); });
    preview.updatePreview();
    EXPECT_EQ(preview.pageCount(), 3);

    // Printing with no preview widget is not held to the limit. The page count it returns must
    // match what pdfinfo reads from the written file.
    const int all = printer.PrintWithProgress(&paper, nullptr);
    EXPECT_GT(all, 3);
    QProcess info;
    info.start(u"pdfinfo"_s, {path(u"all.pdf"_s)});
    ASSERT_TRUE(info.waitForFinished(60000));
    static const QRegularExpression pages(u"Pages:\\s+(\\d+)"_s);
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_EQ(pages.match(out).captured(1).toInt(), all) << out.toStdString();
}

// What a spreadsheet cannot hold as it is: a text longer than a cell holds
// is cut between characters (never between the halves of one beyond the
// BMP) and the export says so; a date before March 1900 stays text (the
// spreadsheet's day numbers are wrong there); text stays text.
TEST(GridOutput, WorkbookLimitsAreSaidAndKeepCharactersWhole)
{
    QString longText(TXlsxGridExporter::MaxCellText - 1, u'甲');
    // The first MaxCellText − 1 characters fill up to the limit, and the two halves of 𠀀 come
    // next. Cutting at the limit would split the pair, so the cell keeps MaxCellText − 1
    // characters.
    longText += u"𠀀"_s + QString(8000, u'乙');  // the pair straddles the limit
    TTableOutputSource source;
    source.columns = {{u"内容"_s, false, 100}, {u"日期"_s, false, 60, true}};
    // The second column is declared with a trailing true, and its cells are the ones checked as
    // dates. Only 1900-03-01 becomes a day number (61); the earlier dates and the year-1850 one
    // stay text.
    source.rows = {{longText, u"1899-12-31"_s},
                   {u"00012"_s, u"1900-02-28"_s},
                   {u"=1+1"_s, u"1900-03-01"_s},
                   {u"𪚥集"_s, u"1850-06-01"_s}};
    QTemporaryDir dir;
    const QString file = dir.filePath(u"limits.xlsx"_s);
    TXlsxGridExporter exporter;
    exporter.Write(source, file);
    const QHash<QString, QString> cells = workbookCells(file);
    EXPECT_EQ(cells.value(u"A2"_s), longText.left(TXlsxGridExporter::MaxCellText - 1));
    EXPECT_EQ(cells.value(u"A3"_s), u"00012"_s);
    EXPECT_EQ(cells.value(u"A4"_s), u"=1+1"_s);
    EXPECT_EQ(cells.value(u"A5"_s), u"𪚥集"_s);
    EXPECT_EQ(cells.value(u"B2"_s), u"1899-12-31"_s);
    EXPECT_EQ(cells.value(u"B3"_s), u"1900-02-28"_s);
    EXPECT_EQ(cells.value(u"B4"_s), u"#61"_s);
    EXPECT_EQ(cells.value(u"B5"_s), u"1850-06-01"_s);
    ASSERT_EQ(exporter.Notes.size(), 1);
    EXPECT_TRUE(exporter.Notes[0].contains(u"32767"_s)) << exporter.Notes[0].toStdString();
    EXPECT_TRUE(exporter.Notes[0].contains(u"第 2 行“内容”"_s)) << exporter.Notes[0].toStdString();

    // Without the long row, Notes ends up empty, so each Write starts a new list of notes.
    source.rows.removeFirst();
    exporter.Write(source, file);
    EXPECT_TRUE(exporter.Notes.isEmpty());
}

// An HTML page as a spreadsheet takes it: a line break stays inside its
// cell, money keeps two decimals, dates carry their day numbers.
TEST(GridOutput, HtmlCellsCarryTheirValuesForSpreadsheets)
{
    TTableOutputSource source;
    // Worked example for the time cell: 1850-06-01 is 18109 days before 1899-12-30, and 08:30 is
    // 0.3541666… of a day. That gives −18109 + 0.3541666… = −18108.6458333…
    source.columns = {{u"备注"_s, false, 100}, {u"定价"_s, false, 60, false, true},
                      {u"日期"_s, false, 60, true}};
    source.rows = {{u"两行\r\n第二行<"_s, u"0.10"_s, u"2009-05-01"_s},
                   {u"一行"_s, u"1234.5"_s, u"1850-06-01 08:30:00"_s}};
    const QString html = THtmlGridExporter::Document(source);
    EXPECT_TRUE(html.contains(u"<td sdnum=\"2052;0;@\">两行<br>第二行&lt;</td>"_s)) << html.toStdString();
    EXPECT_TRUE(html.contains(u"<td class=\"m\" sdval=\"0.1\" sdnum=\"2052;0;0.00\">0.10</td>"_s));
    EXPECT_TRUE(html.contains(u"<td class=\"m\" sdval=\"1234.5\" sdnum=\"2052;0;0.00\">1234.5</td>"_s));
    EXPECT_TRUE(html.contains(u"<td class=\"d\" sdval=\"39934\" sdnum=\"2052;0;YYYY-MM-DD\">2009-05-01</td>"_s));
    EXPECT_TRUE(html.contains(
        u"<td class=\"t\" sdval=\"-18108.645833333332\" sdnum=\"2052;0;YYYY-MM-DD HH:MM:SS\">1850-06-01 08:30:00</td>"_s))
        << html.toStdString();
    EXPECT_TRUE(html.contains(u"br{mso-data-placement:same-cell}"_s));
    EXPECT_TRUE(html.contains(u"td.m{text-align:right;mso-number-format:\"0\\.00\"}"_s));
}

TEST_P(GridOutputTest, LongListsBreakIntoPagesWithTheirTitles)
{
    // 120 more rows plus the eight titles make 128 rows of four cells each, 512 cells in all. Each
    // page must repeat the four captions and number its footer.
    for (int i = 0; i < 120; ++i)
        insertBook({u"第%1本书"_s.arg(i), u"作者"_s, u"图书"_s, i, u"1.00"_s, QDate(2020, 1, 1)});
    grid->OpenSql(dm->BooksBaseSQL);
    QPdfWriter pdf(path(u"long.pdf"_s));
    const TDataGridSource source(grid, false);
    TGridPrinter printer;
    const auto pages = printer.Layout(&pdf, QRectF(0, 0, pdf.width(), pdf.height()), source);
    ASSERT_GT(pages.size(), 1);
    int cells = 0;
    for (const auto &page : pages) {
        EXPECT_EQ(page.texts(TGridPrinter::TPrintItem::Title).size(), 4);  // titles on every page
        EXPECT_EQ(page.texts(TGridPrinter::TPrintItem::Footer).constFirst(),
                  u"第%1页"_s.arg(page.number));
        cells += int(page.texts(TGridPrinter::TPrintItem::Cell).size());
    }
    EXPECT_EQ(cells, 4 * (120 + int(SampleBooks().size())));
}

TEST_P(GridOutputTest, ColumnChooserHidesAllAndSelectAllBringsThemBack)
{
    const auto visibleCount = [&] {
        int n = 0;
        for (int c = 0; c < grid->GridModel()->columnCount(); ++c)
            n += grid->ColumnVisible(c) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(visibleCount(), 4);
    {
        TModalAnswer answer([](QDialog &d) {
            auto &form = dynamic_cast<TCustomColumnForm &>(d);
            // The chooser lists every column of the grid, including hidden ones, starting with
            // ISBN\ISSN.
            EXPECT_EQ(form.ColumnsBox->item(0)->text(), u"ISBN\\ISSN"_s);
            for (int i = 0; i < form.ColumnsBox->count(); ++i)
                form.ColumnsBox->item(i)->setCheckState(Qt::Unchecked);
            form.BtnOK->click();
            return form.result();
        });
        ChooseGridColumns(grid);
    }
    EXPECT_EQ(visibleCount(), 0);
    {
        TModalAnswer answer([](QDialog &d) {
            auto &form = dynamic_cast<TCustomColumnForm &>(d);
            EXPECT_EQ(form.Ticks(), QList<bool>(form.ColumnsBox->count(), false));
            form.BtnSelectAll->click();
            form.BtnOK->click();
            return form.result();
        });
        ChooseGridColumns(grid);
    }
    EXPECT_EQ(visibleCount(), grid->GridModel()->columnCount());
    {
        TModalAnswer answer([](QDialog &d) {
            auto &form = dynamic_cast<TCustomColumnForm &>(d);
            form.ColumnsBox->item(0)->setCheckState(Qt::Unchecked);
            // Cancel discards the unticked box, so every column stays shown.
            form.BtnCancel->click();
            return form.result();
        });
        ChooseGridColumns(grid);
    }
    EXPECT_EQ(visibleCount(), grid->GridModel()->columnCount());
    // The choice outlives a reopen of the list.
    grid->SetColumnVisible(0, false);
    // The hidden column stays hidden after a click on a caption.
    grid->ClickTitle(1, Qt::NoModifier);
    EXPECT_FALSE(grid->ColumnVisible(0));
}

// Runs every GridOutputTest once for each database kind, with KindName naming each instance.
INSTANTIATE_TEST_SUITE_P(BothKinds, GridOutputTest, BothKinds, KindName);

} // namespace
