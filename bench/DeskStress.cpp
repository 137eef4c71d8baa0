// Several circulation desks on one database at once: 4 processes, each a
// desk with its own connection, make 2,500 random loans, returns and
// renewals each on 50 copies and 20 readers with small limits. Afterwards
// the bookkeeping must still hold: no copy with two open loans, every
// LoanCount equal to the recount of open loans, every copy state equal to
// whether an open loan exists, no reader above the limit, and no failure
// shown to the librarian other than the desk's own refusals.
//
//   desk_stress sqlite FILE                (a new SQLite file, WAL)
//   desk_stress postgresql HOST PORT       (a new database on the server)
// Options after those: --desks N (4), --operations N (2500), --bulk N (0):
// one more process adds N titles in one transaction, five times, while the
// desks work, and prints how long each waited for the write lock;
// --plain-wait 1 gives every connection SQLite's own busy wait instead of
// the program's, for comparison.
//
// A run (4 x 2,500) took 14 s on SQLite and 17 s on PostgreSQL on a busy
// 2-core machine; about 1,300 loans, 1,300 returns and 1,000 renewals went
// through, the rest were refused with the desk's messages, and every
// invariant counted 0 on both kinds.
//
// With --bulk 8000 on SQLite (load about 20): with the program's busy wait
// the bulk writer waited 546, 41, 28, 35, 108 ms and 34, 0, 72, 30, 66 ms
// for its five transactions, and no desk was refused (44 s). With SQLite's
// own wait (--plain-wait 1) it waited up to 7.5 s, and 7 and 3 of the
// desks' transactions were refused after 15 s ("数据库正忙") while the
// others went through (52 to 61 s).

#include "circulation/LoanAndReturnRules.h"
#include "data/AppConfig.h"
#include "data/DMPas.h"
#include "data/DbError.h"
#include "data/DbSetup.h"
#include "data/DurEzeConn.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int Copies = 50;
constexpr int Readers = 20;
constexpr int LimitBooks = 3;
constexpr int LimitReLoans = 2;

struct TOptions {
    TConnectionSettings settings;
    int desks = 4;
    int operations = 2500;
    int desk = -1;  // a child: its number
    int bulk = 0;
    bool plainWait = false;
};

// The desks' number for the process that adds titles in bulk.
constexpr int BulkWriter = 1000;

void print(const QString &line)
{
    std::fputs(qPrintable(line + u"\n"_s), stdout);
    std::fflush(stdout);
}

TOptions parse(const QStringList &args)
{
    TOptions o;
    if (args.size() < 3)
        throw TDbError(u"用法：desk_stress sqlite 文件 | postgresql 主机 端口 [--desks N] [--operations N]"_s);
    int next = 3;
    if (args[1] == u"sqlite"_s) {
        o.settings.DBType = 0;
        o.settings.SQLiteFile = args[2];
    } else {
        o.settings.DBType = 2;
        o.settings.PgServer = args[2];
        o.settings.PgPort = args.value(3).toInt();
        o.settings.PgUser = u"postgres"_s;
        o.settings.PgDBName = u"desk_stress"_s;
        next = 4;
    }
    for (int i = next; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--desks"_s)
            o.desks = args[i + 1].toInt();
        else if (args[i] == u"--operations"_s)
            o.operations = args[i + 1].toInt();
        else if (args[i] == u"--desk"_s)
            o.desk = args[i + 1].toInt();
        else if (args[i] == u"--bulk"_s)
            o.bulk = args[i + 1].toInt();
        else if (args[i] == u"--plain-wait"_s)
            o.plainWait = args[i + 1].toInt() != 0;
    }
    return o;
}

