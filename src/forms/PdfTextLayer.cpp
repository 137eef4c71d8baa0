/*
 * Reads a PDF directly through its classic cross-reference table and finds each Type0 font's
 * ToUnicode map and embedded TrueType program. It maps the glyphs that map lacks by drawing them
 * and comparing them with an installed font's glyphs for the given characters. TPdfFile locates
 * and inflates objects, and TTrueType turns glyphs into paths. raster and difference compare two
 * paths as small bitmaps, and readCMap and writeCMap convert map text to and from a
 * glyph-to-string QMap. Changed maps are appended as an incremental update.
 */
#include "PdfTextLayer.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QRegularExpression>
#include <QtEndian>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// --- reading the file -------------------------------------------------------------

class TPdfFile
{
public:
    // Holds a reference to the open file, which must outlive the reader. object finds nothing
    // until readXref has succeeded.
    explicit TPdfFile(QFile &file) : m_file(file) {}

    // The cross-reference table and the trailer at the end of the file.
    bool readXref()
    {
        const qint64 size = m_file.size();
        // Looks only in the last 1024 bytes, or the whole of a smaller file, for the last
        // startxref keyword.
        const QByteArray tail = readAt(std::max<qint64>(0, size - 1024), 1024);
        const qsizetype at = tail.lastIndexOf("startxref");
        if (at < 0)
            return false;
        // The number on the line after startxref is the byte offset of the cross-reference
        // section.
        m_startXref = tail.mid(at + 9).trimmed().split('\n').value(0).trimmed().toLongLong();
        const QByteArray head = readAt(m_startXref, 64);
        // Only a classic table that starts with the xref keyword is read, and only that one
        // section: a /Prev chain is not followed.
        if (!head.startsWith("xref"))
            return false;
        qint64 pos = m_startXref + 4;
        for (;;) {
            const qint64 lineAt = pos;
            const QByteArray line = readLine(pos);
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (line.isEmpty())
                return false;
            if (line.trimmed().isEmpty())
                continue;
            // A line that is not a two-number subsection header, such as trailer, ends the table,
            // and pos goes back to the start of that line.
            if (parts.size() != 2) {
                pos = lineAt;
                break;
            }
            const int first = parts[0].toInt(), count = parts[1].toInt();
            // Each entry is 20 bytes, so a subsection header "0 6" is followed by 120 bytes
            // covering objects 0 to 5.
            const QByteArray entries = readAt(pos, qint64(count) * 20);
            if (entries.size() != qsizetype(count) * 20)
                return false;
            for (int i = 0; i < count; ++i) {
                const QByteArray entry = entries.mid(i * 20, 20);
                // Byte 17 is the entry type. Only in-use (n) entries are kept, with the ten-digit
                // offset in front: "0000000015 00000 n" gives offset 15.
                if (entry.at(17) == 'n')
                    m_offsets.insert(first + i, entry.left(10).toLongLong());
            }
            pos += qint64(count) * 20;
        }
        const QByteArray trailer = readAt(pos, 4096);
        if (!trailer.trimmed().startsWith("trailer"))
            return false;
        // Keeps the trailer text up to startxref, or all 4096 bytes read if that keyword is not
        // among them.
        m_trailer = trailer.left(trailer.indexOf("startxref"));
        return true;
    }

    QList<int> objects() const { return m_offsets.keys(); }

