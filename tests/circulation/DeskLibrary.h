/*
 * Writes test data straight into the tables over a connection the test supplies: reader categories
 * with their limits, book titles, copies and readers. Each insert returns the new row's key, read
 * back as the largest key in that table. Adding a copy also raises its title's TotalCount, so the
 * counters stay consistent with the rows added here. The reader helpers (value, count, state,
 * loanCount, openLoans, loanRows) run single-value queries on the same connection, so the tests
 * can check what a desk operation wrote.
 */
#pragma once

// A small library for the desk's tests, written straight into the database
// over a test's own connection: categories with their limits (NULL where
// a limit is left empty), titles, copies and readers; each call returns
// the new row's key.

#include "data/Dialect.h"
#include "data/DurEzeConn.h"

#include <QString>
#include <QVariant>

#include <optional>

using namespace Qt::StringLiterals;

// Holds a reference to the connection it is given, so it must not outlive that connection. A
// serial numbers the category names, so repeated calls never repeat a name.
class TDeskLibrary
{
public:
    explicit TDeskLibrary(TDurEzeConn &conn) : m_conn(conn) {}

    // An empty optional becomes a null QVariant, which is bound as SQL NULL; that is how a test
    // leaves a limit unset. For example, category(2) makes a category with 2 books, 30 days, 1
    // renewal of 15 days, named with the next serial.
    int category(std::optional<int> limitBooks, std::optional<int> limitDays = 30,
                 std::optional<int> reLoanTimes = 1, std::optional<int> reLoanDays = 15)
    {
        const auto v = [](std::optional<int> n) { return n ? QVariant(*n) : QVariant(); };
        m_conn.Execute(u"INSERT INTO ReaderCate_tab(ReaderCateName,LimitBooksCount,LimitDays,"
                       "ReLoanTimes,ReLoanDays)VALUES(?,?,?,?,?)"_s,
                       {u"类别%1"_s.arg(++m_serial), v(limitBooks), v(limitDays), v(reLoanTimes),
                        v(reLoanDays)});
        return last(u"ReaderCateID"_s, u"ReaderCate_tab"_s);
    }

    // The counters start at zero, and BookType is always the same literal; TotalCount grows only
    // through copy().
    int title(const QString &name, const QString &isbn = {}, const QString &inputCode = {})
    {
        m_conn.Execute(u"INSERT INTO Books_tab(BookName,ISBNISSN,BookInputCode,BookType,TotalCount,"
                       "LoanCount)VALUES(?,?,?,'图书',0,0)"_s,
                       {name, isbn, inputCode});
        return last(u"BookID"_s, u"Books_tab"_s);
    }

    // Raising TotalCount after the insert keeps it equal to the number of copies added through
    // this helper; loans are not counted here.
    int copy(int bookID, const QString &barcode, const QString &state = u"可借"_s)
    {
        m_conn.Execute(u"INSERT INTO Copies_tab(BookID,BookBarCode,BookState)VALUES(?,?,?)"_s,
                       {bookID, barcode, state});
        m_conn.Execute(u"UPDATE Books_tab SET TotalCount = TotalCount + 1 WHERE BookID = ?"_s, {bookID});
        return last(u"CopyID"_s, u"Copies_tab"_s);
    }

    // An empty reader code is bound as NULL rather than as an empty string. Sex is always written
    // as 1.
    int reader(const QString &name, const QString &card, int categoryID,
               const QString &code = {}, const QString &inputCode = {})
    {
        m_conn.Execute(u"INSERT INTO Readers_tab(ReaderName,CardID,ReaderCode,ReaderInputCode,"
                       "ReaderCateID,Sex)VALUES(?,?,?,?,?,1)"_s,
                       {name, card, code.isEmpty() ? QVariant() : QVariant(code),
                        inputCode, categoryID});
        return last(u"ReaderID"_s, u"Readers_tab"_s);
    }

    QVariant value(const QString &sql, const QVariantList &values = {})
    {
        return m_conn.SingleValue(sql, values);
    }
    // toInt() on a null or missing value gives 0, so a query that finds no row counts as 0.
    int count(const QString &sql, const QVariantList &values = {})
    {
        return value(sql, values).toInt();
    }
    QString state(int copyID)
    {
        return value(u"SELECT BookState FROM Copies_tab WHERE CopyID = ?"_s, {copyID}).toString();
    }
    int loanCount(int bookID)
    {
        return count(u"SELECT LoanCount FROM Books_tab WHERE BookID = ?"_s, {bookID});
    }
    int openLoans(int copyID)
    {
        return count(u"SELECT COUNT(*) FROM LoanList_tab WHERE IsReturn = 0 AND CopyID = ?"_s, {copyID});
    }
    int loanRows()
    {
        return count(u"SELECT COUNT(*) FROM LoanList_tab"_s);
    }

private:
    // Returns the largest key in the table, which is the row just inserted only while nothing else
    // inserts into that table in the meantime; an empty table gives 0. The key and table names are
    // pasted into the SQL text, so only fixed names are passed here.
    int last(const QString &key, const QString &table)
    {
        return m_conn.SingleValue(u"SELECT MAX(%1) FROM %2"_s.arg(key, table)).toInt();
    }

    TDurEzeConn &m_conn;
    // Only category() advances this, to make category names unique.
    int m_serial = 0;
};
