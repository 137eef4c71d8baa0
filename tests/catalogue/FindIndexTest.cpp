// The search index gives the "contains" searches exactly the rows of the
// plain LIKE, for every indexed column, term length and kind of character,
// and keeps giving them after inserts, updates, deletes and a merge; the
// index is what answers; it is made by the upgrade and made again on demand.
// Linked with the core only.

#include "support/DataModuleFixture.h"

#include "catalogue/BookRules.h"
#include "data/DbError.h"
#include "data/DbSetup.h"
#include "data/Dialect.h"
#include "data/FindIndex.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Values that try the index's seams: letters with and without case, in
// ASCII and beyond (the Kelvin sign and the long s fold to ASCII letters
// elsewhere, never in LIKE), characters outside the BMP, wildcards,
// quotes, backslashes and blanks in the data, empty and missing values.
// None longer than the narrowest indexed column (20).
const QList<QVariant> &pool()
{
    static const QList<QVariant> values{
        u"中华人民共和国史"_s, u"徽州文化研究"_s,   u"历史%第4版"_s,  u"Learning C++"_s,
        u"LEARNING qt"_s,     u"learning_rust"_s,   u"O'Reilly 指南"_s, u"100% 纯"_s,
        u"a\\b"_s,            u"Äbc äBC"_s,         u"Σίσυφος σ"_s,    u"\u212A-Kelvin"_s,
        u"\u017Ftar"_s,       u"𠀀𠀁 扩展"_s,       u"  前后空格 "_s,   u"G000000123"_s,
        u"TP312/1"_s,         u"978-7-5494-0001-0"_s, QString(),       QVariant(),
        u"ab"_s,              u"x"_s,               u"Straße"_s,       u"İstanbul"_s,
        u"史"_s,              u"行一\n行二\t表"_s,
    };
    return values;
}

// Every length from one character to six, with and without wildcards.
const QStringList &terms()
{
    static const QStringList t{
        u"史"_s,  u"徽州"_s, u"人民共"_s, u"中华人民共和"_s, u"a"_s, u"A"_s, u"ab"_s, u"AB"_s,
        u"abc"_s, u"ARN"_s, u"learning"_s, u"Learn%qt"_s, u"ng_R"_s, u"g_Q"_s, u"0%纯"_s,
        u"%"_s,   u"_"_s,   u"__"_s,   u"%%a"_s, u"'"_s, u"O'R"_s, u"\\"_s, u"a\\"_s, u"ä"_s,
        u"Ä"_s,   u"äbc"_s, u"σ"_s,   u"Σ"_s,   u"k"_s,  u"\u212A"_s, u"s"_s, u"\u017F"_s,
        u"𠀀"_s, u"𠀀𠀁"_s, u"𠀁 扩"_s, u" "_s, u"格 "_s, u"  前"_s, u"000"_s, u"00"_s,
        u"0"_s,   u"12"_s,  u"/1"_s,  u"TP3"_s, u"-7-"_s, u"ss"_s, u"ß"_s, u"i"_s, u"İ"_s,
        u"x_"_s,  u"_x"_s,  u"a%b"_s, u"史 "_s, u"\n"_s, u"一\n"_s, u"\t表"_s, u"行二\t"_s,
    };
    return t;
}