    // An object's dictionary (or other value) and, for a stream, its data
    // undone from Flate.
    struct TObject {
        QByteArray dict;
        std::optional<QByteArray> stream;
    };
    std::optional<TObject> object(int number, bool withStream = true)
    {
        const auto it = m_offsets.constFind(number);
        if (it == m_offsets.cend())
            return {};
        // The header, the dictionary and the stream keyword must all lie within 4096 bytes of the
        // object's offset.
        QByteArray text = readAt(*it, 4096);
        // Only generation 0 is accepted; an object whose header differs counts as absent.
        const QByteArray start = QByteArray::number(number) + " 0 obj";
        if (!text.startsWith(start))
            return {};
        text = text.mid(start.size());
        const qsizetype streamAt = text.indexOf("stream");
        const qsizetype endAt = text.indexOf("endobj");
        TObject out;
        // When there is no stream keyword, or endobj comes before it, the object is plain and its
        // whole body is returned as dict.
        if (streamAt < 0 || (endAt >= 0 && endAt < streamAt)) {
            out.dict = endAt >= 0 ? text.left(endAt) : text;
            return out;
        }
        out.dict = text.left(streamAt);
        if (!withStream)
            return out;
        // The data starts after the header, the six letters of stream and the end-of-line that
        // follows them, either CR LF or LF.
        qint64 dataAt = *it + start.size() + streamAt + 6;
        if (text.mid(streamAt + 6, 2) == "\r\n")
            dataAt += 2;
        else if (text.at(streamAt + 6) == '\n')
            dataAt += 1;
        const QByteArray lengthText = value(out.dict, "/Length");
        qint64 length = lengthText.toLongLong();
        // An indirect length such as "52 0 R" is read from object 52's body. That object is
        // fetched without stream data, so this lookup never recurses further.
        if (lengthText.endsWith(" R")) {
            const std::optional<TObject> holder = object(lengthText.split(' ').value(0).toInt(), false);
            if (!holder)
                return {};
            length = holder->dict.trimmed().toLongLong();
        }
        QByteArray data = readAt(dataAt, length);
        if (out.dict.contains("/FlateDecode")) {
            // qUncompress wants the size first; /Length1 holds it for fonts.
            const qint64 size = value(out.dict, "/Length1").toLongLong();
            QByteArray framed(4, '\0');
            // qUncompress needs the expected size as four big-endian bytes in front of the zlib
            // data. It is /Length1 when the dictionary has it, otherwise eight times the
            // compressed length, so 1000 compressed bytes are framed with 8000.
            qToBigEndian(quint32(size > 0 ? size : length * 8), framed.data());
            data = qUncompress(framed + data);
            if (data.isEmpty())
                return {};
        }
        out.stream = data;
        return out;
    }

    // The text after a key in a dictionary, up to the next key or line end.
    static QByteArray value(const QByteArray &dict, const QByteArray &key)
    {
        // A value ends at a newline, a slash or a closing angle bracket. The search starts at
        // index 1, so a name value keeps its own leading slash.
        static const QRegularExpression end(u"[\\n/>]"_s);
        // Requiring a space or newline after the key keeps /Length from matching /Length1.
        qsizetype at = dict.indexOf(QByteArray(key + ' '));
        if (at < 0)
            at = dict.indexOf(QByteArray(key + '\n'));
        if (at < 0)
            return {};
        const QByteArray rest = dict.mid(at + key.size() + 1);
        const QString text = QString::fromLatin1(rest);
        // An array runs to its closing bracket. Example: for "/Length 52 0 R>>" the rest is "52 0
        // R>>", stop is 6 and the value is "52 0 R".
        const qsizetype stop = rest.startsWith('[') ? text.indexOf(u']') + 1 : text.indexOf(end, 1);
        return rest.left(stop < 0 ? rest.size() : stop).trimmed();
    }
    static int reference(const QByteArray &dict, const QByteArray &key)
    {
        const QByteArray v = value(dict, key);
        // Anything that is not a reference gives 0, and object finds nothing for 0 unless the
        // table marks object 0 as in use.
        return v.endsWith(" R") ? v.split(' ').value(0).toInt() : 0;
    }

    QByteArray trailer() const { return m_trailer; }
    qint64 startXref() const { return m_startXref; }

private:
    QByteArray readAt(qint64 pos, qint64 size)
    {
        m_file.seek(pos);
        return m_file.read(size);
    }
    QByteArray readLine(qint64 &pos)
    {
        m_file.seek(pos);
        const QByteArray line = m_file.readLine(256);
        pos += line.size();
        return line;
    }

    QFile &m_file;
    QMap<int, qint64> m_offsets;
    QByteArray m_trailer;
    qint64 m_startXref = 0;
};

// --- the embedded font ------------------------------------------------------------

quint16 u16(const QByteArray &data, qsizetype at)
{
    // These big-endian reads return 0 past the end, so a truncated or missing font table reads as
    // zeros rather than out of range.
    return at + 2 <= data.size() ? qFromBigEndian<quint16>(data.constData() + at) : 0;
}
qint16 s16(const QByteArray &data, qsizetype at)
{
    return qint16(u16(data, at));
}
quint32 u32(const QByteArray &data, qsizetype at)
{
    return at + 4 <= data.size() ? qFromBigEndian<quint32>(data.constData() + at) : 0;
}

