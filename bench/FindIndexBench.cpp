// The search index behind the quick find, the desk's and the public
// catalogue's lookups, on the generated catalogue of a million titles:
// for each term (one, two, three and six characters and more; Chinese,
// ASCII letters, digits; common and rare; with wildcards) on each of the
// quick find's fields and the readers' name and input code:
//   first_ms   the first screen as the book list reads it (the statement
//              built, the first 257 rows in key order), through the index
//   count_ms   the record count, through the index
//   like_*     the same through the plain LIKE scan
//   first_x, count_x   how many times faster the index is
//   rows       the count; the run stops with an error unless the index and
//              the LIKE give the same first screen and the same count
// and the index's size on disk and its cost per inserted title (titles
// written with two copies each, in transactions that are rolled back, with
// and without the index).
//
// $VELLUMARK_BENCH_KIND chooses the database kind (see BenchCatalogue.h);
// the first run upgrades a catalogue made before the index, which builds it.
// With $VELLUMARK_BENCH_SHOW_SQL set, each search's statement is printed.
//
// Measured on the generated catalogue (1,000,000 titles, 1,999,701 copies,
// 100,000 readers) on a quiet 2-core machine, best of three, in ms: first
// screen / count through the index, the scan's beside them.
//                                    SQLite                       PostgreSQL
//   rare terms (0 to 1,500 rows)
//     Author 卢超敏 (1)                 0.20 / 0.07 (263 / 111)    0.40 / 0.48 (170 / 86)
//     BookName 算法案例分析 (1,050)     2.0 / 0.85  (44 / 112)     3.9 / 4.0   (190 / 75)
//     Keywords 语言；麦 (1,089)        1.3 / 0.68  (41 / 246)     3.7 / 2.9   (48 / 183)
//     BookType 期刊 (0)                0.18 / 0.07 (241 / 246)    0.42 / 0.50 (148 / 148)
//     BookCode F49/3499 (1)            1.5 / 0.39  (302 / 297)    1.9 / 2.0   (357 / 359)
//     ISBNISSN 5494-0 (1,433)          3.4 / 1.9   (40 / 116)     6.2 / 6.4   (36 / 184)
//     readers, 1 to 3 characters       0.1-0.8                    0.3-1.4
//   digit strings whose every trigram is common
//     BookBarCode 0070000 (6)          5.2 / 3.6   (330 / 330)    4.2 / 4.1   (219 / 219)
//     BookBarCode G000123456 (1)       2.9 / 0.79  (303 / 304)    0.85 / 0.91 (345 / 343)
//     ISBNISSN 978-7-5494-0001-0 (3)   3.6 / 0.80  (267 / 122)    5.1 / 5.1   (186 / 189)
//   middling terms (4,000 to 15,000 rows)
//     BookName 徽, 徽州, 海洋           2.0-2.5 / 4.6-5.9 (4.7-5.3) 5.5-6.4 / 72-73 (5.4-5.8)
//     CateCode n4 (8,032)              2.1 / 6.9   (5.7 / 96)     6.6 / 113   (6.4 / 113)
//     CateCode N49 (4,044)             1.7 / 3.6   (10 / 94)      4.9 / 3.1   (12 / 116)
//     Author 卢 (10,714)               2.3 / 8.7   (5.3 / 111)    4.2 / 87    (4.4 / 86)
//     BookCode B5 (4,268)              6.8 / 8.0   (298 / 314)    8.3 / 14    (29 / 363)
//     Publisher 广西美术出版社 (14,485)  4.6 / 73    (3.9 / 119)    3.2 / 60    (3.6 / 78)
//   two pieces, each common, a rare pair
//     BookName 历史%第4版 (1,238)       4.7 / 3.1   (38 / 112)     3.9 / 4.9   (191 / 73)
//   common terms (a screenful found at once; the count reads them all)
//     BookName 的 (249,381)            1.1 / 69                   1.1 / 79
//     BookBarCode 7 (535,115)          1.4 / 1,226 (404 / 581)    0.87 / 480
//     BookType 图 (every title)        0.93 / 201                 0.42 / 163
//   index size on disk                 662 MB                     642 MB
//   titles written per second, two copies each:
//     bulk, without the index          63,452                     27,721
//     bulk, with the index              6,416                      3,538
//     a statement a row, with it          602                        804
// SQLite's index proposes rows and the LIKE decides; the scan is taken where
// it costs less for a screenful. PostgreSQL's indexes return their rows
// unordered, so a term held by thousands of rows has them all fetched before
// the first screen, and its scan in key order is taken from 5,000 rows on:
// a middling term takes 5-7 ms either way. A copy's call number held by a
// few thousand copies ("B5") has each of them looked up for its title.
// Every listed term gave the same first screen and count as the scan.