class FindIndexTest : public DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addRows(0);
    }

    // One round of titles, copies and readers, each column taking the pool
    // in its own rotation.
    void addRows(int round)
    {
        const QList<QVariant> &p = pool();
        const qsizetype n = p.size();
        const QStringList &bookCols = FindIndexedTables().at(0).columns;
        QStringList marks;
        for (qsizetype j = 0; j < bookCols.size(); ++j)
            marks.append(u"?"_s);
        for (qsizetype i = 0; i < n; ++i) {
            QVariantList values;
            for (qsizetype j = 0; j < bookCols.size(); ++j)
                values.append(p.at((i + (3 + round) * j) % n));
            exec(u"INSERT INTO Books_tab (%1) VALUES (%2)"_s.arg(bookCols.join(u", "_s),
                                                                 marks.join(u", "_s)),
                 values);
        }
        const QVariantList books = ids(u"SELECT BookID FROM Books_tab ORDER BY BookID"_s);
        for (qsizetype i = 0; i < n; ++i) {
            // Barcodes are unique: one empty one at most.
            const QVariant barcode = p.at(i).toString().isEmpty() && !p.at(i).isNull()
                                         ? QVariant(u"空%1"_s.arg(round))
                                         : (p.at(i).isNull() ? p.at(i)
                                                             : QVariant(p.at(i).toString()
                                                                        + QString::number(round)));
            exec(u"INSERT INTO Copies_tab (BookID, BookBarCode, BookCode) VALUES (?, ?, ?)"_s,
                 {books.at((i * 7 + round) % books.size()), barcode, p.at((i + 5 + round) % n)});
            exec(u"INSERT INTO Readers_tab (ReaderName, ReaderInputCode) VALUES (?, ?)"_s,
                 {p.at((i + round) % n), p.at((i + 7 + round) % n)});
        }
    }

    QVariantList ids(const QString &sql)
    {
        QVariantList out;
        QSqlQuery q = db->conn().Select(sql);
        while (q.next())
            out.append(q.value(0));
        return out;
    }
    QSet<qint64> keys(const QString &sql)
    {
        QSet<qint64> out;
        for (const QVariant &v : ids(sql))
            out.insert(v.toLongLong());
        return out;
    }

    // Every term on every indexed column, through the index and through the
    // plain LIKE; and the book list's quick find against its LIKE form.
    // Returns how many rows the searches found, so a caller can tell the
    // data was there to find.
    int expectSameRows(const QString &when)
    {
        SCOPED_TRACE(when.toStdString());
        const TDialect &dialect = dm->Dialect();
        const bool sqlite = GetParam() == DatabaseKind::SQLite;
        int found = 0;
        for (const TFindIndexedTable &t : FindIndexedTables()) {
            for (const QString &column : t.columns) {
                for (const QString &term : terms()) {
                    SCOPED_TRACE(QString(t.table + u'.' + column + u" / "_s + term).toStdString());
                    const QString like = dialect.LikeCondition(column, term, TLikeMatch::Contains, true);
                    const QString indexed = ContainsCondition(dm->DurEzeConn, t.table, column, term);
                    const QString select = u"SELECT %1 FROM %2 WHERE "_s.arg(t.key, t.table);
                    const QSet<qint64> expected = keys(select + like);
                    EXPECT_EQ(keys(select + indexed), expected);
                    found += int(expected.size());
                    // Anything but wildcards alone goes through the index:
                    // on SQLite always (but a short piece holding a control
                    // character, where SQLite's short pieces are cut), on
                    // PostgreSQL below three characters (from three on,
                    // pg_trgm may answer the LIKE itself).
                    const bool onlyWildcards = QString(term).remove(u'%').remove(u'_').isEmpty();
                    const bool anyLongPiece = term.split(QRegularExpression(u"[%_]"_s))
                                                  .filter(QRegularExpression(u"^.{3,}$"_s))
                                                  .size() > 0;
                    const bool control = term.contains(QRegularExpression(u"[\\x00-\\x1f]"_s));
                    if (!onlyWildcards && (sqlite ? anyLongPiece || !control : !anyLongPiece)) {
                        EXPECT_NE(indexed, like);
                    }
                }
            }
        }
        for (const TBookFindField &f : BookFindFields()) {
            for (const QString &term : terms()) {
                SCOPED_TRACE(QString(f.fieldName + u" / "_s + term).toStdString());
                const QString like = dialect.LikeCondition(f.fieldName, term, TLikeMatch::Contains, true);
                const bool ofCopies = IsFindIndexed(u"Copies_tab"_s, f.fieldName);
                const QString plain = dm->BooksBaseSQL + u" AND "_s
                    + (ofCopies ? u"BookID IN(SELECT BookID FROM Copies_tab WHERE "_s + like + u")"_s
                                : like);
                EXPECT_EQ(keys(u"SELECT BookID FROM ("_s + BuildBookFindSQL(f.fieldName, term)
                               + u") vm_q"_s),
                          keys(u"SELECT BookID FROM ("_s + plain + u") vm_q"_s));
            }
        }
        return found;
    }
};