// The glyphs of a TrueType font program, as outlines in font units (y up
// as the font has it, turned to y down as Qt's paths have it).
class TTrueType
{
public:
    // The table directory follows a 12-byte header whose bytes 4 and 5 give the table count. Each
    // 16-byte record holds the tag, with the offset at byte 8 and the length at byte 12.
    explicit TTrueType(const QByteArray &data) : m_data(data)
    {
        const int tables = u16(data, 4);
        for (int i = 0; i < tables; ++i) {
            const qsizetype at = 12 + 16 * i;
            m_tables.insert(data.mid(at, 4), {u32(data, at + 8), u32(data, at + 12)});
        }
    }
    // maxp stores the glyph count at byte 4 and head stores the units per em at byte 18. A missing
    // table gives 0.
    int glyphCount() const { return u16(table("maxp"), 4); }
    int unitsPerEm() const { return u16(table("head"), 18); }

    QPainterPath glyph(int index) const
    {
        const QByteArray loca = table("loca"), glyf = table("glyf");
        // Byte 50 of head selects long loca offsets. Short offsets are stored halved, hence the
        // doubling.
        const bool longOffsets = s16(table("head"), 50) != 0;
        const qsizetype from = longOffsets ? u32(loca, 4 * index) : 2 * qsizetype(u16(loca, 2 * index));
        const qsizetype to = longOffsets ? u32(loca, 4 * index + 4) : 2 * qsizetype(u16(loca, 2 * index + 2));
        QPainterPath path;
        const int contours = s16(glyf, from);
        // A glyph gets an empty path when it has no data (to not past from) or a negative contour
        // count, which marks a composite glyph.
        if (to <= from || contours <= 0)
            return path;
        QList<int> ends;
        for (int c = 0; c < contours; ++c)
            ends.append(u16(glyf, from + 10 + 2 * c));
        const int points = ends.constLast() + 1;
        qsizetype at = from + 10 + 2 * contours;
        at += 2 + u16(glyf, at);  // instructions
        QList<quint8> flags;
        while (flags.size() < points && at < to) {
            const quint8 flag = quint8(glyf.at(at++));
            flags.append(flag);
            // Flag bit 8 repeats this flag as many more times as the next byte says.
            if (flag & 8) {
                for (int n = quint8(glyf.at(at++)); n > 0 && flags.size() < points; --n)
                    flags.append(flag);
            }
        }
        if (flags.size() < points)
            return path;
        // When the short bit is set, one unsigned byte follows and the same bit gives its sign
        // (set means positive). When the short bit is clear, a set same bit means no change and a
        // clear one means a signed two-byte delta. The returned values are running sums.
        const auto coordinates = [&](quint8 shortBit, quint8 sameBit) {
            QList<int> out;
            int v = 0;
            for (quint8 flag : std::as_const(flags)) {
                if (flag & shortBit) {
                    const int d = quint8(glyf.at(at++));
                    v += (flag & sameBit) ? d : -d;
                } else if (!(flag & sameBit)) {
                    v += s16(glyf, at);
                    at += 2;
                }
                out.append(v);
            }
            return out;
        };
        // All x deltas come before all y deltas and both advance at, so x must be read first.
        const QList<int> xs = coordinates(2, 16);
        const QList<int> ys = coordinates(4, 32);
        int first = 0;
        for (int end : std::as_const(ends)) {
            addContour(path, xs, ys, flags, first, end);
            first = end + 1;
        }
        return path;
    }

private:
    QByteArray table(const char *tag) const
    {
        const auto [offset, length] = m_tables.value(QByteArray(tag));
        return m_data.mid(offset, length);
    }
    // A closed contour of on- and off-curve points (quadratic curves, a
    // point on the curve implied between two off it).
    static void addContour(QPainterPath &path, const QList<int> &xs, const QList<int> &ys,
                           const QList<quint8> &flags, int first, int last)
    {
        const int n = last - first + 1;
        if (n < 2)
            return;
        // Indexes wrap within the contour, and y is negated to match Qt's downward axis.
        const auto point = [&](int i) { return QPointF(xs[first + i % n], -ys[first + i % n]); };
        const auto on = [&](int i) { return (flags[first + i % n] & 1) != 0; };
        int start = 0;
        while (start < n && !on(start))
            ++start;
        // A contour made only of off-curve points starts at the implied point between its first
        // two.
        QPointF begin = start < n ? point(start) : (point(0) + point(1)) / 2;
        if (start == n)
            start = 0;
        path.moveTo(begin);
        QPointF current = begin;
        for (int k = 1; k <= n; ++k) {
            const int i = start + k;
            if (on(i)) {
                path.lineTo(point(i));
                current = point(i);
                continue;
            }
            const QPointF control = point(i);
            // Two off-curve points in a row imply an on-curve point midway between them. For on A,
            // off B, on C: B gives quadTo(B, C), C is skipped, and the walk ends with lineTo(A).
            const QPointF next = on(i + 1) ? point(i + 1) : (control + point(i + 1)) / 2;
            path.quadTo(control, next);
            current = next;
            if (on(i + 1))
                ++k;
        }
        path.closeSubpath();
    }