void seed(const TConnectionSettings &settings)
{
    if (settings.isSQLite())
        QFile::remove(settings.SQLiteFile);
    else if (DatabaseExists(settings))
        DropDatabase(settings);
    CreateDatabase(settings);
    TDurEzeConn conn;
    conn.Open(settings);
    TTransaction tx(conn);
    conn.Execute(u"INSERT INTO ReaderCate_tab(ReaderCateName,LimitBooksCount,LimitDays,ReLoanTimes,ReLoanDays)"
                 "VALUES('压力测试',?,30,?,15)"_s,
                 {LimitBooks, LimitReLoans});
    const QVariant cate = conn.SingleValue(u"SELECT MAX(ReaderCateID) FROM ReaderCate_tab"_s);
    for (int b = 1; b <= Copies / 5; ++b) {
        conn.Execute(u"INSERT INTO Books_tab(BookName,BookType,TotalCount,LoanCount)VALUES(?,'图书',5,0)"_s,
                     {u"书目%1"_s.arg(b)});
        const QVariant book = conn.SingleValue(u"SELECT MAX(BookID) FROM Books_tab"_s);
        for (int c = 1; c <= 5; ++c)
            conn.Execute(u"INSERT INTO Copies_tab(BookID,BookBarCode,BookState)VALUES(?,?,'可借')"_s,
                         {book, u"S%1-%2"_s.arg(b).arg(c)});
    }
    for (int r = 1; r <= Readers; ++r)
        conn.Execute(u"INSERT INTO Readers_tab(ReaderName,CardID,ReaderCateID,Sex)VALUES(?,?,?,1)"_s,
                     {u"读者%1"_s.arg(r), u"SC%1"_s.arg(r), cate});
    tx.Commit();
}

// SQLite's own busy wait in place of the connection's.
void plainWait(TDurEzeConn &conn, const TOptions &o)
{
    if (o.plainWait && o.settings.isSQLite())
        conn.Execute(u"PRAGMA busy_timeout = %1"_s.arg(conn.LockTimeout()));
}

// Adds o.bulk titles in one transaction, five times; prints how long each
// waited for the write lock ("bulk WAITED_MS") or why it was refused.
int runBulk(const TOptions &o)
{
    TDurEzeConn conn;
    conn.Open(o.settings);
    plainWait(conn, o);
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer waited;
        waited.start();
        try {
            TTransaction tx(conn);
            const qint64 ms = waited.elapsed();
            for (int i = 0; i < o.bulk; ++i)
                conn.Execute(u"INSERT INTO Books_tab(BookName,BookType,TotalCount,LoanCount)VALUES(?,'图书',0,0)"_s,
                             {u"批量%1-%2"_s.arg(round).arg(i)});
            tx.Commit();
            print(u"bulk %1"_s.arg(ms));
        } catch (const TDbError &e) {
            print(u"bulk-refused %1 %2"_s.arg(waited.elapsed()).arg(e.message()));
        }
    }
    return 0;
}

// One desk: random operations; prints "outcome count" lines and any
// failure that would have reached the librarian as an error box.
int runDesk(const TOptions &o)
{
    if (o.desk == BulkWriter)
        return runBulk(o);
    TDM1 dm;
    if (!dm.ConnectDatabase(o.settings)) {
        print(u"error "_s + dm.ConnectError());
        return 1;
    }
    TDurEzeConn &conn = dm.DurEzeConn;
    plainWait(conn, o);
    QList<int> copies, readers;
    for (QSqlQuery q = conn.Select(u"SELECT CopyID FROM Copies_tab"_s); q.next();)
        copies.append(q.value(0).toInt());
    for (QSqlQuery q = conn.Select(u"SELECT ReaderID FROM Readers_tab"_s); q.next();)
        readers.append(q.value(0).toInt());
    QRandomGenerator random(quint32(1000 + o.desk));
    QMap<QString, int> counts;
    QStringList errors;
    for (int i = 0; i < o.operations; ++i) {
        const int copy = copies[random.bounded(copies.size())];
        const auto type = TBusinessType(random.bounded(3));
        int reader = readers[random.bounded(readers.size())];
        try {
            // As at the desk: a copy that is out brings its borrower.
            if (const int borrower = GetBorrowerID(conn, copy); borrower != 0 && random.bounded(4) != 0)
                reader = borrower;
            const TDeskOutcome outcome = RunBusiness(type, conn, copy, reader, u"desk%1"_s.arg(o.desk));
            const QString name = outcome == TDeskOutcome::Done ? u"done"_s : DeskOutcomeMessage(outcome);
            ++counts[QString::number(int(type)) + u" "_s + name];
        } catch (const TDbError &e) {
            errors << e.fullText().simplified();
        }
    }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        print(u"count %1 %2"_s.arg(it.value()).arg(it.key()));
    for (const QString &e : errors)
        print(u"error "_s + e);
    return 0;
}

int figure(TDurEzeConn &conn, const QString &sql)
{
    return conn.SingleValue(sql).toInt();
}

