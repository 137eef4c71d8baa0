// The grid on paper, measured by the printer's own layout on an A4 PDF
// device: no value cut, a row taller than a page continued on the next,
// a grid too wide for a portrait page turned or split, and the text of an
// exported PDF read back with pdftotext.

#include "forms/GridOutputSource.h"
#include "forms/GridPrinter.h"
#include "forms/GridOutputFrm.h"
#include "forms/PdfGridExporter.h"
#include "data/SilentAbort.h"
#include "support/Answers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPdfWriter>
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
    for (const Case &c : {Case{4, false, false}, Case{14, true, false}, Case{26, true, true}}) {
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
// typed (not look-alike radicals), call numbers and money whole.
TEST(GridPrint, AnExportedPdfGivesTheGridsTextBack)
{
    TTableOutputSource source;
    source.title = u"人民文学出版社书目"_s;
    source.columns = {{u"书刊名称"_s, false, 200}, {u"索书号"_s, false, 80}, {u"书刊定价"_s, true, 60},
                      {u"读者姓名"_s, false, 60}};
    source.rows = {
        {u"人民文学 一 文 门 民"_s, u"T101"_s, u"175.60"_s, u"张三"_s},
        {u"中文I242/1"_s, u"I242/1"_s, u"0.50"_s, u"李四"_s},
        {u"Data Structures 2nd"_s, u"TP311.12/Y45"_s, u"1234567.89"_s, u"王五"_s},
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

// A grid too wide for portrait comes out on landscape pages, and says so.
TEST(GridPrint, AWideGridIsTurnedToLandscape)
{
    const TTableOutputSource source = bookList(18, 5);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"wide.pdf"_s);
    TPdfGridExporter().Write(source, file);
    QProcess info;
    info.start(u"pdfinfo"_s, {file});
    ASSERT_TRUE(info.waitForFinished(60000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpression size(u"Page size:\\s+([\\d.]+) x ([\\d.]+)"_s);
    const QRegularExpressionMatch m = size.match(out);
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    EXPECT_GT(m.captured(1).toDouble(), m.captured(2).toDouble());
    EXPECT_TRUE(pdfText(file).contains(u"已改为横向打印"_s));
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