    QByteArray m_data;
    QHash<QByteArray, std::pair<quint32, quint32>> m_tables;
};

// --- matching glyphs --------------------------------------------------------------

constexpr int RasterSize = 48;

// Antialiasing is off, so each pixel is either fully inked or blank. The em square fills the
// 48-pixel image, with the baseline shifted 0.88 em down: at 1000 units per em, a point 880 units
// above the baseline lands on row 0 and the baseline falls near row 42.
QImage raster(const QPainterPath &path, int unitsPerEm)
{
    QImage image(RasterSize, RasterSize, QImage::Format_Grayscale8);
    image.fill(0);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.scale(double(RasterSize) / unitsPerEm, double(RasterSize) / unitsPerEm);
    p.translate(0, unitsPerEm * 0.88);
    p.fillPath(path, Qt::white);
    return image;
}

// The share of the pixels inked in either picture that only one inks.
double difference(const QImage &a, const QImage &b)
{
    // For 100 pixels inked in both and 5 inked in only one, the result is 5/105, about 0.048.
    int both = 0, one = 0;
    for (int y = 0; y < RasterSize; ++y) {
        const uchar *ra = a.constScanLine(y), *rb = b.constScanLine(y);
        for (int x = 0; x < RasterSize; ++x) {
            const bool ia = ra[x] > 127, ib = rb[x] > 127;
            both += ia && ib;
            one += ia != ib;
        }
    }
    return both + one == 0 ? 1.0 : double(one) / (both + one);
}

// The installed font a PDF font name stands for ("ABCDEF+HanaMinB",
// "NotoSerifCJKsc-Bold").
QRawFont installedFont(const QByteArray &baseFont)
{
    // Drops a subset prefix up to the plus sign. Without one, indexOf gives -1 and the whole name
    // stays.
    QString name = QString::fromLatin1(baseFont.mid(baseFont.indexOf('+') + 1));
    const bool bold = name.contains(u"Bold"_s, Qt::CaseInsensitive);
    const auto plain = [](QString s) {
        // Names are compared by the part before the first hyphen, lowercased and with spaces and
        // underscores removed: "NotoSerifCJKsc-Bold" and the family "Noto Serif CJK SC" both give
        // "notoserifcjksc".
        s = s.section(u'-', 0, 0).toLower();
        s.remove(u' ');
        s.remove(u'_');
        return s;
    };
    const QString wanted = plain(name);
    // The first matching family in the database's order is used; if none matches, the raw font is
    // invalid.
    for (const QString &family : QFontDatabase::families()) {
        if (plain(family) != wanted)
            continue;
        QFont font(family);
        font.setBold(bold);
        return QRawFont::fromFont(font);
    }
    return {};
}

// --- the ToUnicode map ------------------------------------------------------------

QString utf16(const QByteArray &hex)
{
    // The hex holds UTF-16 big-endian code units of two bytes each, so a surrogate pair stays two
    // units; an odd last byte is dropped.
    const QByteArray bytes = QByteArray::fromHex(hex);
    QString out;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        out += QChar(char16_t(u16(bytes, i)));
    return out;
}

