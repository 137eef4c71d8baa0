#include "GridExport.h"

#include "ColumnPlanner.h"

#include "data/DbError.h"

#include <QBuffer>
#include <QDate>
#include <QTime>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QSaveFile>
#include <QStringEncoder>

#include <xlsxwriter.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Rows are written to the file as they are read, so a long list never sits
// in memory whole.
constexpr int FlushEvery = 512;

[[noreturn]] void cannotWrite(const QString &fileName, const QString &reason)
{
    throw TDbError(u"无法写入文件“%1”。"_s.arg(fileName), reason);
}

void openForWriting(QSaveFile &file)
{
    if (!file.open(QIODevice::WriteOnly))
        cannotWrite(file.fileName(), file.errorString());
}

void commit(QSaveFile &file)
{
    if (!file.commit())
        cannotWrite(file.fileName(), file.errorString());
}

void put(QIODevice &out, const QByteArray &bytes)
{
    if (out.write(bytes) != bytes.size())
        throw TDbError(u"写入文件失败。"_s, out.errorString());
}

// --- RTF ------------------------------------------------------------------------
//
// Word processors spend their time on a long table cell by cell, so the
// document says no more per cell than it must: a paragraph is opened once a
// row, and the text is in the document's code page (Writer reads it a third
// faster than Unicode escapes). Writer also slows down far more than in
// proportion once one table holds more than a few hundred rows, so a long
// list goes out as tables of RtfRowsPerTable rows, each opening with the
// header row (repeated on the pages it runs over), joined by a paragraph too
// small to see.

constexpr int RtfRowsPerTable = 100;

// The GBK code of every BMP character GBK holds exactly, 0 for the others.
const std::vector<quint16> &gbkCodes()
{
    static const std::vector<quint16> codes = [] {
        std::vector<quint16> out(0x10000, 0);
        QStringEncoder encoder("GBK");
        QStringDecoder decoder("GBK");
        if (!encoder.isValid() || !decoder.isValid())
            return out;
        for (char32_t u = 0x80; u < 0x10000; ++u) {
            if (u >= 0xD800 && u < 0xE000)
                continue;
            const QChar c{char16_t(u)};
            const QByteArray bytes = encoder.encode(QStringView(&c, 1));
            const QString back = decoder.decode(bytes);
            if (encoder.hasError() || decoder.hasError()) {
                encoder = QStringEncoder("GBK");
                decoder = QStringDecoder("GBK");
                continue;
            }
            if (bytes.size() == 2 && back == QString(c))
                out[u] = quint16(uchar(bytes[0]) << 8 | uchar(bytes[1]));
        }
        return out;
    }();
    return codes;
}

void appendHexByte(QByteArray &out, uchar b)
{
    static constexpr char digits[] = "0123456789abcdef";
    out += "\\'";
    out += digits[b >> 4];
    out += digits[b & 15];
}