#include "BenchCatalogue.h"

#include "catalogue/BookRules.h"
#include "data/DMPas.h"
#include "data/DemoLibraryBulkInsert.h"
#include "data/DbError.h"
#include "data/Dialect.h"
#include "data/DurEzeConn.h"
#include "data/FindIndex.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

constexpr int Titles = 1000000;
constexpr int FirstPage = 257;
constexpr int Repeats = 3;

TDM1 &module()
{
    static TDM1 *dm = [] {
        auto *m = new TDM1;
        if (!m->ConnectDatabase(BenchCatalogue(Titles)))
            throw TDbError(m->ConnectError());
        return m;
    }();
    return *dm;
}

// The best of a few runs, in milliseconds; `run` returns what it read.
template <typename T>
double bestOf(const std::function<T()> &run, T &result)
{
    double best = 1e12;
    for (int i = 0; i < Repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        result = run();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

QList<qint64> firstScreen(TDurEzeConn &conn, const QString &sql, const QString &key)
{
    QList<qint64> ids;
    QSqlQuery q = conn.Select(u"SELECT * FROM (\n"_s + sql + u"\n) vm_t ORDER BY "_s + key
                              + u" LIMIT "_s + QString::number(FirstPage));
    const int at = q.record().indexOf(key);
    while (q.next())
        ids.append(q.value(at).toLongLong());
    return ids;
}

qint64 countOf(TDurEzeConn &conn, const QString &sql)
{
    return conn.SingleValue(u"SELECT COUNT(*) FROM (\n"_s + sql + u"\n) vm_t"_s).toLongLong();
}

struct TCase {
    QString field;
    QString term;
};

// The statements of a search through the index and through the LIKE.
struct TStatements {
    std::function<QString()> indexed;  // built anew each time, as the window does
    QString like;
    QString key;
};

TStatements statementsFor(const TCase &c)
{
    TDM1 &dm = module();
    // The column in an expression no index covers: the scan itself, as
    // before the index (PostgreSQL's trigram index would answer the LIKE
    // on the bare column).
    const QString like = dm.Dialect().LikeCondition(u"("_s + c.field + u" || '')"_s, c.term,
                                                    TLikeMatch::Contains, true);
    if (c.field.startsWith(u"Reader"_s)) {
        const QString base = u"SELECT * FROM Readers_view WHERE "_s;
        return {[&dm, c, base] {
                    return base + ContainsCondition(dm.DurEzeConn, u"Readers_tab"_s, c.field, c.term);
                },
                base + like, u"ReaderID"_s};
    }
    const bool ofCopies = IsFindIndexed(u"Copies_tab"_s, c.field);
    return {[c] { return BuildBookFindSQL(c.field, c.term); },
            dm.BooksBaseSQL + u" AND "_s
                + (ofCopies ? u"BookID IN(SELECT BookID FROM Copies_tab WHERE "_s + like + u")"_s
                            : like),
            u"BookID"_s};
}

void BM_Find(benchmark::State &state, const TCase &c)
{
    TDurEzeConn &conn = module().DurEzeConn;
    const TStatements s = statementsFor(c);
    QList<qint64> indexedIds, likeIds;
    qint64 indexedCount = 0, likeCount = 0;
    double first = 0, count = 0, likeFirst = 0, likeCountMs = 0;
    if (!qEnvironmentVariableIsEmpty("VELLUMARK_BENCH_SHOW_SQL"))
        qInfo().noquote() << c.field << c.term << "\n" << s.indexed();
    for (auto _ : state) {
        first = bestOf<QList<qint64>>([&] { return firstScreen(conn, s.indexed(), s.key); },
                                      indexedIds);
        const QString indexedSql = s.indexed();
        count = bestOf<qint64>([&] { return countOf(conn, indexedSql); }, indexedCount);
        likeFirst = bestOf<QList<qint64>>([&] { return firstScreen(conn, s.like, s.key); }, likeIds);
        likeCountMs = bestOf<qint64>([&] { return countOf(conn, s.like); }, likeCount);
    }
    if (indexedIds != likeIds || indexedCount != likeCount)
        state.SkipWithError("the index and the LIKE found different rows");
    state.counters["first_ms"] = first;
    state.counters["count_ms"] = count;
    state.counters["like_first_ms"] = likeFirst;
    state.counters["like_count_ms"] = likeCountMs;
    state.counters["first_x"] = likeFirst / first;
    state.counters["count_x"] = likeCountMs / count;
    state.counters["rows"] = double(indexedCount);
    state.SetLabel(BenchKindText().toStdString());
}

// The index's share of the database.
void BM_FindIndexSize(benchmark::State &state)
{
    TDurEzeConn &conn = module().DurEzeConn;
    double megabytes = 0;
    for (auto _ : state) {
        if (conn.Dialect().Kind() == DatabaseKind::SQLite) {
            megabytes = conn.SingleValue(u"SELECT SUM(pgsize) FROM dbstat WHERE name LIKE '%Find_fts%'"
                                         " OR name LIKE '%Gram_fts%' OR name = 'FindSeq_tab'"_s)
                            .toDouble();
        } else {
            megabytes = conn.SingleValue(u"SELECT SUM(pg_relation_size(oid)) FROM pg_class"
                                         " WHERE relkind = 'i' AND (relname LIKE '%\\_trgm'"
                                         " OR relname LIKE '%\\_gram')"_s)
                            .toDouble();
        }
    }
    state.counters["index_MB"] = megabytes / 1048576.0;
    state.SetLabel(BenchKindText().toStdString());
}

// Titles per second written with two copies each, in transactions rolled
// back afterwards. state.range(0): 1 with the index, as an import writes
// them (TBulkInsert: a hundred rows to a statement); 0 the same with the
// index dropped inside the transaction; 2 with the index, one statement per
// row, as the editor saves a title (SQLite's FTS5 writes its pending rows
// out at the end of every statement that opens a savepoint, so this is the
// index's cost per statement).
void BM_FindIndexInsertCost(benchmark::State &state)
{
    TDurEzeConn &conn = module().DurEzeConn;
    const int mode = int(state.range(0));
    const int batch = mode == 2 ? 200 : 5000;
    const QStringList titleColumns{u"BookID"_s, u"ISBNISSN"_s, u"BookName"_s, u"BookInputCode"_s,
                                   u"Author"_s, u"BookType"_s, u"CateCode"_s, u"Publisher"_s,
                                   u"Keywords"_s, u"SeriesName"_s, u"TotalCount"_s};
    const QStringList copyColumns{u"BookID"_s, u"BookBarCode"_s, u"BookCode"_s};
    double seconds = 0;
    for (auto _ : state) {
        conn.BeginTransaction();
        try {
            if (mode == 0)
                DropFindIndex(conn);
            const qint64 first =
                conn.SingleValue(u"SELECT COALESCE(MAX(BookID), 0) + 1 FROM Books_tab"_s).toLongLong();
            QElapsedTimer timer;
            timer.start();
            TBulkInsert titles(conn, u"Books_tab"_s, titleColumns);
            TBulkInsert copies(conn, u"Copies_tab"_s, copyColumns);
            for (int i = 0; i < batch; ++i) {
                const qint64 id = first + i;
                const std::initializer_list<QVariant> title{
                    id, u"978-7-%1-X"_s.arg(id), u"导入的书刊第%1种（第2版）"_s.arg(id),
                    u"DRDSK%1"_s.arg(id), u"作者%1 著"_s.arg(i % 997), u"图书"_s,
                    u"TP%1"_s.arg(i % 300), u"第%1出版社"_s.arg(i % 50),
                    u"导入；测试%1"_s.arg(i % 100), u"丛书%1"_s.arg(i % 20), 2};
                titles.add(title);
                for (int k = 0; k < 2; ++k)
                    copies.add({id, u"IMP%1-%2"_s.arg(id).arg(k), u"TP%1/%2"_s.arg(i % 300).arg(id)});
                if (mode == 2) {
                    titles.flush();
                    copies.flush();
                }
            }
            titles.flush();
            copies.flush();
            seconds = timer.nsecsElapsed() / 1e9;
        } catch (...) {
            conn.Rollback();
            throw;
        }
        conn.Rollback();
    }
    state.counters["titles_per_s"] = batch / seconds;
    state.counters["us_per_title"] = seconds * 1e6 / batch;
    const QString how[] = {u", bulk, without the index"_s, u", bulk, with the index"_s,
                           u", a statement a row, with the index"_s};
    state.SetLabel(QString(BenchKindText() + how[mode]).toStdString());
}

// Each field with terms of the lengths and kinds the catalogue holds; the
// copies' fields are searched through the copies.
const QList<TCase> &cases()
{
    static const QList<TCase> c{
        {u"BookName"_s, u"的"_s},            // one Chinese character, a quarter of the titles
        {u"BookName"_s, u"徽"_s},            // one, rarer
        {u"BookName"_s, u"徽州"_s},
        {u"BookName"_s, u"海洋"_s},
        {u"BookName"_s, u"案例分"_s},
        {u"BookName"_s, u"算法案例分析"_s},
        {u"BookName"_s, u"历史%第4版"_s},    // wildcards as typed
        {u"BookName"_s, u"第_版"_s},
        {u"BookName"_s, u"2"_s},             // a digit
        {u"BookName"_s, u"（第2"_s},
        {u"BookName"_s, u"O'"_s},
        {u"BookInputCode"_s, u"l"_s},        // empty in the generated catalogue
        {u"BookInputCode"_s, u"lsyj"_s},
        {u"Keywords"_s, u"麦田"_s},
        {u"Keywords"_s, u"语言；麦"_s},
        {u"BookCode"_s, u"5"_s},             // the copies' call number
        {u"BookCode"_s, u"B5"_s},
        {u"BookCode"_s, u"F49/3499"_s},
        {u"SeriesName"_s, u"丛"_s},          // empty in the generated catalogue
        {u"BookBarCode"_s, u"7"_s},          // a digit in two million barcodes
        {u"BookBarCode"_s, u"07"_s},
        {u"BookBarCode"_s, u"0070000"_s},
        {u"BookBarCode"_s, u"G000123456"_s}, // one copy
        {u"ISBNISSN"_s, u"49"_s},
        {u"ISBNISSN"_s, u"5494-0"_s},
        {u"ISBNISSN"_s, u"978-7-5494-0001-0"_s},
        {u"Author"_s, u"卢"_s},
        {u"Author"_s, u"超敏"_s},
        {u"Author"_s, u"卢超敏"_s},
        {u"CateCode"_s, u"B"_s},             // an ASCII letter, either case
        {u"CateCode"_s, u"n4"_s},
        {u"CateCode"_s, u"N49"_s},
        {u"BookType"_s, u"图"_s},            // every title
        {u"BookType"_s, u"期刊"_s},
        {u"Publisher"_s, u"美术"_s},
        {u"Publisher"_s, u"广西美术出版社"_s},
        {u"ReaderName"_s, u"超"_s},
        {u"ReaderName"_s, u"程鹏"_s},
        {u"ReaderName"_s, u"唐超怡"_s},
        {u"ReaderInputCode"_s, u"t"_s},      // empty in the generated catalogue
        {u"ReaderInputCode"_s, u"tcy"_s},
    };
    return c;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (const TCase &c : cases())
        benchmark::RegisterBenchmark(QString(u"BM_Find/"_s + c.field + u'/' + c.term).toStdString().c_str(),
                                     [c](benchmark::State &state) { BM_Find(state, c); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    benchmark::RegisterBenchmark("BM_FindIndexSize", BM_FindIndexSize)->Iterations(1);
    benchmark::RegisterBenchmark("BM_FindIndexInsertCost", BM_FindIndexInsertCost)
        ->Arg(1)
        ->Arg(0)
        ->Arg(2)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    return RunBenchmarks(argc, argv);
}
