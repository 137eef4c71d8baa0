#include "GridPrinter.h"

#include "DataGrid.h"
#include "DataGridSource.h"
#include "GridOutputSource.h"
#include "ModalSeam.h"

#include "data/SilentAbort.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The smallest grid font a page is shrunk to before its columns are split.
constexpr double MinFontSize = 7;

// Fonts on paper. Noto Sans CJK, which the system picks for Chinese where
// the named font is missing, gives PDFs a wrong text layer (its radicals
// share glyphs with the ideographs, so 人 is written as the radical ⼈, and
// digits after a Latin letter are lost): WenQuanYi Zen Hei comes next, then
// the Hanazono fonts for the rare characters of names (beyond the BMP).
QStringList paperFamilies(const QString &family)
{
    return {family, u"WenQuanYi Zen Hei"_s, u"HanaMinA"_s, u"HanaMinB"_s};
}

QFont paperFont(const QString &family, double pointSize, bool bold = false)
{
    QFont font(family);
    font.setFamilies(paperFamilies(family));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

// A rich-text block in the paper fonts, each run keeping its own first.
void setPaperHtml(QTextDocument &doc, const QString &html, const QFont &font)
{
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    doc.setHtml(html);
    QList<std::tuple<int, int, QString>> runs;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QStringList families = fragment.charFormat().fontFamilies().toStringList();
            runs.append({fragment.position(), fragment.length(),
                         families.isEmpty() ? font.family() : families.constFirst()});
        }
    QTextCursor cursor(&doc);
    for (const auto &[position, length, family] : runs) {
        cursor.setPosition(position);
        cursor.setPosition(position + length, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setFontFamilies(paperFamilies(family));
        cursor.mergeCharFormat(format);
    }
}

bool wraps(const TGridOutputSource &source, int column)
{
    return source.Kind(column) == TGridOutputSource::TKind::Text;
}

// A text laid out in `width`: text columns wrap at word boundaries, or
// anywhere where a word is wider than the column (Chinese has no spaces);
// numbers and dates stay on one line.
struct TCellLines {
    QList<int> starts;      // where each line begins in the text
    QList<double> heights;  // each line's height
    double total() const { return height(0, int(heights.size())); }
    double height(int from, int to) const
    {
        double h = 0;
        for (int i = from; i < to; ++i)
            h += heights[i];
        return h;
    }
};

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
    if (out.starts.isEmpty()) {
        out.starts.append(0);
        out.heights.append(QFontMetricsF(font, device).height());
    }
    return out;
}

} // namespace

// What each column needs at the printer's base size: at least (numbers and
// dates whole, text four characters wide) and to show on one line.
struct TGridPrinter::TColumnNeeds {
    QList<double> least;
    QList<double> whole;
};

TGridPrinter::TColumnNeeds TGridPrinter::MeasureColumns(QPaintDevice *device,
                                                        const TGridOutputSource &source) const
{
    const QFont base = paperFont(FontName, FontSize);
    const QFontMetricsF metrics(base, device);
    const QFontMetricsF bold(paperFont(FontName, FontSize, true), device);
    const double pad = metrics.height() * 0.25;
    const double em = metrics.horizontalAdvance(u"国"_s);
    const int columns = source.ColumnCount();
    const int rows = source.RowCount();
    QList<double> widest(columns, 0.0);
    for (int r = 0; r < rows; ++r) {
        if (r % ProgressStep == 0)
            reportProgress(r, 2 * rows);
        for (int c = 0; c < columns; ++c)
            for (const QString &line : source.Cell(r, c).split(u'\n'))
                widest[c] = std::max(widest[c], metrics.horizontalAdvance(line));
    }
    TColumnNeeds needs;
    for (int c = 0; c < columns; ++c) {
        const double caption = bold.horizontalAdvance(source.Caption(c));
        // Measured once at the base size and scaled: a little room for the
        // rounding of smaller sizes.
        const double whole = (std::max(widest[c], caption) + 2 * pad) * 1.03 + 2;
        needs.whole.append(whole);
        needs.least.append(wraps(source, c) ? std::min(whole, 4 * em + 2 * pad)
                                            : (widest[c] + 2 * pad) * 1.03 + 2);
    }
    return needs;
}