QMap<int, QString> readCMap(const QByteArray &cmap)
{
    QMap<int, QString> out;
    static const QRegularExpression range(u"<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(\\[[^\\]]*\\]|<[0-9A-Fa-f]+>)"_s);
    static const QRegularExpression single(u"<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"_s);
    static const QRegularExpression hex(u"<([0-9A-Fa-f]+)>"_s);
    const QString text = QString::fromLatin1(cmap);
    // Each bfchar or bfrange block is matched lazily up to its own end keyword through the
    // backreference.
    static const QRegularExpression blocks(u"begin(bfrange|bfchar)(.*?)end\\1"_s,
                                           QRegularExpression::DotMatchesEverythingOption);
    for (auto b = blocks.globalMatch(text); b.hasNext();) {
        const QRegularExpressionMatch block = b.next();
        if (block.captured(1) == u"bfchar") {
            for (auto m = single.globalMatch(block.captured(2)); m.hasNext();) {
                const QRegularExpressionMatch e = m.next();
                out.insert(e.captured(1).toInt(nullptr, 16), utf16(e.captured(2).toLatin1()));
            }
            continue;
        }
        for (auto m = range.globalMatch(block.captured(2)); m.hasNext();) {
            const QRegularExpressionMatch e = m.next();
            const int from = e.captured(1).toInt(nullptr, 16), to = e.captured(2).toInt(nullptr, 16);
            const QString target = e.captured(3);
            if (target.startsWith(u'[')) {
                int g = from;
                for (auto h = hex.globalMatch(target); h.hasNext() && g <= to; ++g)
                    out.insert(g, utf16(h.next().captured(1).toLatin1()));
            } else {
                // A single target is stepped in its last code unit: <0010> <0012> <0041> maps
                // 0x10, 0x11 and 0x12 to A, B and C.
                const QString base = utf16(target.mid(1, target.size() - 2).toLatin1());
                for (int g = from; g <= to && !base.isEmpty(); ++g) {
                    QString s = base;
                    s.back() = QChar(char16_t(s.back().unicode() + (g - from)));
                    out.insert(g, s);
                }
            }
        }
    }
    return out;
}

QByteArray writeCMap(const QMap<int, QString> &map)
{
    QByteArray out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    QList<int> glyphs = map.keys();
    // Entries go out in bfchar blocks of at most 100, in ascending glyph order.
    for (qsizetype at = 0; at < glyphs.size(); at += 100) {
        const QList<int> part = glyphs.mid(at, 100);
        out += QByteArray::number(part.size()) + " beginbfchar\n";
        for (int g : part) {
            QByteArray target;
            for (QChar c : map.value(g))
                target += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
            out += '<' + QByteArray::number(g, 16).rightJustified(4, '0').toUpper() + "> <" + target + ">\n";
        }
        out += "endbfchar\n";
    }
    return out + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

// The glyphs of one font that no character names, mapped where exactly one
// of the characters looks like it. Returns how many were mapped.
int mapUnnamedGlyphs(TPdfFile &pdf, const QByteArray &fontDict, const QSet<char32_t> &characters,
                     QMap<int, QString> &map)
{
    // /DescendantFonts holds an array such as "[12 0 R]"; dropping the bracket leaves 12 as the
    // first token.
    const auto descendant = pdf.object(TPdfFile::value(fontDict, "/DescendantFonts").mid(1).split(' ').value(0).toInt());
    if (!descendant)
        return 0;
    const auto descriptor = pdf.object(TPdfFile::reference(descendant->dict, "/FontDescriptor"));
    if (!descriptor)
        return 0;
    const auto program = pdf.object(TPdfFile::reference(descriptor->dict, "/FontFile2"));
    if (!program || !program->stream)
        return 0;
    const TTrueType font(*program->stream);
    const int em = font.unitsPerEm();
    QRawFont installed = installedFont(TPdfFile::value(descriptor->dict, "/FontName").mid(1));
    if (em <= 0 || !installed.isValid())
        return 0;
    // A pixel size of one em puts the installed font's outlines in the same units as the embedded
    // font's.
    installed.setPixelSize(em);
    // The characters this font draws, as the font draws them.
    QList<std::pair<char32_t, QImage>> candidates;
    for (char32_t c : characters) {
        const QList<quint32> glyphs = installed.glyphIndexesForString(QString::fromUcs4(&c, 1));
        // Only characters that the installed font draws with a single real glyph are candidates;
        // glyph 0 is the missing-glyph glyph.
        if (glyphs.size() == 1 && glyphs[0] != 0)
            candidates.append({c, raster(installed.pathForGlyph(glyphs[0]), em)});
    }
    int mapped = 0;
    for (int g = 1; g < font.glyphCount() && !candidates.isEmpty(); ++g) {
        if (map.contains(g))
            continue;
        const QImage drawn = raster(font.glyph(g), em);
        double best = 1, second = 1;
        char32_t match = 0;
        for (const auto &[c, image] : std::as_const(candidates)) {
            const double d = difference(drawn, image);
            if (d < best) {
                second = best;
                best = d;
                match = c;
            } else if (d < second) {
                second = d;
            }
        }
        // Redrawn from outlines the same glyph differs in a few edge
        // pixels; another character differs in its strokes.
        if (best < 0.08 && second > 2 * best + 0.05) {
            // Example: a best of 0.03 needs a second above 0.11, so a second of 0.2 maps the glyph
            // and 0.1 leaves it unmapped.
            map.insert(g, QString::fromUcs4(&match, 1));
            ++mapped;
        }
    }
    return mapped;
}

} // namespace