TEST_P(FindIndexTest, SameRowsAsTheLikeThroughEveryChange)
{
    EXPECT_GT(expectSameRows(u"as inserted"_s), 500);

    addRows(1);
    expectSameRows(u"after a second round of inserts"_s);

    // Values move between columns and rows, keys included.
    exec(u"UPDATE Books_tab SET BookName = Author, Author = BookName, Keywords = NULL"
         " WHERE BookID % 2 = 0"_s);
    exec(u"UPDATE Books_tab SET Publisher = 'x史ab' WHERE BookID % 5 = 1"_s);
    exec(u"UPDATE Copies_tab SET BookCode = BookBarCode, BookBarCode = BookBarCode || '+'"
         " WHERE CopyID % 3 = 0"_s);
    exec(u"UPDATE Readers_tab SET ReaderName = ReaderInputCode, ReaderInputCode = ''"
         " WHERE ReaderID % 2 = 1"_s);
    exec(u"UPDATE Readers_tab SET ReaderID = ReaderID + 1000 WHERE ReaderID % 4 = 0"_s);
    expectSameRows(u"after updates"_s);

    exec(u"DELETE FROM Copies_tab WHERE CopyID % 4 = 1"_s);
    exec(u"DELETE FROM Copies_tab WHERE BookID % 3 = 0"_s);
    exec(u"DELETE FROM Books_tab WHERE BookID % 3 = 0"_s);
    exec(u"DELETE FROM Readers_tab WHERE ReaderID % 5 = 2"_s);
    expectSameRows(u"after deletes"_s);

    const QVariantList books = ids(u"SELECT BookID FROM Books_tab ORDER BY BookID"_s);
    ASSERT_GE(books.size(), 6);
    MergeBooks(books.at(0).toLongLong(),
               {books.at(1).toLongLong(), books.at(2).toLongLong(), books.at(5).toLongLong()});
    EXPECT_EQ(single(u"SELECT COUNT(*) FROM Books_tab WHERE BookID IN (?, ?, ?)"_s,
                     {books.at(1), books.at(2), books.at(5)})
                  .toInt(),
              0);
    expectSameRows(u"after a merge"_s);

    // Made afresh from the rows, the index finds the same.
    RebuildFindIndex(db->conn());
    expectSameRows(u"after a rebuild"_s);
}

// The index answers: the database's own plan reads it, not every row.
TEST_P(FindIndexTest, ThePlanReadsTheIndex)
{
    const bool sqlite = GetParam() == DatabaseKind::SQLite;
    if (!sqlite) {
        // A handful of rows would be read whole, or down another index, anyway.
        for (const char *kind : {"seqscan", "indexscan", "indexonlyscan"})
            db->conn().Execute(u"SET enable_%1 = off"_s.arg(QLatin1String(kind)));
    }
    struct Case {
        QString table;
        QString column;
        QString term;
        QString sqliteReads;
        QString postgresReads;
    };
    const QList<Case> cases{
        {u"Books_tab"_s, u"BookName"_s, u"人民共和"_s, u"BookFind_fts"_s, u"books_bookname_trgm"_s},
        {u"Books_tab"_s, u"Publisher"_s, u"史"_s, u"BookGram_fts"_s, u"books_publisher_gram"_s},
        {u"Books_tab"_s, u"Author"_s, u"Le%ar"_s, u"BookGram_fts"_s, u"books_author_gram"_s},
        {u"Copies_tab"_s, u"BookBarCode"_s, u"0001"_s, u"CopyFind_fts"_s, u"copies_bookbarcode_trgm"_s},
        {u"Readers_tab"_s, u"ReaderInputCode"_s, u"ab"_s, u"ReaderGram_fts"_s,
         u"readers_readerinputcode_gram"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.column + u" / "_s + c.term).toStdString());
        const QString sql = u"SELECT * FROM %1 WHERE "_s.arg(c.table)
                            + ContainsCondition(dm->DurEzeConn, c.table, c.column, c.term);
        QStringList plan;
        QSqlQuery q = db->conn().Select((sqlite ? u"EXPLAIN QUERY PLAN "_s : u"EXPLAIN "_s) + sql);
        while (q.next())
            plan.append(q.value(sqlite ? 3 : 0).toString());
        EXPECT_TRUE(plan.join(u'\n').contains(sqlite ? c.sqliteReads : c.postgresReads))
            << plan.join(u'\n').toStdString();
    }
}

TEST_P(FindIndexTest, AnOlderDatabaseGainsTheIndexAndTheToolRebuildsIt)
{
    DropFindIndex(db->conn());
    exec(u"UPDATE DbVersion_tab SET Version = 4"_s);
    // Titles written while there was no index are found once it is made.
    exec(u"INSERT INTO Books_tab (BookName) VALUES ('没有索引时录入的书')"_s);
    EXPECT_EQ(UpgradeSchema(db->conn()), CurrentSchemaVersion - 4);
    EXPECT_EQ(SchemaVersion(db->conn()), CurrentSchemaVersion);
    const QString sql = u"SELECT BookName FROM Books_tab WHERE "_s
                        + ContainsCondition(dm->DurEzeConn, u"Books_tab"_s, u"BookName"_s, u"索引时"_s);
    EXPECT_EQ(single(sql).toString(), u"没有索引时录入的书"_s);
    expectSameRows(u"after the upgrade"_s);

    // The rebuild of a database whose index a careless hand emptied.
    if (GetParam() == DatabaseKind::SQLite)
        exec(u"INSERT INTO BookFind_fts(BookFind_fts) VALUES('delete-all')"_s);
    RebuildFindIndex(db->conn());
    EXPECT_EQ(single(sql).toString(), u"没有索引时录入的书"_s);
}

