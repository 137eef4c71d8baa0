// The grid's print and exports, tried as a librarian's programs read them
// and measured on a long list (run by hand, under /usr/bin/time -v):
//
//   output_trial files DIR          a list of awkward columns (characters
//                                   beyond the BMP, look-alike radicals, a
//                                   40,000-character text, formulas,
//                                   leading zeros, money, dates before
//                                   1900, line breaks) written as RTF,
//                                   XLSX, HTML and PDF (portrait and
//                                   landscape) into DIR, for LibreOffice,
//                                   poppler and openpyxl to read back
//   output_trial preview ROWS [LIMIT]
//                                   the print preview of a list of ROWS
//                                   titles, pages made as the preview
//                                   makes them (LIMIT pages, 0 for all);
//                                   prints the pages and the seconds taken

#include "forms/GridExport.h"
#include "forms/GridOutputSource.h"
#include "forms/GridPrinter.h"
#include "forms/PdfGridExporter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Builds a list of 26 columns, each holding a value chosen to trouble an exporter. The first loop
// takes the columns, the second fills all 12 rows with the same values, and row 0 then gets the
// long text. The settings after each column's width differ from column to column and are passed to
// the exporters as they stand.
TTableOutputSource awkwardList()
{
    TTableOutputSource source;
    source.title = u"书目𠀀"_s;
    const QList<std::pair<TTableOutputSource::Column, QString>> columns{
        {{u"书刊名称"_s, false, 160}, u"人民文学出版社选编中国古典文学名著丛书红楼梦（上下册）"_s},
        {{u"著者"_s, false, 60}, u"欧阳𠀀𪚥集"_s},
        {{u"部首"_s, false, 60}, u"⼈人⼀一⽂文"_s},
        {{u"条码"_s, false, 40}, u"00000479"_s},
        {{u"ISBN"_s, false, 40}, u"978-7-111-12345-6"_s},
        {{u"读者证卡"_s, false, 40}, u"0020240001"_s},
        {{u"索书号"_s, false, 60}, u"I242.47/C123-2"_s},
        {{u"公式"_s, false, 60}, u"=SUM(A1:A3)"_s},
        {{u"书刊定价"_s, false, 40, false, true}, u"0.10"_s},
        {{u"登记日期"_s, false, 50, true}, u"1899-12-31"_s},
        {{u"借出时间"_s, false, 60}, u"2026-12-13 16:27:49"_s},
        {{u"续借日期"_s, false, 50, true}, QString()},
        {{u"归还日期"_s, false, 50, true}, QString()},
        {{u"备注"_s, false, 100}, u"第一行\n第二行"_s},
        {{u"主题词"_s, false, 120}, u"Introduction to Algorithms, Third Edition 算法导论"_s},
        {{u"总册数"_s, true, 30}, u"12"_s},
        {{u"出版日期"_s, false, 50, true}, u"1850-06-01"_s},
        {{u"丛书名"_s, false, 100}, u"𫝆𫝇𫝈丛书"_s},
        {{u"出版单位"_s, false, 120}, u"北京大学出版社有限责任公司"_s},
        {{u"页数"_s, true, 30}, u"1024"_s},
        {{u"开本"_s, false, 30}, u"16开"_s},
        {{u"版次"_s, false, 30}, u"第3版"_s},
        {{u"馆藏地"_s, false, 60}, u"总馆二楼社科阅览室"_s},
        {{u"分类号"_s, false, 50}, u"TP311.12"_s},
        {{u"前导零"_s, false, 40}, u"000123"_s},
        {{u"长文本"_s, false, 100}, QString()},
    };
    for (const auto &[column, value] : columns)
        source.columns.append(column);
    for (int r = 0; r < 12; ++r) {
        QStringList row;
        for (const auto &[column, value] : columns)
            row.append(value);
        source.rows.append(row);
    }
    QString longText;
    // Each step adds five UTF-16 units: three characters plus one character beyond the BMP, which
    // takes a surrogate pair. The loop therefore stops after 8,000 steps at exactly 40,000 units.
    while (longText.size() < 40000)
        longText += u"长文本𠀀"_s;
    // Only row 0's last cell, the 长文本 column, gets the long text; the other rows keep that
    // column's empty value.
    source.rows[0].last() = longText;
    return source;
}

