/*
 * Lays out a data grid's rows on pages and paints them to a printer or a print preview. Print
 * first plans the columns with TColumnPlanner: widths, font size and the bands of columns that fit
 * the page width. TPager then walks the source band by band and row by row, building each page as
 * a list of TPrintItem records and handing the page to a callback once it is full. Print's
 * callback paints the items, while Layout's collects them. Progress is reported on a scale of
 * twice the row count: planning covers the first half and layout the second. A false answer from
 * Progress throws TSilentAbort, which PrintWithProgress catches. Preview routes the preview
 * dialog's paint requests to PrintWithProgress, which caps the preview at PreviewPageLimit pages.
 */
#include "GridPrinter.h"

#include "DataGrid.h"
#include "DataGridSource.h"
#include "GridOutputSource.h"
#include "ModalSeam.h"

#include "data/SilentAbort.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTextDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

QFont paperFont(const QString &family, double pointSize, bool bold = false)
{
    // Forwards to the planner so that the pager and the painter use the same fonts the planner
    // measured widths with.
    return TColumnPlanner::PaperFont(family, pointSize, bold);
}

// A rich-text block in the paper fonts, each run keeping its own first.
void setPaperHtml(QTextDocument &doc, const QString &html, const QFont &font)
{
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    doc.setHtml(html);
    // All runs are collected before any format is merged, so the fragments being walked do not
    // change under the loop.
    QList<std::tuple<int, int, QString>> runs;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QStringList families = fragment.charFormat().fontFamilies().toStringList();
            // A run with no family of its own takes the default font's family. Each family is then
            // replaced by the paper family list that TColumnPlanner gives for it.
            runs.append({fragment.position(), fragment.length(),
                         families.isEmpty() ? font.family() : families.constFirst()});
        }
    QTextCursor cursor(&doc);
    for (const auto &[position, length, family] : runs) {
        cursor.setPosition(position);
        cursor.setPosition(position + length, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setFontFamilies(TColumnPlanner::PaperFamilies(family));
        cursor.mergeCharFormat(format);
    }
}

// A text laid out in `width`: text wraps at word boundaries, or anywhere
// where a word is wider than the column (Chinese has no spaces); codes,
// dates and numbers stay on one line.
struct TCellLines {
    QList<int> starts;      // where each line begins in the text
    QList<double> heights;  // each line's height
    double total() const { return height(0, int(heights.size())); }
    // Sums the heights of lines from..to-1; from equal to to gives 0. The pager uses this to
    // measure the slice of a cell's lines that fits on a page.
    double height(int from, int to) const
    {
        double h = 0;
        for (int i = from; i < to; ++i)
            h += heights[i];
        return h;
    }
};

// Shared by measuring (cellLines, TextFits) and painting, so the lines painted are the lines
// measured. Newlines become line separators so a multi-line cell stays one paragraph in the
// layout. Lines stack from y 0 at their own heights.
void setUpLayout(QTextLayout &layout, const QString &text, double width, bool wrap,
                 Qt::Alignment alignment)
{
    QString shown = text;
    shown.replace(u'\n', QChar::LineSeparator);
    layout.setText(shown);
    QTextOption option(alignment);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

TCellLines cellLines(const QString &text, const QFont &font, QPaintDevice *device, double width, bool wrap)
{
    QTextLayout layout(QString(), font, device);
    setUpLayout(layout, text, width, wrap, Qt::AlignLeft);
    TCellLines out;
    for (int i = 0; i < layout.lineCount(); ++i) {
        out.starts.append(layout.lineAt(i).textStart());
        out.heights.append(layout.lineAt(i).height());
    }
    // When the layout yields no line, one line of the font's height is added. This gives an empty
    // cell a row height and keeps starts[0] valid for the pager.
    if (out.starts.isEmpty()) {
        out.starts.append(0);
        out.heights.append(QFontMetricsF(font, device).height());
    }
    return out;
}

} // namespace

TGridPrinter::TColumnPlan TGridPrinter::PlanColumns(QPaintDevice *device, double pageWidth,
                                                    const TGridOutputSource &source) const
{
    TColumnPlanner planner(FontName, FontSize);
    // Each row the planner measures is reported against 2*rows, so planning fills the first half
    // of the progress.
    planner.RowMeasured = [this](int row, int rows) { reportProgress(row, 2 * rows); };
    return planner.Plan(device, pageWidth, source);
}

