/*
 * Writes a grid to PDF through the grid printer, with a centred, HTML-escaped title header and
 * with no after-text or right footer. It then fills in the file's text layer for the characters
 * drawn beyond the BMP.
 */
#include "PdfGridExporter.h"

#include "GridPrinter.h"
#include "PdfTextLayer.h"

#include "data/DbError.h"
#include "data/SilentAbort.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>

using namespace Qt::StringLiterals;

QString TPdfGridExporter::Entry() const
{
    return u"PDF 文件=*.pdf"_s;
}

void TPdfGridExporter::Write(const TGridOutputSource &source, const QString &fileName) const
{
    // QPrinter says nothing when it cannot write: try the file first.
    {
        // Opening for writing creates or empties the file. It is closed again at the end of the
        // block, before QPrinter opens it.
        QFile probe(fileName);
        if (!probe.open(QIODevice::WriteOnly))
            throw TDbError(u"无法写入文件“%1”。"_s.arg(fileName), probe.errorString());
    }
    TGridPrinter printer;
    printer.BeforeGridText = source.Title().isEmpty()
                                 ? QString()
                                 : u"<p align=\"center\" style=\"font-family:'黑体'; font-size:16pt;\">"_s
                                       + source.Title().toHtmlEscaped() + u"</p>"_s;
    printer.AfterGridText.clear();
    printer.PageFooterRight.clear();
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(fileName);
    pdf.setDocName(source.Title().isEmpty() ? QFileInfo(fileName).completeBaseName() : source.Title());
    printer.ConfigurePrinter(&pdf);
    printer.Progress = Progress;
    int pages = 0;
    try {
        pages = printer.Print(&pdf, source);
    } catch (const TSilentAbort &) {
        QFile::remove(fileName);
        throw;
    }
    // If no page was printed, nothing usable was written.
    if (pages == 0)
        throw TDbError(u"无法写入文件“%1”。"_s.arg(fileName));
    // Runs only after the printer has finished the file, with the characters it reports as drawn
    // beyond the BMP.
    RepairPdfTextLayer(fileName, printer.DrawnBeyondBmp());
}
