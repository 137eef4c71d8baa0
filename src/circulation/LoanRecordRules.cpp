#include "LoanRecordRules.h"

#include "data/DbHelpers.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Monday to Sunday.
TDateRange weekOf(const QDate &day)
{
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
    return u"(LoanDate = %1 OR FactReturnDate = %1 OR ReLoanDate = %1)"_s.arg(day);
}

TDateRange DueRange(TDuePreset preset, const QDate &today, const TDateRange &current)
{
    switch (preset) {
    case TDuePreset::Today: return {today, today};
    case TDuePreset::ThreeDays: return {today.addDays(-1), today.addDays(1)};
    case TDuePreset::ThisWeek: return weekOf(today);
    case TDuePreset::Custom: break;
    }
    return current;
}

QString DueCondition(TDueCategory category, const QDate &a, const QDate &b)
{
    const QDate lo = std::min(a, b), hi = std::max(a, b);
    switch (category) {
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
        return {QDate(today.year(), today.month(), 1),
                QDate(today.year(), today.month(), today.daysInMonth())};
    case TStatPreset::ThisYear: return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    case TStatPreset::Custom: break;
    }
    return current;
}

QString LoanStatSql(TStatList list, const QDate &from, const QDate &to)
{
    // Counted on the loan table alone, then named: grouping the joined view
    // by its name columns took twenty times as long over a year of loans.
    const bool books = list == TStatList::Books;
    const QString id = books ? u"BookID"_s : u"ReaderID"_s;
    const QString counted = u"(SELECT "_s + id + u", COUNT(*) AS LoanCount FROM LoanList_tab"
                            " WHERE LoanDate BETWEEN "_s + DateLiteral(from) + u" AND "_s + DateLiteral(to)
                            + u" GROUP BY "_s + id + u") x"_s;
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