void TGridPrinter::reportProgress(int done, int total) const
{
    // Without a callback there is neither progress nor stopping. A false answer unwinds through
    // the pager and Print as TSilentAbort.
    if (Progress && !Progress(done, total))
        throw TSilentAbort();
}

// Lays out pages one after another and hands each over when it is full.
class TGridPrinter::TPager
{
public:
    // m_font and m_bold read m_plan.fontSize. This works only because m_plan is declared before
    // them among the fields, so reordering the fields would read a plan not yet built.
    TPager(const TGridPrinter &printer, QPaintDevice *device, const QRectF &page,
           const TGridOutputSource &source, std::function<void(const TPrintPage &)> emitPage,
           TColumnPlan plan, int pageLimit = 0)
        : m_printer(printer), m_device(device), m_page(page), m_source(source),
          m_emit(std::move(emitPage)), m_pageLimit(pageLimit),
          m_plan(std::move(plan)),
          m_font(paperFont(printer.FontName, m_plan.fontSize)),
          m_bold(paperFont(printer.FontName, m_plan.fontSize, true))
    {
        const QFontMetricsF metrics(m_font, device);
        // With a font line of 16 px, the pad is 4 px and the footer reserves 32 px. On a page
        // whose bottom is 1000, rows may then reach down to 968.
        m_pad = metrics.height() * 0.25;
        m_footerHeight = metrics.height() * 2;
        m_bottom = m_page.bottom() - m_footerHeight;
        for (int c = 0; c < source.ColumnCount(); ++c)
            m_kinds.append(source.Kind(c));
    }

    // TLimitReached ends layout quietly once the note page after the page limit has been emitted.
    // TSilentAbort and any other exception pass on to the caller.
    void run()
    {
        try {
            layOutAll();
        } catch (const TLimitReached &) {
        }
    }

private:
    struct TLimitReached {};

    // Each band repeats every row from the top of a new page, with its own note and titles.
    // BeforeGridText appears only before the first band and AfterGridText only after the last.
    void layOutAll()
    {
        startPage();
        placeHtml(m_printer.Substituted(m_printer.BeforeGridText));
        for (int b = 0; b < m_plan.bands.size(); ++b) {
            m_band = m_plan.bands[b];
            if (b > 0)
                newPage(false);
            placeNote(b);
            placeTitles();
            const int rows = m_source.RowCount();
            for (int r = 0; r < rows; ++r) {
                if (r % ProgressStep == 0)
                    m_printer.reportProgress(rows + (b * rows + r) / int(m_plan.bands.size()), 2 * rows);
                placeRow(r);
            }
        }
        placeHtml(m_printer.Substituted(m_printer.AfterGridText));
        finishPage();
    }

    double width(int c) const { return m_plan.widths[c]; }
    // Sums the widths of the band's columns that come before c. For band {3, 5, 7} with widths
    // 100, 80 and 60, left(7) is page left plus 180.
    double left(int c) const
    {
        double x = m_page.left();
        for (int other : m_band) {
            if (other == c)
                break;
            x += width(other);
        }
        return x;
    }

    // Page numbers start at 1. The font and pad are stored on the page so that paintItem and
    // TextFits lay out text with what the pager used.
    void startPage()
    {
        m_current = TPrintPage();
        m_current.number = ++m_pageNumber;
        m_current.font = m_font;
        m_current.pad = m_pad;
        m_y = m_page.top();
    }

    void finishPage()
    {
        // The rule sits one pad below m_bottom, with the footer text one pad below the rule. Empty
        // footer texts are skipped, and the &[Page] placeholder takes this page's number. Every
        // page, the last included, is emitted here.
        const double lineY = m_page.bottom() - m_footerHeight + m_pad;
        m_current.items.append({TPrintItem::Line, QRectF(m_page.left(), lineY, m_page.width(), 0), {}});
        const QRectF footer(m_page.left(), lineY + m_pad, m_page.width(), QFontMetricsF(m_font, m_device).height() * 1.2);
        const QList<QPair<QString, Qt::Alignment>> parts{
            {m_printer.PageFooterLeft, Qt::AlignLeft},
            {m_printer.PageFooterCenter, Qt::AlignHCenter},
            {m_printer.PageFooterRight, Qt::AlignRight}};
        for (const auto &[pattern, align] : parts) {
            const QString text = m_printer.PageFooterText(pattern, m_current.number);
            if (!text.isEmpty())
                m_current.items.append({TPrintItem::Footer, footer, text, align});
        }
        m_emit(m_current);
    }

