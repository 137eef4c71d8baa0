// Another program on a library's SQLite file, for tests of what two
// processes do to one file (SQLite's locks belong to the process).
//
//   sqlite_peer open FILE [readonly]   opens it; prints "ok" or "error: ..."
//   sqlite_peer write FILE NAME        adds the title NAME in a transaction;
//                                      prints "ok" or "error: ..."
//   sqlite_peer titles FILE            prints "ok" and the number of titles
//   sqlite_peer hold FILE              opens it, prints "ready" and keeps it
//                                      open until its input ends
// The exit code is 0 for "ok" and 1 for an error.

#include "data/DbError.h"
#include "data/DurEzeConn.h"

#include <QCoreApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void say(const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        say(u"error: usage"_s);
        return 2;
    }
    const QString command = args[1];
    TConnectionSettings s;
    s.DBType = 0;
    s.SQLiteFile = args[2];
    s.ReadOnly = command == u"open"_s && args.value(3) == u"readonly"_s;
    try {
        TDurEzeConn conn;
        conn.Open(s);
        if (command == u"write"_s) {
            TTransaction tx(conn);
            conn.Execute(u"INSERT INTO Books_tab (BookName) VALUES (?)"_s, {args.value(3)});
            tx.Commit();
        } else if (command == u"titles"_s) {
            say(u"ok "_s + conn.SingleValue(u"SELECT COUNT(*) FROM Books_tab"_s).toString());
            return 0;
        } else if (command == u"hold"_s) {
            say(u"ready"_s);
            char line[64];
            while (std::fgets(line, sizeof line, stdin)) {
            }
            return 0;
        }
        say(u"ok"_s);
        return 0;
    } catch (const TDbError &e) {
        say(u"error: "_s + e.message());
        return 1;
    }
}
