/*
 * Shared setup and readers for the forms tests. SetUp connects a data module to a fresh test
 * database of the parameter's kind, names the current user and inserts the eight sample titles;
 * TearDown undoes these in reverse order. The readers work on exported files from outside the
 * program: zipEntry pipes one member of a workbook out of the unzip tool, workbookCells and
 * workbookCellFormats walk the first worksheet's XML against the shared strings and the styles,
 * and rtfPlainText turns RTF escapes back into text. column builds a schema column without a
 * dataset.
 */
#include "FormsFixture.h"

#include "data/CurrentUser.h"
#include "data/DbHelpers.h"

#include <QFile>
#include <QStringDecoder>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QXmlStreamReader>

#include <cctype>

using namespace Qt::StringLiterals;

const QList<TSampleBook> &SampleBooks()
{
    // Built once on first call and kept for the life of the process, so every caller gets the same
    // list. Tests count on its size (eight) and its order, for example "记录总数：8" in a print or row
    // 7 of a workbook being 数据结构.
    static const QList<TSampleBook> books{
        {u"计算机基础"_s, u"张三"_s, u"图书"_s, 5, u"35.80"_s, QDate(2009, 5, 1)},
        {u"计算机网络"_s, u"李四"_s, u"图书"_s, 8, u"42.00"_s, QDate(2009, 6, 15)},
        {u"O'Brien的书"_s, u"O'Brien"_s, u"图书"_s, 2, u"12.50"_s, QDate(2010, 1, 20)},
        {u"50%折扣指南"_s, u"王五"_s, u"期刊"_s, 1, u"9.90"_s, QDate(2010, 3, 3)},
        {u"500个问题"_s, u"赵六"_s, u"图书"_s, 3, u"20.00"_s, QDate(2011, 7, 7)},
        {u"数据结构"_s, u"张三"_s, u"图书"_s, 10, u"55.00"_s, QDate(2008, 9, 9)},
        {u"图书馆管理系统的设计与实现以及一个很长很长很长很长的副标题"_s, u"钱七"_s, u"图书"_s, 4,
         u"66.60"_s, QDate(2012, 12, 12)},
        {u"Java_编程"_s, u"孙八"_s, u"图书"_s, 6, u"48.00"_s, QDate(2013, 2, 2)},
    };
    return books;
}

void FormsDbTest::SetUp()
{
    // GridOutputTest::SetUp checks IsSkipped() after this call, so a derived setup stops here too.
    SKIP_WITHOUT_SERVER(GetParam());
    db = std::make_unique<TTestDb>(GetParam());
    dm = std::make_unique<TDM1>();
    ASSERT_TRUE(dm->ConnectDatabase(db->settings())) << dm->ConnectError().toStdString();
    // The print tests expect this name in the form's author field and in the footer "制表人：李明".
    CurrentUser().UserCode = u"lib01"_s;
    CurrentUser().UserName = u"李明"_s;
    for (const TSampleBook &b : SampleBooks())
        insertBook(b);
}

void FormsDbTest::TearDown()
{
    // The user is global state, so it is reset here rather than carried into the next test.
    CurrentUser() = TCurrentUser();
    // Reverse order of creation: the data module, connected with db's settings, goes before the
    // database.
    dm.reset();
    db.reset();
}

void FormsDbTest::exec(const QString &sql)
{
    dm->DurEzeConn.Execute(sql);
}

void FormsDbTest::insertBook(const TSampleBook &b)
{
    // LoanCount is always 0 and the date goes in as an ISO string such as "2009-05-01"; the price
    // stays the text given, for example "35.80".
    dm->DurEzeConn.ExecuteBound(
        u"INSERT INTO Books_tab (BookName, Author, BookType, TotalCount, LoanCount, BookPrice, RegDate)"
        " VALUES (?, ?, ?, ?, 0, ?, ?)"_s,
        {b.name, b.author, b.type, b.total, b.price, b.regDate.toString(Qt::ISODate)});
}

// Example on PostgreSQL: ("BookName", "%java%") gives BookName ILIKE '%java%' COLLATE "C" ESCAPE
// '\', and ("BookName", "%计算%") gives LIKE, since the pattern has no Latin letter. The pattern is
// placed between the quotes as given. The multi-argument arg() fills every marker in one pass, so
// a "%" in the pattern is not taken as a marker.
QString FormsDbTest::likeSql(const QString &field, const QString &pattern) const
{
    // PostgreSQL folds letters only where the pattern has one.
    if (GetParam() == DatabaseKind::PostgreSQL)
        return u"%1 %2 '%3' COLLATE \"C\" ESCAPE '\\'"_s.arg(
            field, pattern.contains(QRegularExpression(u"[A-Za-z]"_s)) ? u"ILIKE"_s : u"LIKE"_s, pattern);
    return u"%1 LIKE '%2' ESCAPE '\\'"_s.arg(field, pattern);
}

int FormsDbTest::countWhere(const QString &condition)
{
    return GetSingleValue(u"SELECT COUNT(*) FROM Books_view WHERE "_s + condition).toInt();
}