// Writes every format from the same source into DIR under fixed names, creating DIR and its
// parents first, and returns 0.
int files(const QString &dir)
{
    QDir().mkpath(dir);
    const TTableOutputSource source = awkwardList();
    TRtfGridExporter().Write(source, dir + u"/list.doc"_s);
    TXlsxGridExporter xlsx;
    xlsx.Write(source, dir + u"/list.xlsx"_s);
    // The notes the XLSX exporter holds after its write are printed one per line.
    for (const QString &note : std::as_const(xlsx.Notes))
        std::printf("xlsx: %s\n", qPrintable(note));
    THtmlGridExporter().Write(source, dir + u"/list.html"_s);
    TPdfGridExporter().Write(source, dir + u"/list.pdf"_s);
    // The same list is printed to PDF once in each orientation. The orientation is set before
    // ConfigurePrinter is called, and the page count Print returns is what is printed.
    for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(dir + (orientation == QPageLayout::Portrait ? u"/print-portrait.pdf"_s
                                                                          : u"/print-landscape.pdf"_s));
        TGridPrinter printer;
        printer.Orientation = orientation;
        printer.ConfigurePrinter(&pdf);
        std::printf("print %s: %d pages\n", orientation == QPageLayout::Portrait ? "portrait" : "landscape",
                    printer.Print(&pdf, source));
    }
    return 0;
}

// Builds ROWS rows of six columns and times the preview's page making. The ISBN's middle part,
// 10000 + r % 90000, stays five digits: row 95,000 gives 15000.
int preview(int rows, int limit)
{
    TTableOutputSource source;
    source.columns = {{u"书刊名称"_s, false, 200}, {u"著者"_s, false, 80},  {u"索书号"_s, false, 80},
                      {u"ISBN"_s, false, 80},      {u"书刊定价"_s, false, 50, false, true},
                      {u"登记日期"_s, false, 60, true}};
    for (int r = 0; r < rows; ++r)
        source.rows.append({u"计算机程序设计艺术第%1卷"_s.arg(r), u"高德纳"_s, u"TP311.1/K%1"_s.arg(r),
                            u"978-7-111-%1-6"_s.arg(10000 + r % 90000), u"98.00"_s, u"2024-05-01"_s});
    QPrinter printer(QPrinter::HighResolution);
    TGridPrinter grid;
    grid.ConfigurePrinter(&printer);
    QPrintPreviewWidget widget(&printer);
    // While the printer is previewing, only LIMIT pages are made; otherwise 0 is passed, which the
    // usage says means all pages.
    QObject::connect(&widget, &QPrintPreviewWidget::paintRequested, &widget, [&](QPrinter *p) {
        grid.Print(p, source, TGridPrinter::IsPreviewing(p) ? limit : 0);
    });
    QElapsedTimer timer;
    // The timer covers only updatePreview, which runs the paint request connected above.
    timer.start();
    widget.updatePreview();
    std::printf("%d rows: %d preview pages in %.1f s\n", rows, widget.pageCount(), timer.elapsed() / 1000.0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Both commands need at least one argument after their name; anything else prints the usage
    // and returns 2.
    if (args.size() >= 3 && args[1] == u"files")
        return files(args[2]);
    if (args.size() >= 3 && args[1] == u"preview")
        return preview(args[2].toInt(), args.value(3, u"200"_s).toInt());
    std::fprintf(stderr, "usage: output_trial files DIR | preview ROWS [LIMIT]\n");
    return 2;
}
