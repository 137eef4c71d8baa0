// The grid on paper, measured by the printer's own layout on an A4 PDF
// device: no value cut, a row taller than a page continued on the next,
// the orientation chosen kept, codes, dates and numbers on one line, the
// RTF export planned as the print, and the text of an exported PDF read
// back with pdftotext.

#include "FormsFixture.h"

#include "forms/ColumnPlanner.h"
#include "forms/GridExport.h"
#include "forms/GridOutputSource.h"
#include "forms/GridPrinter.h"
#include "forms/GridOutputFrm.h"
#include "forms/PdfGridExporter.h"
#include "data/SilentAbort.h"
#include "support/Answers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextLayout>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

using TPage = TGridPrinter::TPrintPage;
using TItem = TGridPrinter::TPrintItem;

// Book-list columns: names and subjects that must wrap, call numbers and
// barcodes, money, card numbers and dates that must not.
TTableOutputSource bookList(int columns, int rows)
{
    const QList<std::pair<TTableOutputSource::Column, QString>> kinds{
        {{u"书刊名称"_s, false, 160}, u"人民文学出版社选编中国古典文学名著丛书红楼梦（上下册）"_s},
        {{u"索书号"_s, false, 60}, u"I242.47/C123-2"_s},
        {{u"书刊定价"_s, true, 40}, u"175.60"_s},
        {{u"读者证卡"_s, true, 40}, u"20240001"_s},
        {{u"应还日期"_s, false, 50, true}, u"2026-11-30"_s},
        {{u"主题词"_s, false, 120}, u"Introduction to Algorithms, Third Edition 算法导论"_s},
        {{u"条码"_s, false, 40}, u"T101000123456"_s},
    };
    TTableOutputSource source;
    for (int c = 0; c < columns; ++c)
        source.columns.append(kinds[c % kinds.size()].first);
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row.append(kinds[c % kinds.size()].second + (c % kinds.size() == 0 ? QString::number(r) : QString()));
        source.rows.append(row);
    }
    return source;
}

struct Printed {
    std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    std::unique_ptr<QPdfWriter> pdf;
    QList<TPage> pages;
};

Printed layOut(const TTableOutputSource &source, const TGridPrinter &printer = {})
{
    Printed out;
    out.pdf = std::make_unique<QPdfWriter>(out.dir->filePath(u"layout.pdf"_s));
    out.pdf->setPageSize(QPageSize(QPageSize::A4));
    out.pages = printer.Layout(out.pdf.get(), QRectF(0, 0, out.pdf->width(), out.pdf->height()), source);
    return out;
}

// Every cell and title shows whole inside its box, above the footer line.
void expectNothingCut(const Printed &printed)
{
    int checked = 0;
    for (const TPage &page : printed.pages) {
        double footerLine = 1e9;
        for (const TItem &item : page.items)
            if (item.kind == TItem::Line)
                footerLine = item.rect.top();
        for (const TItem &item : page.items) {
            if (item.kind != TItem::Cell && item.kind != TItem::Title)
                continue;
            ++checked;
            EXPECT_TRUE(TGridPrinter::TextFits(item, page, printed.pdf.get()))
                << "page " << page.number << ": " << item.text.toStdString();
            EXPECT_LE(item.rect.bottom(), footerLine + 0.5) << item.text.toStdString();
            EXPECT_LE(item.rect.right(), printed.pdf->width() + 0.5) << item.text.toStdString();
        }
    }
    EXPECT_GT(checked, 0);
}

TEST(GridPrint, NoValueIsCutOnAPortraitPage)
{
    struct Case {
        int columns;
        bool shrinks;  // the font gets smaller
        bool splits;   // the columns go over several pages
    };
    for (const Case &c : {Case{4, false, false}, Case{11, true, false}, Case{26, true, true}}) {
        SCOPED_TRACE(c.columns);
        const TTableOutputSource source = bookList(c.columns, 30);
        const Printed printed = layOut(source);
        expectNothingCut(printed);
        TGridPrinter printer;
        const auto plan = printer.PlanColumns(printed.pdf.get(), printed.pdf->width(), source);
        EXPECT_EQ(plan.fontSize < printer.FontSize, c.shrinks) << plan.fontSize;
        EXPECT_GE(plan.fontSize, 7);
        EXPECT_EQ(plan.bands.size() > 1, c.splits);

        // Every value is on paper once per row, whole, and the split says so.
        QStringList cells, notes;
        for (const TPage &page : printed.pages) {
            cells += page.texts(TItem::Cell);
            notes += page.texts(TItem::Note);
        }
        QStringList expected;
        for (const QList<int> &band : plan.bands)
            for (const QStringList &row : source.rows)
                for (int column : band)
                    expected.append(row[column]);
        EXPECT_EQ(cells, expected);
        EXPECT_EQ(notes.size(), c.splits ? plan.bands.size() : 0);
        if (c.splits) {
            EXPECT_TRUE(notes.constFirst().contains(u"分 %1 部分打印"_s.arg(plan.bands.size())));
        }
    }
}

