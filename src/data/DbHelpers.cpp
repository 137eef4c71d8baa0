/*
 * Helpers for windows, all on the data module's shared connection. Transient queries come from
 * NewQuery and are released by FreeQuery, and TQueryHolder pairs the two within a block. OpenQuery
 * resets the SQL and the filter before opening, and the one-value and one-column reads are built
 * on it. Both field checks fail through FailFieldCheck, which throws after showing its message.
 * The server clock can be pinned by a process-wide override.
 */
#include "DbHelpers.h"

#include "DMPas.h"
#include "DataSet.h"
#include "DbError.h"
#include "DurEzeConn.h"
#include "Messages.h"
#include "SilentAbort.h"
#include "SqlText.h"

#include <QSqlQuery>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QDateTime &nowOverride()
{
    // A default QDateTime is invalid, so nothing is pinned until SetServerNowOverride gives a
    // valid value.
    static QDateTime now;
    return now;
}

// Frees a transient query however the block is left.
struct TQueryHolder {
    // Created with the holder and freed by its destructor, even when opening or reading throws.
    TDataSet *query = NewQuery();
    ~TQueryHolder() { FreeQuery(query); }
};

[[noreturn]] void failCheck(TField *field, const QString &pattern, const QString &caption)
{
    // The pattern's %1 takes the caption, or the field's label when the caption is empty.
    FailFieldCheck(field, pattern.arg(caption.isEmpty() ? field->DisplayLabel() : caption));
}

} // namespace

void FailFieldCheck(TField *field, const QString &message)
{
    ShowInfo(message);
    field->DataSet()->RequestFocus(field);
    // The message has already been shown, so the abort carries nothing. Thrown from a before-post
    // hook, it stops the post and keeps the row's state.
    throw TSilentAbort();
}

TDurEzeConn &GetConnection()
{
    // A missing data module is reported as a TDbError instead of being dereferenced.
    if (!DM1)
        throw TDbError(u"数据模块还没有创建。"_s);
    return DM1->DurEzeConn;
}

TDataSet *NewQuery()
{
    return new TDataSet(GetConnection(), QString());
}

void FreeQuery(TDataSet *&query)
{
    // A null pointer is allowed. The caller's variable is set to null so it cannot be freed twice.
    if (query)
        query->Close();
    delete query;
    query = nullptr;
}

void OpenQuery(TDataSet *dataSet, const QString &sql)
{
    dataSet->Close();
    dataSet->SetSQL(sql);
    // Clearing the filter keeps a filter from the previous statement from hiding rows of the new
    // one.
    dataSet->SetFilter(QString());
    dataSet->SetFiltered(false);
    dataSet->Open();
}

void ReopenQuery(TDataSet *query, const QString &sql)
{
    OpenQuery(query, sql);
}

QString GetSingleValue(const QString &sql)
{
    TQueryHolder h;
    OpenQuery(h.query, sql);
    // No row, no column and a NULL value all give "", the same as an empty string value.
    if (h.query->IsEmpty() || h.query->FieldCount() == 0)
        return {};
    const TField *f = h.query->Field(0);
    return f->IsNull() ? QString() : f->AsString();
}

void LoadList(QStringList &list, const QString &sql, const QString &column)
{
    TQueryHolder h;
    OpenQuery(h.query, sql);
    const TField *f = column.isEmpty() ? h.query->Field(0) : h.query->FieldByName(column);
    // `f` is read again for each row and gives that row's value.
    for (h.query->First(); !h.query->Eof(); h.query->Next())
        list.append(f->AsString());
}

bool ValueExists(const QString &value, const QString &column, const QString &table,
                 const QString &extraCondition, bool quote)
{
    // An unquoted value that is not a number could end the statement early;
    // it is compared as text instead.
    const QString literal = quote || !SqlText::IsNumber(value) ? QuotedStr(value) : value.trimmed();
    QString sql = u"SELECT COUNT(%1) FROM %2 WHERE %1 = %3"_s.arg(column, table, literal);
    if (!extraCondition.isEmpty())
        sql += u" AND "_s + extraCondition;
    // COUNT of the column counts non-NULL matches. An empty result converts to 0, so it gives
    // false.
    return GetSingleValue(sql).toLongLong() != 0;
}

void CheckFieldNotEmpty(TField *field, const QString &caption)
{
    // A value of only blanks fails the same as NULL.
    if (!field->IsNull() && !field->AsString().trimmed().isEmpty())
        return;
    failCheck(field, u"%1不能为空。"_s, caption);
}

void CheckFieldUnique(TField *field, const QString &table, const QString &extraCondition,
                      const QString &caption)
{
    const TDataSetState state = field->DataSet()->State();
    // In browse state there is no pending value, so there is nothing to check.
    if (state != TDataSetState::Edit && state != TDataSetState::Insert)
        return;
    // Checked trimmed, so stored trimmed: " 教师 " is the "教师" it was
    // checked as, and the unique index agrees with the check.
    if (field->IsString() && !field->IsNull() && field->AsString() != field->AsString().trimmed())
        field->SetValue(field->AsString().trimmed());
    // An empty value is left to CheckFieldNotEmpty.
    if (field->AsString().isEmpty())
        return;
    // Its own saved value is no duplicate of itself (nor is a change of its
    // letter case; should that meet another row, the index says so in the
    // same words).
    if (state == TDataSetState::Edit && SameTrimmedText(field->Value(), field->OldValue()))
        return;
    // The value is bound as a parameter. The table and field names are pasted into the text.
    QString sql = u"SELECT 1 FROM %1 WHERE %2 = ?"_s.arg(table, field->FieldName());
    if (!extraCondition.isEmpty())
        sql += u" AND "_s + extraCondition;
    if (field->DataSet()->Connection().HasRow(sql, {field->Value()}))
        failCheck(field, u"您输入的%1已存在。"_s, caption);
}

bool SameTrimmedText(const QVariant &a, const QVariant &b)
{
    // " Abc" and "abc " count as the same. A null value reads as "".
    return a.toString().trimmed().compare(b.toString().trimmed(), Qt::CaseInsensitive) == 0;
}

void SetServerNowOverride(const QDateTime &now)
{
    nowOverride() = now;
}

QDateTime GetServerNow()
{
    // A pinned clock needs no connection.
    if (nowOverride().isValid())
        return nowOverride();
    return GetServerNow(GetConnection());
}

QDateTime GetServerNow(TDurEzeConn &conn)
{
    if (nowOverride().isValid())
        return nowOverride();
    const QString sql = conn.Dialect().CurrentDateTimeSql();
    // A dialect with no SQL for the time falls back to the workstation clock.
    if (sql.isEmpty())
        return QDateTime::currentDateTime();
    QSqlQuery q = conn.Select(sql);
    // No row is an error, with the SQL as its detail.
    if (!q.next())
        throw TDbError(u"无法读取数据库服务器的时间。"_s, sql);
    return q.value(0).toDateTime();
}

QString GetServerNowText(bool withTime)
{
    return GetServerNow().toString(withTime ? u"yyyy-MM-dd HH:mm:ss"_s : u"yyyy-MM-dd"_s);
}

QString DateLiteral(const QDateTime &value)
{
    return GetConnection().Dialect().DateLiteral(value);
}

QString DateLiteral(const QDate &value)
{
    // Midnight of that day, so the literal has no time of day.
    return DateLiteral(value.startOfDay());
}

QString TodayLiteral()
{
    // The server's date, or the pinned one, never the workstation's when the dialect asks the
    // server.
    return DateLiteral(GetServerNow().date());
}