    void newPage(bool repeatTitles)
    {
        finishPage();
        startPage();
        // The limit is checked after the next page has started. With a limit of 3, pages 1–3 hold
        // content, page 4 holds only this note, and then layout stops.
        if (m_pageLimit > 0 && m_current.number > m_pageLimit) {
            // One more page says where the pages end and why.
            const QString note = u"打印预览只显示前 %1 页。打印时仍打印全部记录；"
                                 "要查看全部内容，请导出为 PDF 文件。"_s.arg(m_pageLimit);
            const double h = QFontMetricsF(m_font, m_device).height() * 2;
            m_current.items.append({TPrintItem::Note, QRectF(m_page.left(), m_y, m_page.width(), h), note});
            finishPage();
            throw TLimitReached();
        }
        // Rows that move on to a new page repeat the titles. Bands place their own note and
        // titles, so they pass false.
        if (repeatTitles)
            placeTitles();
    }

    void placeHtml(const QString &html)
    {
        if (html.trimmed().isEmpty())
            return;
        QTextDocument doc;
        doc.documentLayout()->setPaintDevice(m_device);
        setPaperHtml(doc, html, m_font);
        doc.setTextWidth(m_page.width());
        const double h = doc.size().height();
        // A new page is started only when the block does not fit and the page already holds
        // something. A block taller than a page is therefore placed on a fresh page instead of
        // looping.
        if (m_y + h > m_bottom && m_y > m_page.top())
            newPage(false);
        m_current.items.append({TPrintItem::Html, QRectF(m_page.left(), m_y, m_page.width(), h), html});
        m_y += h + m_pad;
    }

    // Tells the reader of the paper that it is in parts.
    void placeNote(int band)
    {
        const QString note = TColumnPlanner::BandNote(m_plan, band);
        // An empty note takes no room.
        if (note.isEmpty())
            return;
        const double h = QFontMetricsF(m_font, m_device).height() + m_pad;
        m_current.items.append({TPrintItem::Note, QRectF(m_page.left(), m_y, m_page.width(), h), note});
        m_y += h;
    }

    void placeTitles()
    {
        double h = 0;
        for (int c : m_band) {
            // The title row is as tall as the tallest caption wrapped in bold, plus the pads.
            // m_titlesBottom tells placeRow whether a page holds any row yet.
            h = std::max(h, cellLines(m_source.Caption(c), m_bold, m_device, width(c) - 2 * m_pad, true).total());
        }
        h += 2 * m_pad;
        for (int c : m_band)
            m_current.items.append({TPrintItem::Title, QRectF(left(c), m_y, width(c), h),
                                    m_source.Caption(c), Qt::AlignHCenter});
        m_y += h;
        m_titlesBottom = m_y;
    }