TEST(GridPrint, ARowTallerThanAPageGoesOnOverTheNext)
{
    TTableOutputSource source = bookList(3, 3);
    QString subject;
    for (int i = 0; i < 1000; ++i)
        subject += u"中国古典文学研究第%1卷，"_s.arg(i);
    source.rows[1][0] = subject;
    const Printed printed = layOut(source);
    expectNothingCut(printed);
    ASSERT_GE(printed.pages.size(), 3);
    QString joined;
    for (const TPage &page : printed.pages) {
        EXPECT_EQ(page.texts(TItem::Title).size(), 3) << page.number;  // titles on every page
        for (const TItem &item : page.items)
            if (item.kind == TItem::Cell && item.rect.left() == 0 && item.text != source.rows[0][0]
                && item.text != source.rows[2][0])
                joined += item.text;
    }
    EXPECT_EQ(joined, subject);
}

QString pdfText(const QString &fileName, const QStringList &options = {})
{
    QProcess tool;
    tool.start(u"pdftotext"_s, options + QStringList{u"-enc"_s, u"UTF-8"_s, fileName, u"-"_s});
    EXPECT_TRUE(tool.waitForFinished(60000));
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// pdftotext gives back what the grid shows: Chinese as the characters
// typed (not look-alike radicals, none lost beyond the BMP), call numbers
// and money whole.
TEST(GridPrint, AnExportedPdfGivesTheGridsTextBack)
{
    TTableOutputSource source;
    source.title = u"人民文学出版社书目𠀀"_s;
    source.columns = {{u"书刊名称"_s, false, 200}, {u"索书号"_s, false, 80}, {u"书刊定价"_s, true, 60},
                      {u"读者姓名"_s, false, 60}};
    source.rows = {
        {u"人民文学 一 文 门 民"_s, u"T101"_s, u"175.60"_s, u"张三"_s},
        {u"中文I242/1"_s, u"I242/1"_s, u"0.50"_s, u"李四"_s},
        {u"Data Structures 2nd"_s, u"TP311.12/Y45"_s, u"1234567.89"_s, u"王五"_s},
        // Beyond the BMP, in the title too: names' rare characters.
        {u"𠀀𪚥集"_s, u"T102"_s, u"1.00"_s, u"欧阳𠮷𡈼"_s},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath(u"书目.pdf"_s);
    TPdfGridExporter().Write(source, file);
    const QString text = pdfText(file);
    for (const QStringList &row : source.rows)
        for (const QString &cell : row)
            EXPECT_TRUE(text.contains(cell)) << cell.toStdString() << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(source.title));
    for (char32_t radical = 0x2E80; radical <= 0x2FDF; ++radical)
        ASSERT_FALSE(text.contains(QString::fromUcs4(&radical, 1))) << text.toStdString();
}

QSizeF pdfPageSize(const QString &file)
{
    QProcess info;
    info.start(u"pdfinfo"_s, {file});
    EXPECT_TRUE(info.waitForFinished(60000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    static const QRegularExpression size(u"Page size:\\s+([\\d.]+) x ([\\d.]+)"_s);
    const QRegularExpressionMatch m = size.match(out);
    EXPECT_TRUE(m.hasMatch()) << out.toStdString();
    return {m.captured(1).toDouble(), m.captured(2).toDouble()};
}

// The orientation chosen is the one printed: a grid too wide for portrait
// pages gets a smaller font and its columns in parts, never turned.
TEST(GridPrint, TheChosenOrientationIsKept)
{
    const TTableOutputSource source = bookList(18, 5);
    QTemporaryDir dir;
    for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        SCOPED_TRACE(int(orientation));
        const QString file = dir.filePath(u"wide%1.pdf"_s.arg(int(orientation)));
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(file);
        TGridPrinter printer;
        printer.Orientation = orientation;
        printer.ConfigurePrinter(&pdf);
        ASSERT_GT(printer.Print(&pdf, source), 0);
        const QSizeF size = pdfPageSize(file);
        EXPECT_EQ(size.width() > size.height(), orientation == QPageLayout::Landscape) << size.width();
        EXPECT_FALSE(pdfText(file).contains(u"横向"_s));
    }
}

// The lines a cell's text takes in its box, wrapped wherever the box ends.
QList<int> lineStarts(const TItem &item, const TPage &page, QPaintDevice *device)
{
    QFont font = page.font;
    font.setBold(item.kind == TItem::Title);
    QTextLayout layout(item.text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(item.rect.width() - 2 * page.pad);
    layout.endLayout();
    QList<int> starts;
    for (int i = 0; i < layout.lineCount(); ++i)
        starts.append(layout.lineAt(i).textStart());
    return starts;
}

// A loan list as the desk prints it: codes, card numbers, ISBNs, times and
// money in text columns, dates not yet given: in either orientation no
// code, date, time or number wraps, a text wraps only between words (or
// between Chinese characters), and an empty date column keeps its title
// readable.
TEST(GridPrint, CodesDatesAndNumbersNeverWrap)
{
    TTableOutputSource source;
    source.columns = {{u"条形码"_s, false, 40},     {u"书刊名称"_s, false, 200},
                      {u"读者证卡"_s, false, 40},   {u"读者姓名"_s, false, 50},
                      {u"ISBN"_s, false, 40},       {u"借出日期"_s, false, 60},
                      {u"应还日期"_s, false, 50, true}, {u"续借日期"_s, false, 50, true},
                      {u"归还日期"_s, false, 50, true}, {u"索书号"_s, false, 40},
                      {u"书刊定价"_s, false, 40, false, true}, {u"主题词"_s, false, 150},
                      {u"出版单位"_s, false, 120},  {u"操作员"_s, false, 40}};
    const QList<int> codes{0, 2, 4, 5, 6, 9, 10};
    for (int r = 0; r < 40; ++r)
        source.rows.append({u"0000%1"_s.arg(479 + r), u"人民文学出版社选编中国古典文学名著丛书红楼梦（上下册）"_s,
                            u"2024%1"_s.arg(1000 + r), u"欧阳明月"_s, u"978-7-111-%1-6"_s.arg(12345 + r),
                            u"2026-12-13 16:27:%1"_s.arg(10 + r), u"2027-01-12"_s, QString(), QString(),
                            u"I242.47/C123-2"_s, u"1175.60"_s,
                            u"Introduction to Algorithms, Third Edition 算法导论"_s,
                            u"北京大学出版社有限责任公司"_s, u"Admin"_s});
    for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        SCOPED_TRACE(int(orientation));
        Printed printed;
        printed.pdf = std::make_unique<QPdfWriter>(printed.dir->filePath(u"loans.pdf"_s));
        printed.pdf->setPageSize(QPageSize(QPageSize::A4));
        printed.pdf->setPageOrientation(orientation);
        printed.pages = TGridPrinter().Layout(printed.pdf.get(),
                                              QRectF(0, 0, printed.pdf->width(), printed.pdf->height()), source);
        expectNothingCut(printed);
        int checked = 0;
        for (const TPage &page : printed.pages) {
            for (const TItem &item : page.items) {
                if (item.kind == TItem::Title && item.text.endsWith(u"日期"_s)) {
                    EXPECT_LE(lineStarts(item, page, printed.pdf.get()).size(), 2) << item.text.toStdString();
                }
                if (item.kind != TItem::Cell || item.text.isEmpty())
                    continue;
                const QList<int> starts = lineStarts(item, page, printed.pdf.get());
                const int column = int(source.rows[0].indexOf(item.text));
                if (codes.contains(column) || item.text.startsWith(u"0000"_s) || item.text.startsWith(u"2024"_s)
                    || item.text.startsWith(u"978-"_s) || item.text.startsWith(u"2026-"_s)) {
                    ++checked;
                    EXPECT_EQ(starts.size(), 1) << item.text.toStdString();
                }
                for (int start : starts.mid(1)) {
                    const QChar before = item.text.at(start - 1), after = item.text.at(start);
                    EXPECT_FALSE(before.isLetterOrNumber() && before.unicode() < 0x80
                                 && after.isLetterOrNumber() && after.unicode() < 0x80)
                        << "broken inside a word: " << item.text.toStdString();
                }
            }
        }
        EXPECT_GE(checked, 40 * 7);
    }
}

// The RTF export of a wide list: a landscape page and the print's column
// plan, so an ISBN or a barcode keeps one line and the columns that do not
// fit go into parts one after another, each headed by its captions.
TEST(GridPrint, RtfExportPlansItsColumnsAsThePrintDoes)
{
    const TTableOutputSource source = bookList(26, 3);
    const QByteArray rtf = TRtfGridExporter::Document(source);
    EXPECT_TRUE(rtf.contains("\\paperw16838\\paperh11906\\landscape")) << rtf.left(400).constData();

    QImage twips(1, 1, QImage::Format_RGB32);
    twips.setDotsPerMeterX(qRound(1440 / 0.0254));
    twips.setDotsPerMeterY(qRound(1440 / 0.0254));
    TColumnPlanner planner(ExportFontName(), ExportFontSize);
    planner.WholeSlack = 1.25;  // room for the reading program's wider Latin fonts
    const TColumnPlan plan = planner.Plan(&twips, 14570, source);
    ASSERT_GT(plan.bands.size(), 1);
    static const QRegularExpression fontSize(u"\\\\fs(\\d+)\\n"_s);
    const double points = fontSize.match(QString::fromLatin1(rtf)).captured(1).toDouble() / 2;
    EXPECT_EQ(points, plan.fontSize);
    const QFontMetricsF metrics(TColumnPlanner::PaperFont(ExportFontName(), points), &twips);

    // The row definitions of the header rows, one per part.
    static const QRegularExpression header(u"\\\\trowd\\\\trgaph(\\d+)\\\\trleft0\\\\trhdr([^\\n]*)"_s);
    static const QRegularExpression edge(u"\\\\cellx(\\d+)"_s);
    QList<QList<int>> parts;
    int gap = 0;
    for (auto it = header.globalMatch(QString::fromLatin1(rtf)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        gap = m.captured(1).toInt();
        QList<int> edges;
        for (auto e = edge.globalMatch(m.captured(2)); e.hasNext();)
            edges.append(e.next().captured(1).toInt());
        if (parts.isEmpty() || parts.constLast() != edges)
            parts.append(edges);
    }
    ASSERT_EQ(parts.size(), plan.bands.size());
    int column = 0;
    for (const QList<int> &edges : parts) {
        EXPECT_LE(edges.constLast(), 14570);
        int left = 0;
        for (int right : edges) {
            const QString value = source.rows[0][column];
            if (TColumnPlanner::KeepsWhole(value, source.Kind(column))) {
                EXPECT_GE(right - left - 2 * gap, 1.2 * metrics.horizontalAdvance(value)) << value.toStdString();
            }
            left = right;
            ++column;
        }
    }
    EXPECT_EQ(column, 26);
    EXPECT_TRUE(rtfPlainText(rtf).contains(u"分 %1 部分打印"_s.arg(plan.bands.size())));
}

// A long PDF export is asked about first, tells how far it has come, and
// stops when told to, leaving no half-written file.
TEST(GridPrint, APdfExportIsAskedAboutShowsProgressAndStops)
{
    {
        TMessageRecorder no(false);
        EXPECT_TRUE(ConfirmLargePdf(LargePrintRows));
        EXPECT_FALSE(ConfirmLargePdf(LargePrintRows + 1));
        ASSERT_EQ(no.shown.size(), 1);
        EXPECT_TRUE(no.shown[0].text.startsWith(u"要导出的记录共有 %1 条"_s.arg(LargePrintRows + 1)));
    }
    const TTableOutputSource source = bookList(5, 400);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"long.pdf"_s);
    TPdfGridExporter exporter;
    QList<int> seen;
    exporter.Progress = [&](int done, int total) {
        EXPECT_EQ(total, 800);
        seen.append(done);
        return true;
    };
    exporter.Write(source, file);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    ASSERT_GT(seen.size(), 5);
    EXPECT_EQ(seen.constLast(), 800);

    exporter.Progress = [&](int done, int) { return done < 500; };
    QFile::remove(file);
    EXPECT_THROW(exporter.Write(source, file), TSilentAbort);
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