// Text for an RTF document: ASCII as it is, a character GBK holds as its
// two bytes (as hex escapes where the second byte would read as \ { or }),
// any other as a Unicode escape with "?" for readers that know none.
QByteArray rtfText(const QString &text)
{
    const std::vector<quint16> &gbk = gbkCodes();
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u == u'\t') {
            out += "\\tab ";
        } else if (u == u'\n') {
            out += "\\line ";
        } else if (u == u'\r') {
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else if (const quint16 code = gbk[u]) {
            const uchar lead = uchar(code >> 8), trail = uchar(code & 0xff);
            if (trail == '\\' || trail == '{' || trail == '}') {
                appendHexByte(out, lead);
                appendHexByte(out, trail);
            } else {
                out += char(lead);
                out += char(trail);
            }
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

// The font's name as the font table wants it: in the document's code page.
QByteArray rtfFontName()
{
    const std::vector<quint16> &gbk = gbkCodes();
    QByteArray out;
    for (const QChar c : ExportFontName()) {
        const quint16 code = gbk[c.unicode()];
        if (code == 0)
            return "SimSun";
        appendHexByte(out, uchar(code >> 8));
        appendHexByte(out, uchar(code & 0xff));
    }
    return out;
}

// An A4 landscape page with margins of 2 cm, in twips: wide lists read
// best across the long side, and the columns are planned as a print plans
// them (codes, dates and numbers whole, the font smaller and the columns
// in parts where they do not fit).
constexpr int RtfPaperWidth = 16838, RtfPaperHeight = 11906, RtfMargin = 1134;
constexpr int RtfPageWidth = RtfPaperWidth - 2 * RtfMargin;

TColumnPlan rtfPlan(const TGridOutputSource &source)
{
    // Measured on a device of 1440 dots an inch: device pixels are twips.
    QImage twips(1, 1, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(1440 / 0.0254);
    twips.setDotsPerMeterX(dotsPerMeter);
    twips.setDotsPerMeterY(dotsPerMeter);
    TColumnPlanner planner(ExportFontName(), ExportFontSize);
    // Word and Writer draw 宋体's digits and Latin letters in fonts of
    // their own, up to a fifth wider than the ones measured here.
    planner.WholeSlack = 1.25;
    return planner.Plan(&twips, RtfPageWidth, source);
}

// The row definition of a band: the right edges of its columns in twips,
// each cell with single lines all round (Writer draws no row-wide
// borders). The header row is repeated on every page its table runs over.
QByteArray rtfRowDefinition(const TColumnPlan &plan, const QList<int> &band, bool header)
{
    const QByteArray gap = QByteArray::number(qRound(plan.pad));
    QByteArray out = "\\trowd\\trgaph" + gap + "\\trleft0" + (header ? "\\trhdr" : "");
    double x = 0;
    for (int c : band) {
        x += plan.widths[c];
        out += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
               "\\clbrdrr\\brdrs\\brdrw10\\cellx" + QByteArray::number(qRound(x));
    }
    return out + '\n';
}

// A row: one paragraph opened for all its cells, the alignment said where
// it changes. `row` -1 is the header.
QByteArray rtfRow(const TGridOutputSource &source, const QList<int> &band, const QByteArray &definition,
                  int row)
{
    QByteArray out = definition + "\\pard\\intbl";
    bool right = false;
    for (int i = 0; i < band.size(); ++i) {
        const int c = band[i];
        const bool numeric = row >= 0 && source.IsNumeric(c);
        if (numeric != right || i == 0)
            out += numeric ? "\\qr" : "\\ql";
        right = numeric;
        if (row < 0)
            out += " {\\b " + rtfText(source.Caption(c)) + "}";
        else
            out += ' ' + rtfText(source.Cell(row, c));
        out += "\\cell";
    }
    out += "\\row\n";
    return out;
}

void writeRtf(QIODevice &out, const TGridOutputSource &source)
{
    const TColumnPlan plan = rtfPlan(source);
    const QByteArray fontSize = QByteArray::number(qRound(plan.fontSize * 2));
    put(out, "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang2052\n{\\fonttbl{\\f0\\fnil\\fcharset134 "
                 + rtfFontName() + ";}}\n"
                 "\\paperw" + QByteArray::number(RtfPaperWidth) + "\\paperh" + QByteArray::number(RtfPaperHeight)
                 + "\\landscape\\margl" + QByteArray::number(RtfMargin) + "\\margr" + QByteArray::number(RtfMargin)
                 + "\\margt850\\margb850\n"
                 "\\uc1\\pard\\plain\\f0\\fs" + fontSize + "\n");
    if (!source.Title().isEmpty())
        put(out, "{\\pard\\qc\\b\\fs28 " + rtfText(source.Title()) + "\\par}\n");
    for (int b = 0; b < plan.bands.size(); ++b) {
        const QList<int> &band = plan.bands[b];
        QByteArray chunk;
        if (b > 0)
            chunk += "\\pard\\page\\par\n";
        if (const QString note = TColumnPlanner::BandNote(plan, b); !note.isEmpty())
            chunk += "{\\pard " + rtfText(note) + "\\par}\n";
        const QByteArray header = rtfRow(source, band, rtfRowDefinition(plan, band, true), -1);
        const QByteArray definition = rtfRowDefinition(plan, band, false);
        chunk += header;
        for (int r = 0; r < source.RowCount(); ++r) {
            if (r > 0 && r % RtfRowsPerTable == 0)
                chunk += "{\\pard\\fs2\\sl-20\\slmult0\\par}\n" + header;
            chunk += rtfRow(source, band, definition, r);
            if (r % FlushEvery == 0) {
                put(out, chunk);
                chunk.clear();
            }
        }
        put(out, chunk);
    }
    put(out, "\\pard\\par\n}\n");
}

// --- HTML -----------------------------------------------------------------------

QString htmlHead(const QString &title)
{
    const QString font = u"font-family:\""_s + ExportFontName() + u"\",SimSun,serif;font-size:"_s
                         + QString::number(ExportFontSize) + u"pt"_s;
    return u"<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n<title>"_s
           + title.toHtmlEscaped() + u"</title>\n<style>\nbody,table{"_s + font
           + u"}\ntable{border-collapse:collapse}\n"
             "th,td{border:1px solid #808080;padding:2px 4px;vertical-align:top}\n"
             "th{background:#e8e8e8}\ntd.n{text-align:right}\n"
             // Text read by a spreadsheet stays text: "00000001" is no 1,
             // a name that begins with "=" no formula.
             "td{mso-number-format:\"\\@\"}\ntd.n{mso-number-format:General}\n"
             // Money with its two decimals, dates as dates, a line break
             // kept inside its cell.
             "td.m{text-align:right;mso-number-format:\"0\\.00\"}\n"
             "td.d{mso-number-format:\"yyyy\\-mm\\-dd\"}\ntd.t{mso-number-format:\"yyyy\\-mm\\-dd hh:mm:ss\"}\n"
             "br{mso-data-placement:same-cell}\n"
             "</style>\n</head>\n<body>\n"_s;
}

QString shortest(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString htmlText(const QString &text)
{
    QString out = text.toHtmlEscaped();
    out.remove(u'\r');
    return out.replace(u'\n', u"<br>"_s);
}

// A cell by its kind: text in the text format a spreadsheet honours ("@":
// the style sheet's for Excel, the cell's sdnum for LibreOffice); numbers
// as they are; money and dates with their value and format for both (for
// LibreOffice the value in sdval, a date as days since 1899-12-30).
QString htmlCell(TGridOutputSource::TKind kind, const QString &text)
{
    using TKind = TGridOutputSource::TKind;
    const QString shown = htmlText(text);
    switch (kind) {
    case TKind::Number: return u"<td class=\"n\">"_s + shown + u"</td>"_s;
    case TKind::Money: {
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!ok)
            return u"<td class=\"n\">"_s + shown + u"</td>"_s;
        return u"<td class=\"m\" sdval=\"%1\" sdnum=\"2052;0;0.00\">"_s.arg(shortest(value)) + shown
               + u"</td>"_s;
    }
    case TKind::Date: {
        // A date, or a date and a time: no time zone comes into it.
        const QDate day = QDate::fromString(text.section(u' ', 0, 0), Qt::ISODate);
        const QTime time = QTime::fromString(text.section(u' ', 1), u"HH:mm:ss"_s);
        const bool timed = text.contains(u' ');
        if (!day.isValid() || (timed && !time.isValid()))
            break;
        const double days = double(QDate(1899, 12, 30).daysTo(day))
                            + (timed ? time.msecsSinceStartOfDay() / 86400000.0 : 0.0);
        return (timed ? u"<td class=\"t\" sdval=\"%1\" sdnum=\"2052;0;YYYY-MM-DD HH:MM:SS\">"_s
                      : u"<td class=\"d\" sdval=\"%1\" sdnum=\"2052;0;YYYY-MM-DD\">"_s)
                   .arg(shortest(days))
               + shown + u"</td>"_s;
    }
    case TKind::Text: break;
    }
    return u"<td sdnum=\"2052;0;@\">"_s + shown + u"</td>"_s;
}

QString htmlRow(const TGridOutputSource &source, int row)
{
    QString out = u"<tr>"_s;
    for (int c = 0; c < source.ColumnCount(); ++c) {
        if (row < 0)
            out += u"<th>"_s + source.Caption(c).toHtmlEscaped() + u"</th>"_s;
        else
            out += htmlCell(source.Kind(c), source.Cell(row, c));
    }
    return out + u"</tr>\n"_s;
}

void writeHtml(QIODevice &out, const TGridOutputSource &source)
{
    QString chunk = htmlHead(source.Title());
    if (!source.Title().isEmpty())
        chunk += u"<h2>"_s + source.Title().toHtmlEscaped() + u"</h2>\n"_s;
    chunk += u"<table>\n<thead>\n"_s + htmlRow(source, -1) + u"</thead>\n<tbody>\n"_s;
    for (int r = 0; r < source.RowCount(); ++r) {
        chunk += htmlRow(source, r);
        if (r % FlushEvery == 0) {
            put(out, chunk.toUtf8());
            chunk.clear();
        }
    }
    put(out, (chunk + u"</tbody>\n</table>\n</body>\n</html>\n"_s).toUtf8());
}

// --- XLSX -----------------------------------------------------------------------

// Owns the workbook until it is closed (written) or dropped on an error.
class TWorkbook
{
public:
    explicit TWorkbook(const QString &fileName) : m_fileName(fileName)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;  // rows go to a temporary file as they come
        m_book = workbook_new_opt(QFile::encodeName(fileName).constData(), &options);
        if (!m_book)
            cannotWrite(fileName, u"libxlsxwriter"_s);
    }
    ~TWorkbook()
    {
        if (m_book) {
            workbook_close(m_book);  // frees it; the half-written file goes
            QFile::remove(m_fileName);
        }
    }
    TWorkbook(const TWorkbook &) = delete;
    TWorkbook &operator=(const TWorkbook &) = delete;

    lxw_workbook *book() const { return m_book; }
    void close()
    {
        const lxw_error error = workbook_close(std::exchange(m_book, nullptr));
        if (error != LXW_NO_ERROR)
            cannotWrite(m_fileName, QString::fromUtf8(lxw_strerror(error)));
    }

private:
    QString m_fileName;
    lxw_workbook *m_book = nullptr;
};

void check(lxw_error error, const QString &fileName)
{
    if (error != LXW_NO_ERROR)
        cannotWrite(fileName, QString::fromUtf8(lxw_strerror(error)));
}

lxw_format *xlsxFormat(lxw_workbook *book, bool bold, bool right)
{
    static const QByteArray font = ExportFontName().toUtf8();
    lxw_format *f = workbook_add_format(book);
    format_set_font_name(f, font.constData());
    format_set_font_size(f, ExportFontSize);
    format_set_border(f, LXW_BORDER_THIN);
    if (bold)
        format_set_bold(f);
    if (right)
        format_set_align(f, LXW_ALIGN_RIGHT);
    return f;
}

using TKind = TGridOutputSource::TKind;

// The formats of a workbook's cells, by kind, made once per workbook.
struct TXlsxFormats {
    explicit TXlsxFormats(lxw_workbook *book)
        : title(xlsxFormat(book, true, false)), text(xlsxFormat(book, false, false)),
          number(xlsxFormat(book, false, true)), money(xlsxFormat(book, false, true)),
          date(xlsxFormat(book, false, false))
    {
        format_set_num_format(money, "0.00");
        format_set_num_format(date, "yyyy-mm-dd");
    }
    lxw_format *of(TKind kind) const
    {
        switch (kind) {
        case TKind::Number: return number;
        case TKind::Money: return money;
        case TKind::Date: return date;
        case TKind::Text: break;
        }
        return text;
    }
    lxw_format *title, *text, *number, *money, *date;
};

// A cell as a number or a date where its text is one, else as text (a
// string cell never becomes a formula).
// Excel's day numbers count 1900 as a leap year, so days before March
// 1900 would come out a day off (or not at all): those dates stay text.
const QDate FirstXlsxDate(1900, 3, 1);

// Writes a cell; false when its text had to be cut to the cell's limit.
bool writeXlsxCell(lxw_worksheet *sheet, int row, int column, const QString &text, TKind kind,
                   const TXlsxFormats &formats, const QString &fileName)
{
    lxw_format *format = formats.of(kind);
    if (kind == TKind::Number || kind == TKind::Money) {
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (ok) {
            check(worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(column), value, format),
                  fileName);
            return true;
        }
    } else if (kind == TKind::Date) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (day.isValid() && day >= FirstXlsxDate) {
            lxw_datetime when{day.year(), day.month(), day.day(), 0, 0, 0};
            check(worksheet_write_datetime(sheet, lxw_row_t(row), lxw_col_t(column), &when, format),
                  fileName);
            return true;
        }
        format = formats.text;
    }
    // A cell holds at most MaxCellText UTF-16 units; the cut never parts
    // the two halves of a character beyond the BMP.
    qsizetype keep = std::min(text.size(), qsizetype(TXlsxGridExporter::MaxCellText));
    if (keep < text.size() && keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    const QByteArray utf8 = text.left(keep).toUtf8();
    check(worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(), format),
          fileName);
    return keep == text.size();
}

} // namespace