    void placeRow(int r)
    {
        struct Cell {
            int column;
            QString text;
            bool wrap;
            TCellLines lines;
            int next = 0;  // the first line not yet placed
        };
        QList<Cell> cells;
        double h = 0;
        for (int c : m_band) {
            const QString text = m_source.Cell(r, c);
            // Text the planner keeps whole for its column kind is laid out without wrapping.
            const bool wrap = !TColumnPlanner::KeepsWhole(text, m_kinds[c]);
            TCellLines lines = cellLines(text, m_font, m_device, width(c) - 2 * m_pad, wrap);
            h = std::max(h, lines.total());
            cells.append({c, text, wrap, std::move(lines)});
        }
        h += 2 * m_pad;
        // The row moves to a new page only when it does not fit, a row is already below the
        // titles, and the whole row would fit on a fresh page. Otherwise it starts here and is
        // split.
        if (m_y + h > m_bottom && m_y > m_titlesBottom && h <= m_bottom - m_titlesBottom)
            newPage(true);
        // A row taller than a page goes on over the next pages, its lines
        // whole, never over the footer.
        for (;;) {
            const double room = m_bottom - m_y - 2 * m_pad;
            double used = 0;
            bool more = false;
            QList<QPair<QString, int>> parts;  // text and the line after it
            for (Cell &cell : cells) {
                const int count = int(cell.lines.starts.size());
                int end = cell.next;
                // When no row is above it on the page, a cell always takes at least its next line,
                // even one taller than the room. This way each pass makes progress and the loop
                // ends.
                while (end < count && ((end == cell.next && m_y <= m_titlesBottom)
                                       || cell.lines.height(cell.next, end + 1) <= room))
                    ++end;
                used = std::max(used, cell.lines.height(cell.next, end));
                // These are character offsets into the cell text. For example, with starts {0, 10,
                // 22}, next 1 and end 3, the part runs from 10 to the end of the text.
                const int from = cell.next < count ? cell.lines.starts[cell.next] : int(cell.text.size());
                const int to = end < count ? cell.lines.starts[end] : int(cell.text.size());
                parts.append({cell.text.mid(from, to - from), end});
                more = more || end < count;
            }
            // After the new page, m_y equals m_titlesBottom, so the next pass places at least one
            // line of each unfinished cell.
            if (used == 0 && more) {  // not one line fits below what is here
                newPage(true);
                continue;
            }
            const double rowH = used + 2 * m_pad;
            for (int i = 0; i < cells.size(); ++i) {
                const int c = cells[i].column;
                m_current.items.append({TPrintItem::Cell, QRectF(left(c), m_y, width(c), rowH), parts[i].first,
                                        m_source.IsNumeric(c) ? Qt::AlignRight : Qt::AlignLeft,
                                        cells[i].wrap});
                // Each cell resumes at the first line it has not yet placed.
                cells[i].next = parts[i].second;
            }
            m_y += rowH;
            if (!more)
                break;
            newPage(true);
        }
    }

    const TGridPrinter &m_printer;
    QPaintDevice *m_device;
    QRectF m_page;
    const TGridOutputSource &m_source;
    std::function<void(const TPrintPage &)> m_emit;
    int m_pageLimit;
    TColumnPlan m_plan;
    QList<TGridOutputSource::TKind> m_kinds;
    QList<int> m_band;
    QFont m_font;
    QFont m_bold;
    double m_pad = 0;
    double m_footerHeight = 0;
    double m_bottom = 0;
    double m_y = 0;
    double m_titlesBottom = 0;
    int m_pageNumber = 0;
    TPrintPage m_current;
};

namespace {

// Draws one item as the pager laid it out. Titles and cells get a 0-width pen, which is one device
// pixel, and titles are filled light gray. Their text is laid out inside the pads and centered
// vertically. Notes and footers are drawn as single text runs, centered vertically in their
// rectangles.
void paintItem(QPainter &p, const TGridPrinter::TPrintItem &item, const QFont &font, double pad)
{
    using Item = TGridPrinter::TPrintItem;
    switch (item.kind) {
    case Item::Html: {
        QTextDocument doc;
        doc.documentLayout()->setPaintDevice(p.device());
        setPaperHtml(doc, item.text, font);
        doc.setTextWidth(item.rect.width());
        p.save();
        p.translate(item.rect.topLeft());
        doc.drawContents(&p);
        p.restore();
        break;
    }
    case Item::Title:
    case Item::Cell: {
        p.save();
        if (item.kind == Item::Title)
            p.fillRect(item.rect, QColor(0xe8, 0xe8, 0xe8));
        p.setPen(QPen(Qt::gray, 0));
        p.drawRect(item.rect);
        QFont f = font;
        f.setBold(item.kind == Item::Title);
        p.setPen(Qt::black);
        // Laid out as the pager measured it, so every line it counted shows.
        QTextLayout layout(QString(), f, p.device());
        const QRectF inner = item.rect.adjusted(pad, pad, -pad, -pad);
        setUpLayout(layout, item.text, inner.width(), item.wrap, item.alignment);
        const double h = layout.boundingRect().height();
        layout.draw(&p, QPointF(inner.left(), inner.top() + std::max(0.0, (inner.height() - h) / 2)));
        p.restore();
        break;
    }
    case Item::Note:
    case Item::Footer:
        p.setFont(font);
        p.drawText(item.rect, int(item.alignment | Qt::AlignVCenter), item.text);
        break;
    case Item::Line:
        p.setPen(QPen(Qt::black, 0));
        p.drawLine(item.rect.topLeft(), item.rect.topRight());
        break;
    }
}

} // namespace