TGridPrinter::TColumnPlan TGridPrinter::FitColumns(const TColumnNeeds &needs, double pageWidth,
                                                   const TGridOutputSource &source) const
{
    const QList<double> &least = needs.least, &whole = needs.whole;
    const int columns = int(least.size());
    const auto sum = [](const QList<double> &widths, const QList<int> &which) {
        double total = 0;
        for (int c : which)
            total += widths[c];
        return total;
    };
    QList<int> all;
    for (int c = 0; c < columns; ++c)
        all.append(c);

    TColumnPlan plan;
    plan.fontSize = FontSize;
    while (plan.fontSize > MinFontSize && sum(least, all) * plan.fontSize / FontSize > pageWidth)
        plan.fontSize = std::max(MinFontSize, plan.fontSize - 0.5);
    const double scale = plan.fontSize / FontSize;
    // Columns that still do not fit go on pages of their own, left to right.
    plan.bands.append(QList<int>());
    double used = 0;
    for (int c = 0; c < columns; ++c) {
        if (!plan.bands.last().isEmpty() && used + least[c] * scale > pageWidth) {
            plan.bands.append(QList<int>());
            used = 0;
        }
        plan.bands.last().append(c);
        used += least[c] * scale;
    }
    // Within a band the text columns take the width that puts their longest
    // values on as few lines as the page allows, all about as many (so no
    // one narrow column makes every row tall); what is left after one line
    // each is shared by every column by its width on screen.
    plan.widths.resize(columns);
    for (const QList<int> &band : plan.bands) {
        const auto widthsFor = [&](double lines) {
            for (int c : band)
                plan.widths[c] = std::max(least[c], whole[c] / lines) * scale;
            return sum(plan.widths, band);
        };
        double few = 1, many = 1;
        while (widthsFor(many) > pageWidth && many < 1e6)
            many *= 2;
        for (int step = 0; step < 40 && many - few > 0.01; ++step) {
            const double mid = (few + many) / 2;
            (widthsFor(mid) > pageWidth ? few : many) = mid;
        }
        widthsFor(many);
        const double spare = pageWidth - sum(plan.widths, band);
        double screen = 0;
        for (int c : band)
            screen += std::max(source.ColumnWidth(c), 1);
        for (int c : band)
            plan.widths[c] += std::max(spare, 0.0) * std::max(source.ColumnWidth(c), 1) / screen;
    }
    return plan;
}

TGridPrinter::TColumnPlan TGridPrinter::PlanColumns(QPaintDevice *device, double pageWidth,
                                                    const TGridOutputSource &source) const
{
    return FitColumns(MeasureColumns(device, source), pageWidth, source);
}

void TGridPrinter::reportProgress(int done, int total) const
{
    if (Progress && !Progress(done, total))
        throw TSilentAbort();
}

// Lays out pages one after another and hands each over when it is full.
class TGridPrinter::TPager
{
public:
    TPager(const TGridPrinter &printer, QPaintDevice *device, const QRectF &page,
           const TGridOutputSource &source, std::function<void(const TPrintPage &)> emitPage,
           TColumnPlan plan, const QString &turnedNote = {})
        : m_printer(printer), m_device(device), m_page(page), m_source(source),
          m_emit(std::move(emitPage)), m_turnedNote(turnedNote),
          m_plan(std::move(plan)),
          m_font(paperFont(printer.FontName, m_plan.fontSize)),
          m_bold(paperFont(printer.FontName, m_plan.fontSize, true))
    {
        const QFontMetricsF metrics(m_font, device);
        m_pad = metrics.height() * 0.25;
        m_footerHeight = metrics.height() * 2;
        m_bottom = m_page.bottom() - m_footerHeight;
    }

