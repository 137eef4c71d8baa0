/*
 * Computes the preset date ranges and builds the SQL text of the loan record, overdue and
 * statistics windows from plain dates and enum values. Every date enters the SQL through
 * DateLiteral. The windows cast a combo box index to these enums, so each enum's order follows its
 * list. A value outside an enum falls out of its switch: a preset keeps the current range, and a
 * due category gives an empty string.
 */
#include "LoanRecordRules.h"

#include "data/DbHelpers.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Monday to Sunday.
TDateRange weekOf(const QDate &day)
{
    // dayOfWeek runs from 1 (Monday) to 7 (Sunday). On a Wednesday (3) this steps back two days,
    // and on a Monday it stays on the same day.
    const QDate monday = day.addDays(1 - day.dayOfWeek());
    return {monday, monday.addDays(6)};
}

} // namespace

QString LoanListFindFields()
{
    return u"IsReturn;LoanDate;LoanTime;ShouldReturnDate;BookBarCode;BookCode;BookName;BookType;"
           "BookInputCode;CardID;ReaderCode;ReaderName;ReaderCateName;Sex;ReaderInputCode;DeptName;"
           "ReLoanTimes;ReLoanDate;FactReturnDate;FactReturnTime;LoanOperator;ReturnOperator"_s;
}

QString TodayActivityCondition(const QDate &today)
{
    const QString day = DateLiteral(today);
    // %1 appears three times, and arg fills each of them with the same date literal.
    return u"(LoanDate = %1 OR FactReturnDate = %1 OR ReLoanDate = %1)"_s.arg(day);
}

TDateRange DueRange(TDuePreset preset, const QDate &today, const TDateRange &current)
{
    switch (preset) {
    case TDuePreset::Today: return {today, today};
    // This spans yesterday to tomorrow: three days centred on today.
    case TDuePreset::ThreeDays: return {today.addDays(-1), today.addDays(1)};
    case TDuePreset::ThisWeek: return weekOf(today);
    case TDuePreset::Custom: break;
    }
    return current;
}

QString DueCondition(TDueCategory category, const QDate &a, const QDate &b)
{
    // Ordering the two dates first lets the pickers hold them either way round.
    const QDate lo = std::min(a, b), hi = std::max(a, b);
    switch (category) {
    // All takes everything due up to the later date, overdue loans included. Overdue stops before
    // the earlier date, so a loan due on that very day counts as due, not overdue.
    case TDueCategory::All: return u"ShouldReturnDate <= "_s + DateLiteral(hi);
    case TDueCategory::Due:
        return u"ShouldReturnDate BETWEEN "_s + DateLiteral(lo) + u" AND "_s + DateLiteral(hi);
    case TDueCategory::Overdue: return u"ShouldReturnDate < "_s + DateLiteral(lo);
    }
    return {};
}

TDateRange StatRange(TStatPreset preset, const QDate &today, const TDateRange &current)
{
    switch (preset) {
    case TStatPreset::Today: return {today, today};
    case TStatPreset::ThisWeek: return weekOf(today);
    case TStatPreset::ThisMonth:
        // daysInMonth gives the month's last day, from 28 to 31.
        return {QDate(today.year(), today.month(), 1),
                QDate(today.year(), today.month(), today.daysInMonth())};
    case TStatPreset::ThisYear: return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    case TStatPreset::Custom: break;
    }
    return current;
}

QString LoanStatSql(TStatList list, const QDate &from, const QDate &to)
{
    const bool books = list == TStatList::Books;
    const QString id = books ? u"BookID"_s : u"ReaderID"_s;
    // This path is taken whenever the range is exactly 1 January to 31 December of the start
    // date's year. That holds for the 本年 preset and also for those two dates picked by hand.
    if (from == QDate(from.year(), 1, 1) && to == QDate(from.year(), 12, 31)) {
        // A calendar year is read from its tally down the ranking's index,
        // the names looked up for the rows shown only; counting a year's
        // loans took over a second at two million loans.
        const QString tally = books ? u"LoanYearBook_tab"_s : u"LoanYearReader_tab"_s;
        // Each name column is a correlated subquery on the same ID. A tally row whose ID has no
        // matching title or reader therefore shows nulls rather than being dropped.
        const auto of = [&](const QString &table, const QString &column) -> QString {
            return u"(SELECT t."_s + column + u" FROM "_s + table + u" t WHERE t."_s + id + u" = x."_s + id
                   + u") AS "_s + column;
        };
        QStringList columns{u"x.LoanCount"_s};
        if (books) {
            columns << of(u"Books_tab"_s, u"BookName"_s) << of(u"Books_tab"_s, u"BookType"_s);
        } else {
            for (const QString &column : {u"ReaderCode"_s, u"CardID"_s, u"ReaderName"_s, u"Sex"_s})
                columns << of(u"Readers_tab"_s, column);
            // The category name needs a join through the reader's category ID, so it is written
            // out rather than built by `of`.
            columns << u"(SELECT c.ReaderCateName FROM Readers_tab t JOIN ReaderCate_tab c"
                       " ON c.ReaderCateID = t.ReaderCateID WHERE t.ReaderID = x.ReaderID) AS ReaderCateName"_s
                    << of(u"Readers_tab"_s, u"DeptName"_s);
        }
        // Equal counts are ordered by ID, so the ranking's order, and with it the chart's first
        // bars, is the same on every run.
        return u"SELECT "_s + columns.join(u", "_s) + u" FROM "_s + tally + u" x WHERE x.LoanYear = "_s
               + QString::number(from.year()) + u" ORDER BY x.LoanCount DESC, x."_s + id;
    }
    // Counted on the loan table alone, then named: grouping the joined view
    // by its name columns took twenty times as long over a year of loans.
    const QString counted = u"(SELECT "_s + id + u", COUNT(*) AS LoanCount FROM LoanList_tab"
                            " WHERE LoanDate BETWEEN "_s + DateLiteral(from) + u" AND "_s + DateLiteral(to)
                            + u" GROUP BY "_s + id + u") x"_s;
    // The LEFT JOIN keeps the counts of IDs missing from the name table, with null names.
    if (books)
        return u"SELECT x.LoanCount, b.BookName, b.BookType FROM "_s + counted
               + u" LEFT JOIN Books_tab b ON b.BookID = x.BookID ORDER BY x.LoanCount DESC, x.BookID"_s;
    return u"SELECT x.LoanCount, r.ReaderCode, r.CardID, r.ReaderName, r.Sex, rc.ReaderCateName, r.DeptName"
           " FROM "_s + counted
           + u" LEFT JOIN Readers_tab r ON r.ReaderID = x.ReaderID"
             " LEFT JOIN ReaderCate_tab rc ON rc.ReaderCateID = r.ReaderCateID"
             " ORDER BY x.LoanCount DESC, x.ReaderID"_s;
}

QString LoanStatLabelField(TStatList list)
{
    return list == TStatList::Books ? u"BookName"_s : u"ReaderName"_s;
}