// Html items are turned into plain text and other kinds are returned as stored, in page order.
QStringList TGridPrinter::TPrintPage::texts(TPrintItem::Kind kind) const
{
    QStringList out;
    for (const TPrintItem &item : items) {
        if (item.kind != kind)
            continue;
        if (kind == TPrintItem::Html) {
            QTextDocument doc;
            doc.setHtml(item.text);
            out.append(doc.toPlainText());
        } else {
            out.append(item.text);
        }
    }
    return out;
}

TGridPrinter::TGridPrinter() : FontName(u"宋体"_s)
{
    // %[…] keys are replaced by Substituted, and &[Page] in the footers by PageFooterText.
    BeforeGridText =
        u"<p align=\"center\" style=\"font-family:'黑体'; font-size:20pt;\">%[Title]</p>"
        "<p style=\"font-family:'宋体'; font-size:9pt;\">%[TopInfoText]</p>"_s;
    AfterGridText = u"<div style=\"font-family:'宋体'; font-size:9pt;\"><p>&nbsp;</p>"
                    "<p>打印日期：%[PrintDate]</p><p>记录总数：%[RecCount]</p></div>"_s;
    PageFooterCenter = u"第&[Page]页"_s;
    PageFooterRight = u"- Orvella图书馆管理系统 -"_s;
}

QString TGridPrinter::Substituted(const QString &text) const
{
    QString out = text;
    for (auto it = Substitutions.cbegin(); it != Substitutions.cend(); ++it)
        out.replace(it.key(), it.value().toHtmlEscaped());
    return out;
}

QString TGridPrinter::PageFooterText(const QString &pattern, int page) const
{
    QString out = pattern;
    // Only &[Page] is replaced: "第&[Page]页" for page 3 gives "第3页".
    return out.replace(u"&[Page]"_s, QString::number(page));
}

QList<TGridPrinter::TPrintPage> TGridPrinter::Layout(QPaintDevice *device, const QRectF &page,
                                                     const TGridOutputSource &source) const
{
    QList<TPrintPage> pages;
    // Uses the same pager as Print, but collects pages instead of painting them and applies no
    // page limit.
    TPager(*this, device, page, source, [&pages](const TPrintPage &p) { pages.append(p); },
           PlanColumns(device, page.width(), source))
        .run();
    return pages;
}

void TGridPrinter::ConfigurePrinter(QPrinter *printer) const
{
    printer->setPageOrientation(Orientation);
    printer->setPageMargins(QMarginsF(MarginSideMm, MarginTopMm, MarginSideMm, MarginBottomMm),
                            QPageLayout::Millimeter);
}

// Lays the item out again as paintItem would and checks its height and each line's width against
// the inner rectangle.
bool TGridPrinter::TextFits(const TPrintItem &item, const TPrintPage &page, QPaintDevice *device)
{
    QFont font = page.font;
    font.setBold(item.kind == TPrintItem::Title);
    QTextLayout layout(QString(), font, device);
    const QRectF inner = item.rect.adjusted(page.pad, page.pad, -page.pad, -page.pad);
    setUpLayout(layout, item.text, inner.width(), item.wrap, item.alignment);
    // A fraction of a pixel is rounding, not a cut.
    bool fits = layout.boundingRect().height() <= inner.height() + 0.5;
    for (int i = 0; i < layout.lineCount(); ++i)
        fits = fits && layout.lineAt(i).naturalTextWidth() <= inner.width() + 0.5;
    return fits;
}

