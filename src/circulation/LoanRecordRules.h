#pragma once

// The rules of the loan record, overdue and statistics windows, callable
// without them: the date ranges of their presets and the SQL they open.
// Dates in LoanList_tab carry no time of day, so every bound is a whole
// date; "today" is the date of GetServerNow, so a test can pin it.

#include <QDate>
#include <QString>

#include <utility>

using TDateRange = std::pair<QDate, QDate>;

// The fields the loan record window's query builder offers.
QString LoanListFindFields();
// Loans made, returned or renewed on `today`.
QString TodayActivityCondition(const QDate &today);

// The overdue window's presets ("今天", "三日内", "本周", "自定义") and
// categories ("全部", "到期", "超期"), in the order of its lists.
enum class TDuePreset { Today, ThreeDays, ThisWeek, Custom };
enum class TDueCategory { All, Due, Overdue };
// The range of a preset; Custom keeps `current`.
TDateRange DueRange(TDuePreset preset, const QDate &today, const TDateRange &current);
// The condition on open loans for the category over the two dates, taken
// in either order: due up to the later one, due within the range, or due
// before the earlier one.
QString DueCondition(TDueCategory category, const QDate &a, const QDate &b);

// The statistics window's presets ("今天", "本周", "本月", "本年", "自定义")
// and lists ("书刊借阅排行", "读者借阅排行").
enum class TStatPreset { Today, ThisWeek, ThisMonth, ThisYear, Custom };
enum class TStatList { Books, Readers };
TDateRange StatRange(TStatPreset preset, const QDate &today, const TDateRange &current);
// Loans whose loan date falls from `from` to `to` (in that order: a start
// after the end gives no rows), counted per title or per reader (by ID, so
// two of one name count apart), most first.
QString LoanStatSql(TStatList list, const QDate &from, const QDate &to);
// The field whose values label the chart's bars.
QString LoanStatLabelField(TStatList list);