QString ExportFontName()
{
    return u"宋体"_s;
}

QString TGridExporter::Label() const
{
    return Entry().section(u'=', 0, 0);
}

QString TGridExporter::Pattern() const
{
    return Entry().section(u'=', 1);
}

QString TRtfGridExporter::Entry() const
{
    return u"Microsoft Word 文件=*.doc"_s;
}

QByteArray TRtfGridExporter::Document(const TGridOutputSource &source)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeRtf(buffer, source);
    return buffer.data();
}

void TRtfGridExporter::Write(const TGridOutputSource &source, const QString &fileName) const
{
    QSaveFile file(fileName);
    openForWriting(file);
    writeRtf(file, source);
    commit(file);
}

QString THtmlGridExporter::Entry() const
{
    return u"HTML 网页文件=*.html"_s;
}

QString THtmlGridExporter::Document(const TGridOutputSource &source)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeHtml(buffer, source);
    return QString::fromUtf8(buffer.data());
}

void THtmlGridExporter::Write(const TGridOutputSource &source, const QString &fileName) const
{
    QSaveFile file(fileName);
    openForWriting(file);
    writeHtml(file, source);
    commit(file);
}

QString TXlsxGridExporter::Entry() const
{
    return u"Microsoft Excel 文件=*.xlsx"_s;
}