// A piece in so many copies that reading them all would hold up the first
// screen: on SQLite each title in the list's order asks for its own copies
// (PostgreSQL names the titles through its index, or its planner picks the
// order); the titles found are the LIKE's.
TEST_P(FindIndexTest, CommonPiecesOfCopiesAreFoundTitleByTitle)
{
    exec(u"INSERT INTO Copies_tab (BookID, BookBarCode, BookCode)"
         " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10050)"
         " SELECT (SELECT MIN(BookID) FROM Books_tab) + i % 7, 'QZ' || i, 'QZ' FROM n"_s);
    if (GetParam() == DatabaseKind::PostgreSQL)
        db->conn().Execute(u"ANALYZE Copies_tab"_s);  // as the server's autovacuum soon does
    for (const QString &field : {u"BookBarCode"_s, u"BookCode"_s}) {
        SCOPED_TRACE(field.toStdString());
        const QString found = BuildBookFindSQL(field, u"qz"_s);
        EXPECT_EQ(found.contains(u"EXISTS"_s), GetParam() == DatabaseKind::SQLite) << found.toStdString();
        const QString like = dm->Dialect().LikeCondition(field, u"qz"_s, TLikeMatch::Contains, true);
        EXPECT_EQ(keys(u"SELECT BookID FROM ("_s + found + u") vm_q"_s),
                  keys(u"SELECT BookID FROM ("_s + dm->BooksBaseSQL
                       + u" AND BookID IN (SELECT BookID FROM Copies_tab WHERE "_s + like + u")) vm_q"_s));
        EXPECT_EQ(keys(u"SELECT BookID FROM ("_s + found + u") vm_q"_s).size(), 7);
    }
}

// A code whose ends nearly every row shares ("978-7-" of an ISBN) is asked
// of PostgreSQL's trigram index without them: those trigrams would cost it
// far more than they narrow. The rows are the LIKE's.
TEST_P(FindIndexTest, CodesAreAskedForWithoutTheirCommonEnds)
{
    if (GetParam() != DatabaseKind::PostgreSQL)
        GTEST_SKIP() << "SQLite weighs each trigram itself";
    exec(u"INSERT INTO Books_tab (BookName, ISBNISSN)"
         " SELECT '编码' || i, '978-7-' || (5000 + i) || '-0' FROM generate_series(1, 600) i"_s);
    db->conn().Execute(u"ANALYZE Books_tab"_s);  // as the server's autovacuum soon does
    const QString asked =
        ContainsCondition(dm->DurEzeConn, u"Books_tab"_s, u"ISBNISSN"_s, u"978-7-5123-0"_s);
    EXPECT_TRUE(asked.contains(u"'%5123-%'"_s)) << asked.toStdString();
    for (const QString &term : {u"978-7-5123-0"_s, u"7-5123"_s, u"5%3-0"_s, u"-0"_s, u"978-7-"_s}) {
        SCOPED_TRACE(term.toStdString());
        const QString like = dm->Dialect().LikeCondition(u"ISBNISSN"_s, term, TLikeMatch::Contains, true);
        EXPECT_EQ(keys(u"SELECT BookID FROM Books_tab WHERE "_s
                       + ContainsCondition(dm->DurEzeConn, u"Books_tab"_s, u"ISBNISSN"_s, term)),
                  keys(u"SELECT BookID FROM Books_tab WHERE "_s + like));
    }
}

// A value the index cannot take apart is refused in the program's words,
// and nothing of it is written.
TEST_P(FindIndexTest, ATooLongValueIsRefusedWholly)
{
    if (GetParam() != DatabaseKind::SQLite)
        GTEST_SKIP() << "PostgreSQL keeps the columns' sizes itself";
    const int before = single(u"SELECT COUNT(*) FROM Books_tab"_s).toInt();
    try {
        exec(u"INSERT INTO Books_tab (BookName) VALUES (?)"_s, {QString(5000, u'长')});
        ADD_FAILURE() << "a 5000-character title was taken";
    } catch (const TDbError &e) {
        EXPECT_EQ(e.message(), FindIndexTooLongMessage());
    }
    EXPECT_EQ(single(u"SELECT COUNT(*) FROM Books_tab"_s).toInt(), before);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, FindIndexTest, BothKinds, KindName);

} // namespace