int runAll(const TOptions &o, const QString &program, const QStringList &args)
{
    seed(o.settings);
    QElapsedTimer clock;
    clock.start();
    QList<QProcess *> desks;
    for (int d = 0; d < o.desks; ++d) {
        auto *p = new QProcess;
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(program, args + QStringList{u"--desk"_s, QString::number(d)});
        desks << p;
    }
    if (o.bulk > 0) {
        auto *p = new QProcess;
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(program, args + QStringList{u"--desk"_s, QString::number(BulkWriter)});
        desks << p;
    }
    QMap<QString, int> totals;
    QStringList bulkWaits;
    int bulkRefused = 0;
    int errors = 0;
    for (QProcess *p : desks) {
        p->waitForFinished(-1);
        const QStringList lines = QString::fromUtf8(p->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            if (line.startsWith(u"count "_s)) {
                const QString rest = line.mid(6);
                const int space = rest.indexOf(u' ');
                totals[rest.mid(space + 1)] += rest.left(space).toInt();
            } else if (line.startsWith(u"bulk "_s)) {
                bulkWaits << line.mid(5);
            } else if (line.startsWith(u"bulk-refused "_s)) {
                ++bulkRefused;
                print(u"  "_s + line);
            } else if (line.startsWith(u"error "_s)) {
                ++errors;
                print(u"  "_s + line);
            }
        }
        if (p->exitCode() != 0)
            ++errors;
        delete p;
    }
    const double seconds = clock.elapsed() / 1000.0;

    TDurEzeConn conn;
    conn.Open(o.settings);
    static const QStringList types{u"借书"_s, u"还书"_s, u"续借"_s};
    print(u"%1: %2 desks x %3 operations in %4 s"_s.arg(conn.Dialect().KindText())
              .arg(o.desks)
              .arg(o.operations)
              .arg(seconds, 0, 'f', 1));
    for (auto it = totals.cbegin(); it != totals.cend(); ++it)
        print(u"  %1 %2: %3"_s.arg(types.value(it.key().left(1).toInt()), it.key().mid(2)).arg(it.value()));
    const QList<std::pair<QString, QString>> invariants{
        {u"copies with two open loans"_s,
         u"SELECT COUNT(*) FROM (SELECT CopyID FROM LoanList_tab WHERE IsReturn = 0 GROUP BY CopyID"
         " HAVING COUNT(*) > 1) x"_s},
        {u"titles whose LoanCount differs from the recount"_s,
         u"SELECT COUNT(*) FROM Books_tab b WHERE LoanCount <> (SELECT COUNT(*) FROM LoanList_tab l"
         " WHERE l.IsReturn = 0 AND l.BookID = b.BookID)"_s},
        {u"copies whose state differs from their open loans"_s,
         u"SELECT COUNT(*) FROM Copies_tab c WHERE (BookState = '借出') <> EXISTS (SELECT 1 FROM"
         " LoanList_tab l WHERE l.IsReturn = 0 AND l.CopyID = c.CopyID)"_s},
        {u"readers above the limit"_s,
         u"SELECT COUNT(*) FROM (SELECT ReaderID FROM LoanList_tab WHERE IsReturn = 0 GROUP BY ReaderID"
         " HAVING COUNT(*) > %1) x"_s.arg(LimitBooks)},
        {u"loans renewed above the limit"_s,
         u"SELECT COUNT(*) FROM LoanList_tab WHERE ReLoanTimes > %1"_s.arg(LimitReLoans)},
    };
    int bad = errors + bulkRefused;
    for (const auto &[name, sql] : invariants) {
        const int n = figure(conn, sql);
        bad += n;
        print(u"  %1: %2"_s.arg(name).arg(n));
    }
    print(u"  errors other than the desk's messages: %1"_s.arg(errors));
    if (o.bulk > 0)
        print(u"  bulk of %1 titles: waits %2 ms, refused %3"_s.arg(o.bulk)
                  .arg(bulkWaits.join(u", "_s))
                  .arg(bulkRefused));
    print(u"  open loans at the end: %1, loan records: %2"_s
              .arg(figure(conn, u"SELECT COUNT(*) FROM LoanList_tab WHERE IsReturn = 0"_s))
              .arg(figure(conn, u"SELECT COUNT(*) FROM LoanList_tab"_s)));
    return bad == 0 ? 0 : 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        const QStringList args = app.arguments();
        const TOptions o = parse(args);
        if (o.desk >= 0)
            return runDesk(o);
        return runAll(o, args[0], args.mid(1));
    } catch (const TDbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.fullText()));
        return 1;
    }
}