void TXlsxGridExporter::Write(const TGridOutputSource &source, const QString &fileName) const
{
    if (source.RowCount() > MaxRows)
        throw TDbError(u"Excel 工作表最多容纳 %1 行，要导出的 %2 行太多了。请先筛选，或选中要导出的行。"_s
                           .arg(MaxRows)
                           .arg(source.RowCount()));
    Notes.clear();
    TWorkbook workbook(fileName);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook.book(), nullptr);
    const TXlsxFormats formats(workbook.book());
    for (int c = 0; c < source.ColumnCount(); ++c) {
        // Screen pixels to character widths, roughly.
        const double width = std::clamp(source.ColumnWidth(c) / 7.0, 4.0, 80.0);
        check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), width, nullptr), fileName);
    }
    for (int c = 0; c < source.ColumnCount(); ++c)
        check(worksheet_write_string(sheet, 0, lxw_col_t(c), source.Caption(c).toUtf8().constData(),
                                     formats.title),
              fileName);
    QList<TKind> kinds;
    for (int c = 0; c < source.ColumnCount(); ++c)
        kinds.append(source.Kind(c));
    int cut = 0;
    QString firstCut;
    for (int r = 0; r < source.RowCount(); ++r) {
        for (int c = 0; c < source.ColumnCount(); ++c) {
            const QString cell = source.Cell(r, c);
            if (cell.isEmpty() || writeXlsxCell(sheet, r + 1, c, cell, kinds[c], formats, fileName))
                continue;
            if (cut++ == 0)
                firstCut = u"工作表第 %1 行“%2”"_s.arg(r + 2).arg(source.Caption(c));
        }
    }
    workbook.close();
    if (cut > 0)
        Notes.append(u"有 %1 个单元格的内容超过 Excel 单元格的上限 %2 个字符，超出的部分未导出"
                     "（第一个是%3）。要保留全文，请导出为其他格式。"_s
                         .arg(cut)
                         .arg(MaxCellText)
                         .arg(firstCut));
}