// QuaZip's own copy of the zip functions would stand in for libxlsxwriter's
// in this program, so the unzip tool reads workbooks.
QByteArray zipEntry(const QString &zipFile, const QString &entry)
{
    QProcess unzip;
    // "-p" sends the member to standard output instead of extracting it to disk.
    unzip.start(u"unzip"_s, {u"-p"_s, zipFile, entry});
    // A timeout after 30 seconds, a missing member or a failed run all give an empty array, so the
    // XML readers below then find nothing.
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

QHash<QString, QString> workbookCells(const QString &fileName)
{
    QStringList shared;
    // Each <t> in the shared table is appended in document order, so a cell's "s" value is its
    // index in this list.
    QXmlStreamReader strings(zipEntry(fileName, u"xl/sharedStrings.xml"_s));
    while (!strings.atEnd())
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == u"t")
            shared.append(strings.readElementText());
    QHash<QString, QString> cells;
    QXmlStreamReader sheet(zipEntry(fileName, u"xl/worksheets/sheet1.xml"_s));
    QString ref;
    QString type;
    // A <c> start tag records the cell's reference and type; the <v> or inline <t> that follows is
    // stored under that reference.
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (sheet.name() == u"c") {
            ref = sheet.attributes().value(u"r"_s).toString();
            type = sheet.attributes().value(u"t"_s).toString();
        } else if (sheet.name() == u"v") {
            const QString v = sheet.readElementText();
            // Type "s" looks the index up in the shared list, and any other value gets a "#"
            // prefix. For example, a number cell holding 35.8 becomes "#35.8".
            cells.insert(ref, type == u"s" ? shared.value(v.toInt()) : u"#"_s + v);
        } else if (sheet.name() == u"t") {  // an inline string
            cells.insert(ref, sheet.readElementText());
        }
    }
    return cells;
}

QHash<QString, QString> workbookCellFormats(const QString &fileName)
{
    // Format 0 is preset to "General". Any other built-in id that styles.xml does not define comes
    // out as its own number, for example "14".
    QHash<int, QString> codes{{0, u"General"_s}};
    QList<int> styleFormat;  // cellXfs: the number format of each style
    QXmlStreamReader styles(zipEntry(fileName, u"xl/styles.xml"_s));
    // The flag keeps <xf> entries of other sections out, so the list position of each <xf> matches
    // the style index that cells give in "s".
    bool inCellXfs = false;
    while (!styles.atEnd()) {
        const auto token = styles.readNext();
        if (token == QXmlStreamReader::EndElement && styles.name() == u"cellXfs")
            inCellXfs = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (styles.name() == u"numFmt")
            codes.insert(styles.attributes().value(u"numFmtId"_s).toInt(),
                         styles.attributes().value(u"formatCode"_s).toString());
        else if (styles.name() == u"cellXfs")
            inCellXfs = true;
        else if (inCellXfs && styles.name() == u"xf")
            styleFormat.append(styles.attributes().value(u"numFmtId"_s).toInt());
    }
    QHash<QString, QString> cells;
    QXmlStreamReader sheet(zipEntry(fileName, u"xl/worksheets/sheet1.xml"_s));
    while (!sheet.atEnd())
        if (sheet.readNext() == QXmlStreamReader::StartElement && sheet.name() == u"c") {
            // A cell without "s" reads as style 0. A style past the list's end also gives id 0, so
            // either way the cell reads as "General".
            const int style = sheet.attributes().value(u"s"_s).toInt();
            const int id = styleFormat.value(style);
            cells.insert(sheet.attributes().value(u"r"_s).toString(), codes.value(id, QString::number(id)));
        }
    return cells;
}

QString rtfPlainText(const QByteArray &rtf)
{
    // The document's code page (GBK), as raw bytes or as \'hh escapes, and
    // \uN? escapes; control words stay as they are.
    QStringDecoder gbk("GBK");
    QString out;
    QByteArray bytes;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        // "\'" followed by two hex digits becomes one byte, and i skips the three characters after
        // the backslash.
        if (rtf.mid(i, 2) == "\\'" && i + 3 < rtf.size()) {
            bytes += char(rtf.mid(i + 2, 2).toInt(nullptr, 16));
            i += 3;
            continue;
        }
        if (rtf.mid(i, 2) == "\\u" && i + 2 < rtf.size()
            && (rtf[i + 2] == '-' || std::isdigit(uchar(rtf[i + 2])))) {
            qsizetype end = i + 3;
            while (end < rtf.size() && std::isdigit(uchar(rtf[end])))
                ++end;
            out += QString(gbk.decode(bytes));
            bytes.clear();
            // RTF writes a code unit as a signed 16-bit number. The char16_t cast turns -10 into
            // 65526, and a character beyond the BMP arrives as two escapes that together form its
            // surrogate pair.
            out += QChar(char16_t(rtf.mid(i + 2, end - i - 2).toInt()));
            i = end;  // the "?" a reader without Unicode shows
            continue;
        }
        bytes += rtf[i];
    }
    return out + QString(gbk.decode(bytes));
}

QByteArray fileBytes(const QString &fileName)
{
    QFile file(fileName);
    // An unreadable file and an empty one both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Schema::Column column(const QString &name, Schema::ColumnType type, const QString &label)
{
    Schema::Column c;
    c.name = name;
    c.type = type;
    // Only String columns get a size (100); every other type gets 0.
    c.size = type == Schema::ColumnType::String ? 100 : 0;
    c.label = label;
    return c;
}