    void run()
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

private:
    double width(int c) const { return m_plan.widths[c]; }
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
        if (m_y + h > m_bottom && m_y > m_page.top())
            newPage(false);
        m_current.items.append({TPrintItem::Html, QRectF(m_page.left(), m_y, m_page.width(), h), html});
        m_y += h + m_pad;
    }

    // Tells the reader of the paper why it is turned or in parts.
    void placeNote(int band)
    {
        QString note = m_turnedNote;
        if (m_plan.bands.size() > 1)
            note += u"（列数较多，分 %1 部分打印，此为第 %2 部分：第 %3–%4 列）"_s
                        .arg(m_plan.bands.size())
                        .arg(band + 1)
                        .arg(m_band.first() + 1)
                        .arg(m_band.last() + 1);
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
            TCellLines lines;
            int next = 0;  // the first line not yet placed
        };
        QList<Cell> cells;
        double h = 0;
        for (int c : m_band) {
            const QString text = m_source.Cell(r, c);
            TCellLines lines = cellLines(text, m_font, m_device, width(c) - 2 * m_pad, wraps(m_source, c));
            h = std::max(h, lines.total());
            cells.append({c, text, std::move(lines)});
        }
        h += 2 * m_pad;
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
                while (end < count && ((end == cell.next && m_y <= m_titlesBottom)
                                       || cell.lines.height(cell.next, end + 1) <= room))
                    ++end;
                used = std::max(used, cell.lines.height(cell.next, end));
                const int from = cell.next < count ? cell.lines.starts[cell.next] : int(cell.text.size());
                const int to = end < count ? cell.lines.starts[end] : int(cell.text.size());
                parts.append({cell.text.mid(from, to - from), end});
                more = more || end < count;
            }
            if (used == 0 && more) {  // not one line fits below what is here
                newPage(true);
                continue;
            }
            const double rowH = used + 2 * m_pad;
            for (int i = 0; i < cells.size(); ++i) {
                const int c = cells[i].column;
                m_current.items.append({TPrintItem::Cell, QRectF(left(c), m_y, width(c), rowH), parts[i].first,
                                        m_source.IsNumeric(c) ? Qt::AlignRight : Qt::AlignLeft,
                                        wraps(m_source, c)});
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
    QString m_turnedNote;
    TColumnPlan m_plan;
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
    return out.replace(u"&[Page]"_s, QString::number(page));
}

QList<TGridPrinter::TPrintPage> TGridPrinter::Layout(QPaintDevice *device, const QRectF &page,
                                                     const TGridOutputSource &source) const
{
    QList<TPrintPage> pages;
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

int TGridPrinter::Print(QPrinter *printer, const TGridOutputSource &source) const
{
    const auto paintSize = [&] { return QSizeF(printer->pageLayout().paintRectPixels(printer->resolution()).size()); };
    const auto pageWidth = [&] { return paintSize().width(); };
    const TColumnNeeds needs = MeasureColumns(printer, source);
    TColumnPlan plan = FitColumns(needs, pageWidth(), source);
    // Columns that do not fit across a portrait page are turned to
    // landscape, where that shrinks or splits them less.
    QString turned;
    if (printer->pageLayout().orientation() == QPageLayout::Portrait
        && (plan.bands.size() > 1 || plan.fontSize < FontSize)) {
        printer->setPageOrientation(QPageLayout::Landscape);
        TColumnPlan landscape = FitColumns(needs, pageWidth(), source);
        if (landscape.bands.size() < plan.bands.size()
            || (landscape.bands.size() == plan.bands.size() && landscape.fontSize > plan.fontSize)) {
            plan = std::move(landscape);
            turned = u"（列数较多，已改为横向打印）"_s;
        } else {
            printer->setPageOrientation(QPageLayout::Portrait);
        }
    }
    QPainter painter;
    if (!painter.begin(printer))
        return 0;
    const QRectF page(QPointF(0, 0), paintSize());
    int count = 0;
    TPager(*this, printer, page, source, [&](const TPrintPage &p) {
        if (count++ > 0)
            printer->newPage();
        for (const TPrintItem &item : p.items)
            paintItem(painter, item, p.font, p.pad);
    }, std::move(plan), turned).run();
    painter.end();
    reportProgress(2 * source.RowCount(), 2 * source.RowCount());
    return count;
}

int TGridPrinter::Print(QPrinter *printer) const
{
    if (!DBGridEh)
        return 0;
    const TDataGridSource source(DBGridEh, DBGridEh->HasRowSelection());
    return Print(printer, source);
}

void TGridPrinter::Preview()
{
    if (!DBGridEh)
        return;
    QPrinter printer(QPrinter::HighResolution);
    ConfigurePrinter(&printer);
    QPrintPreviewDialog preview(&printer, DBGridEh->window());
    preview.setObjectName(u"PrintPreview"_s);
    preview.setWindowTitle(u"打印预览"_s);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [this](QPrinter *p) { Print(p); });
    ExecModal(preview);
}

TGridPrinter &PubPrintGrid()
{
    static TGridPrinter printer;
    return printer;
}
