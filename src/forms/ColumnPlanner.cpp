#include "ColumnPlanner.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using TKind = TGridOutputSource::TKind;

constexpr int RowStep = 64;

// The width of the widest piece of a line that a line break may not split:
// a word of Latin text, a character of Chinese with the punctuation that
// clings to it. Pieces are measured only where they could be the widest.
double widestWord(const QString &line, const QFontMetricsF &metrics, double atLeast, double cap)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, line);
    double widest = atLeast;
    qsizetype start = 0;
    while (start < line.size()) {
        qsizetype end = finder.toNextBoundary();
        if (end < 0)
            end = line.size();
        const QString word = line.mid(start, end - start).trimmed();
        // One character is never wider than the column's least of a few.
        if (word.size() > 1 && widest < cap)
            widest = std::max(widest, std::min(cap, metrics.horizontalAdvance(word)));
        start = end;
    }
    return widest;
}

} // namespace

QStringList TColumnPlanner::PaperFamilies(const QString &family)
{
    // Noto Sans CJK, which the system picks for Chinese where the named
    // font is missing, gives PDFs a wrong text layer (its radicals share
    // glyphs with the ideographs, so 人 is written as the radical ⼈):
    // WenQuanYi Zen Hei comes next, then the Hanazono fonts for the rare
    // characters of names (beyond the BMP).
    return {family, u"WenQuanYi Zen Hei"_s, u"HanaMinA"_s, u"HanaMinB"_s};
}

QFont TColumnPlanner::PaperFont(const QString &family, double pointSize, bool bold)
{
    QFont font(family);
    font.setFamilies(PaperFamilies(family));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QString TColumnPlanner::BandNote(const TColumnPlan &plan, int band)
{
    if (plan.bands.size() < 2)
        return {};
    return u"（列数较多，分 %1 部分打印，此为第 %2 部分：第 %3–%4 列）"_s
        .arg(plan.bands.size())
        .arg(band + 1)
        .arg(plan.bands[band].first() + 1)
        .arg(plan.bands[band].last() + 1);
}

double TColumnPlanner::Pad(const QFont &font, QPaintDevice *device)
{
    return QFontMetricsF(font, device).height() * 0.25;
}

bool TColumnPlanner::KeepsWhole(const QString &text, TKind kind)
{
    if (kind != TKind::Text)
        return true;
    const QString value = text.trimmed();
    if (value.size() > LongestCode)
        return false;
    static const QRegularExpression dateTime(
        u"^\\d{4}-\\d{1,2}-\\d{1,2}[ T]\\d{1,2}:\\d{2}(:\\d{2}(\\.\\d+)?)?$"_s);
    if (dateTime.match(value).hasMatch())
        return true;
    // Barcodes, ISBNs, card and call numbers, times, sums: printable ASCII
    // (and money signs) without a space.
    return std::all_of(value.cbegin(), value.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u > 0x20 && u < 0x7f) || u == u'¥' || u == u'€' || u == u'£' || u == u'￥';
    });
}

TColumnPlanner::TNeeds TColumnPlanner::measure(QPaintDevice *device, const TGridOutputSource &source) const
{
    const QFontMetricsF metrics(PaperFont(m_fontName, m_fontSize), device);
    const QFontMetricsF bold(PaperFont(m_fontName, m_fontSize, true), device);
    const double pad = Pad(PaperFont(m_fontName, m_fontSize), device);
    const double em = metrics.horizontalAdvance(u"国"_s);
    const double cap = LongestWordEm * em;
    const int columns = source.ColumnCount();
    const int rows = source.RowCount();
    QList<TKind> kinds;
    for (int c = 0; c < columns; ++c)
        kinds.append(source.Kind(c));
    QList<double> widest(columns, 0.0), unit(columns, 0.0);
    for (int r = 0; r < rows; ++r) {
        if (RowMeasured && r % RowStep == 0)
            RowMeasured(r, rows);
        for (int c = 0; c < columns; ++c) {
            const QString text = source.Cell(r, c);
            if (text.isEmpty())
                continue;
            const bool whole = KeepsWhole(text, kinds[c]);
            for (const QString &line : text.split(u'\n')) {
                const double w = metrics.horizontalAdvance(line) * (whole ? WholeSlack : 1.0);
                widest[c] = std::max(widest[c], w);
                if (whole)
                    unit[c] = std::max(unit[c], w);
                else if (w > unit[c] && unit[c] < cap)
                    unit[c] = widestWord(line, metrics, unit[c], cap);
            }
        }
    }
    TNeeds needs;
    // Measured once at the base size and scaled: a little room for the
    // rounding of smaller sizes.
    const auto room = [pad](double text) { return (text + 2 * pad) * 1.03 + 2; };
    for (int c = 0; c < columns; ++c) {
        const QString caption = source.Caption(c);
        const double whole = room(std::max(widest[c], bold.horizontalAdvance(caption)));
        const double captionWord = widestWord(caption, bold, 0, cap);
        needs.whole.append(whole);
        // Even an empty column keeps room for a few characters of its title.
        needs.least.append(std::max({room(std::max(unit[c], captionWord)),
                                     std::min(whole, 4 * em + 2 * pad)}));
    }
    return needs;
}

TColumnPlan TColumnPlanner::fit(const TNeeds &needs, double pageWidth, const TGridOutputSource &source) const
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
    plan.fontSize = m_fontSize;
    while (plan.fontSize > MinFontSize && sum(least, all) * plan.fontSize / m_fontSize > pageWidth)
        plan.fontSize = std::max(MinFontSize, plan.fontSize - 0.5);
    const double scale = plan.fontSize / m_fontSize;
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

TColumnPlan TColumnPlanner::Plan(QPaintDevice *device, double pageWidth, const TGridOutputSource &source) const
{
    TColumnPlan plan = fit(measure(device, source), pageWidth, source);
    plan.pad = Pad(PaperFont(m_fontName, plan.fontSize), device);
    return plan;
}