int TGridPrinter::Print(QPrinter *printer, const TGridOutputSource &source, int pageLimit) const
{
    // The paint rectangle in device pixels at the printer's resolution gives the page size. The
    // painter's origin is its top left.
    const QSizeF paintSize(printer->pageLayout().paintRectPixels(printer->resolution()).size());
    // The orientation is the user's: columns too many for it make the font
    // smaller and then go on pages of their own.
    TColumnPlan plan = PlanColumns(printer, paintSize.width(), source);
    m_beyondBmp.clear();
    QPainter painter;
    // When the painter cannot start, no page is printed and the result is 0.
    if (!painter.begin(printer))
        return 0;
    const QRectF page(QPointF(0, 0), paintSize);
    int count = 0;
    TPager(*this, printer, page, source, [&](const TPrintPage &p) {
        // The printer starts on a page, so a new page is requested only before the second and
        // later pages.
        if (count++ > 0)
            printer->newPage();
        for (const TPrintItem &item : p.items) {
            paintItem(painter, item, p.font, p.pad);
            // Each high surrogate followed by a low one is combined into its code point.
            // m_beyondBmp collects these across every item of this print, and it is cleared at the
            // start of each print.
            for (qsizetype i = 0; i + 1 < item.text.size(); ++i)
                if (item.text.at(i).isHighSurrogate() && item.text.at(i + 1).isLowSurrogate())
                    m_beyondBmp.insert(QChar::surrogateToUcs4(item.text.at(i), item.text.at(i + 1)));
        }
    }, std::move(plan), pageLimit).run();
    painter.end();
    // Moves the progress to full once painting ends; the return value counts the note page too.
    reportProgress(2 * source.RowCount(), 2 * source.RowCount());
    return count;
}

int TGridPrinter::Print(QPrinter *printer) const
{
    if (!DBGridEh)
        return 0;
    // Prints the grid's selected rows when it has a row selection, otherwise every row, with no
    // page limit.
    const TDataGridSource source(DBGridEh, DBGridEh->HasRowSelection());
    return Print(printer, source);
}

bool TGridPrinter::IsPreviewing(QPrinter *printer)
{
    // The preview records each page as a picture in place of the printer's
    // own engine.
    return printer->paintEngine() && printer->paintEngine()->type() == QPaintEngine::Picture;
}

void TGridPrinter::Preview()
{
    if (!DBGridEh)
        return;
    // The dialog emits paintRequested whenever it needs the pages again, so PrintWithProgress may
    // run several times on one preview.
    QPrinter printer(QPrinter::HighResolution);
    ConfigurePrinter(&printer);
    QPrintPreviewDialog preview(&printer, DBGridEh->window());
    preview.setObjectName(u"PrintPreview"_s);
    preview.setWindowTitle(u"打印预览"_s);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [this, &preview](QPrinter *p) { PrintWithProgress(p, &preview); });
    ExecModal(preview);
}

int TGridPrinter::PrintWithProgress(QPrinter *printer, QWidget *parent)
{
    if (!DBGridEh)
        return 0;
    // The preview keeps every page it shows in memory: it shows the first
    // PreviewPageLimit; the print itself has them all.
    const bool previewing = IsPreviewing(printer);
    QProgressDialog progress(previewing ? u"正在生成打印预览……"_s : u"正在打印……"_s, u"停止"_s, 0, 100,
                             parent);
    progress.setObjectName(u"PrintProgress"_s);
    progress.setWindowTitle(previewing ? u"打印预览"_s : u"打印"_s);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    // The guard is declared after the progress dialog, so it is destroyed first. The previous
    // callback is back before the dialog that the new one refers to is destroyed, on return and
    // after the catch alike.
    const auto restore = qScopeGuard([this, before = Progress] { Progress = before; });
    Progress = [&progress](int done, int total) {
        progress.setValue(total > 0 ? int(qint64(done) * 100 / total) : 100);
        return !progress.wasCanceled();
    };
    const TDataGridSource source(DBGridEh, DBGridEh->HasRowSelection());
    try {
        return Print(printer, source, previewing ? PreviewPageLimit : 0);
    } catch (const TSilentAbort &) {
        // Returning 0 after a stop leaves the pages painted so far in the preview.
        return 0;  // stopped: what was done so far stays in the preview
    }
}

TGridPrinter &PubPrintGrid()
{
    // Built on first call and shared by every caller for the rest of the run.
    static TGridPrinter printer;
    return printer;
}