int RepairPdfTextLayer(const QString &fileName, const QSet<char32_t> &characters)
{
    if (characters.isEmpty())
        return 0;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadWrite))
        return 0;
    TPdfFile pdf(file);
    if (!pdf.readXref())
        return 0;
    // The fonts and their maps, as Qt writes them: a Type0 font over one
    // TrueType CID font with its program embedded.
    QMap<int, QByteArray> newMaps;  // object number -> new stream
    int mapped = 0;
    for (int number : pdf.objects()) {
        const auto font = pdf.object(number, false);
        if (!font || !font->dict.contains("/Subtype /Type0"))
            continue;
        const int toUnicode = TPdfFile::reference(font->dict, "/ToUnicode");
        const auto cmap = pdf.object(toUnicode);
        if (!cmap || !cmap->stream)
            continue;
        QMap<int, QString> map = readCMap(*cmap->stream);
        // Only a font that gained entries gets a new map, which holds its old entries plus the
        // added ones under the same object number.
        if (const int added = mapUnnamedGlyphs(pdf, font->dict, characters, map)) {
            mapped += added;
            newMaps.insert(toUnicode, writeCMap(map));
        }
    }
    if (newMaps.isEmpty())
        return 0;

    // An incremental update: the new maps under their old numbers, and a
    // cross-reference section for them that points back to the first.
    const QByteArray trailer = pdf.trailer();
    static const QRegularExpression size(u"/Size (\\d+)"_s), root(u"/Root (\\d+ \\d+ R)"_s),
        info(u"/Info (\\d+ \\d+ R)"_s);
    const QString trailerText = QString::fromLatin1(trailer);
    const QRegularExpressionMatch sizeMatch = size.match(trailerText), rootMatch = root.match(trailerText);
    // The new trailer repeats /Size and /Root, so both must be found; /Info is copied only when
    // present.
    if (!sizeMatch.hasMatch() || !rootMatch.hasMatch())
        return 0;
    qint64 end = file.size();
    file.seek(end);
    QByteArray update = "\n";
    QMap<int, qint64> offsets;
    for (auto it = newMaps.cbegin(); it != newMaps.cend(); ++it) {
        offsets.insert(it.key(), end + update.size());
        update += QByteArray::number(it.key()) + " 0 obj\n<< /Length " + QByteArray::number(it.value().size())
                  + " >>\nstream\n" + it.value() + "\nendstream\nendobj\n";
    }
    const qint64 xrefAt = end + update.size();
    update += "xref\n";
    // Each object gets its own subsection, "N 1", with one 20-byte entry: a ten-digit offset,
    // generation 00000, n, a space and a newline.
    for (auto it = offsets.cbegin(); it != offsets.cend(); ++it)
        update += QByteArray::number(it.key()) + " 1\n" + QByteArray::number(it.value()).rightJustified(10, '0')
                  + " 00000 n \n";
    const QRegularExpressionMatch infoMatch = info.match(trailerText);
    // /Size stays as it was because no object number is new. /Prev names the old section, so
    // readers still find every unchanged object.
    update += "trailer\n<<\n/Size " + sizeMatch.captured(1).toLatin1() + "\n/Root " + rootMatch.captured(1).toLatin1()
              + (infoMatch.hasMatch() ? "\n/Info " + infoMatch.captured(1).toLatin1() : QByteArray())
              + "\n/Prev " + QByteArray::number(pdf.startXref()) + "\n>>\nstartxref\n" + QByteArray::number(xrefAt)
              + "\n%%EOF\n";
    if (file.write(update) != update.size())
        return 0;
    return mapped;
}
