#include "DataSet.h"

#include "ClientFilter.h"
#include "DbError.h"
#include "DurEzeConn.h"
#include "FieldValue.h"
#include "ListQuery.h"
#include "Money.h"
#include "RowCache.h"
#include "SqlText.h"
#include "ValidText.h"
#include "WriteStatements.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;
using Schema::Column;
using Schema::ColumnType;
using namespace FieldValue;

// How rows are read.
//
// Every dataset shares the one connection with every other statement of the
// process, so a dataset never keeps a statement open between calls: QPSQL
// reads a whole result at once unless the query is forward-only, and a
// forward-only query (libpq single-row mode) ties the connection up until it
// is read to its end; an unfinished SQLite statement pins a read snapshot and
// is aborted by a ROLLBACK. PostgreSQL cursors would need a transaction held
// open across user actions (a WITH HOLD cursor runs the whole query at once).
//
// Instead a result is read in pages, each one complete statement, in a
// total order so that pages neither overlap nor skip rows: the SQL's own
// ORDER BY with the row key appended to break ties (without an ORDER BY,
// the key alone). Where that order is made of result columns, a page is read
// by key, the order's values of the row before it bound as parameters:
//   SELECT * FROM (<sql without its order>) vm_t
//   WHERE (vm_t.a, vm_t.key) > (?, ?) ORDER BY vm_t.a, vm_t.key LIMIT n
// so an index on the order's columns reaches any page at the cost of the
// first. The row before a page far from any page in memory is an anchor:
// every AnchorStep-th row's order values, read by one narrow statement from
// the top down to where a far jump needs them. Pages near the end are read
// backwards from the end or from the page below. The first statement reads
// FirstPage + 1 rows; a result that fits is kept whole and never read again.
//
// A result without a key, or ordered by expressions, is paged by OFFSET in
// the order of its ORDER BY and every column, its first page read in the
// SQL's own order. Pages far from the current row are dropped again, so
// memory stays bounded.
//
// Rows this dataset inserts are shown after the rows of the result and kept
// out of the paged statements by key, so the row positions of the database
// part stay those of the statement while the dataset changes it.

namespace {

constexpr int FirstPage = 256;
constexpr int Chunk = 256;            // rows per page for random access
constexpr int MaxChunk = 4096;        // a sequential walk reads up to this many at once
constexpr int MaxCachedRows = 40000;  // pages beyond this are dropped, oldest first
constexpr int AnchorStep = Chunk;     // rows between anchors
// A page further than this from every row known is read from an anchor.
constexpr int FarJump = 4 * Chunk;

QString changedByOthers()
{
    return u"该记录已被其他用户修改或删除，请刷新后重试。"_s;
}

// The only column of the record with that name (case-insensitive); -1 when
// there is none or more than one.
int uniqueColumn(const QSqlRecord &record, const QString &name)
{
    int found = -1;
    for (int i = 0; i < record.count(); ++i) {
        if (record.fieldName(i).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (found >= 0)
            return -1;
        found = i;
    }
    return found;
}

struct DeletedRow {
    TRowPtr row;
    bool local;  // was among the rows this dataset inserted
    int index;   // where it was, to put it back
};

// A bookmark of a row with a key holds only the key, so bookmarks of many
// rows keep none of them in memory; a row without one (not yet written, or
// of a list without keys) is held by the mark itself.
struct Mark {
    TRowPtr row;     // null when keyed
    qint64 key = 0;
    int base = -1;   // position hint
    bool keyed() const { return !row; }
};

} // namespace

// ============================================================================

struct TDataSet::Impl {
    explicit Impl(TDataSet &owner) : q(owner) {}

    TDataSet &q;
    std::vector<std::unique_ptr<TField>> fields;

    // The open result.
    SqlText::Shape shape;
    QSqlRecord record;
    bool paged = false;       // read in pages (else it was read whole at open)
    QString orderTerms;       // what makes the paging order total (read by OFFSET)
    bool keyset = false;      // read by key in `order`
    QList<TOrderTerm> order;  // the total order, the key last
    QList<int> orderColumns;  // result columns of `order`
    struct Anchor {
        int pos;
        QVariantList values;
    };
    std::vector<Anchor> anchors;  // by position, from the top
    bool anchorsComplete = false;  // down to the end
    int keyResult = -1;       // result column of the row key
    QString keyName;
    const Schema::Table *table = nullptr;  // where posts go; null = read-only

    // Rows: the database part by position, then the rows inserted here.
    TRowCache cache;
    int dbCount = -1;  // rows of the database part; -1 until known
    QList<TRowPtr> local;
    QSet<qint64> excluded;  // keys kept out of the paged statements
    QSet<qint64> gone;      // keys of rows deleted here

    QList<TFilterTerm> filter;
    std::optional<QList<int>> visible;  // positions that pass the filter

    // Sums the count brings along, and what it brought.
    QStringList footerSums;
    QList<int> countedSumFields;
    std::optional<QVariantList> countedSums;

    // The row being edited or inserted.
    TRowPtr editRow;
    QVariantList buffer;
    QList<bool> assigned;
    int insertAt = -1;
    int returnTo = -1;

    // Cached updates.
    QList<TRowPtr> changed;
    QList<DeletedRow> deleted;

    quint32 generation = 0;
    quint32 nextMark = 0;
    QHash<TBookmark, Mark> marks;

    // --- reading
    QSqlQuery run(const QString &sql, const QVariantList &binds = {}) const;
    void openResult();
    void setupFields();
    Column describe(const QSqlField &field) const;
    void setupKeys();
    QString totalOrderTerms() const;  // the result's key, or every column
    void storeFirstPage(QSqlQuery &first);
    void setupOrder();
    TRowPtr makeRow(const QSqlQuery &query) const;
    QList<TRowPtr> readAll(QSqlQuery &query) const;
    // `count` rows from `start` in the OFFSET order.
    QString pageSql(int start, int count) const;
    QString exclusion(const QString &more = {}) const;
    QString orderBy(bool backwards) const;
    // `count` rows after `skip` rows that follow the row with the order's
    // values `after` (from the top without one), forwards or backwards.
    QString keysetSql(const std::optional<QVariantList> &after, bool backwards, int count, int skip,
                      QVariantList &binds) const;
    // Nothing when the result turned out shorter than counted.
    std::optional<QList<TRowPtr>> readByKey(int start, int end,
                                            const std::optional<TRowCache::PageEnd> &prev, int nextStart);
    // Anchors from the top down to at least `row`.
    void readAnchors(int row);
    void dbPartChanged();
    void clearRows();

    // --- the row cache
    void fetchAround(int b);
    void endOfDataAt(int count);
    int currentBase() const;
    void removeDbRow(int b);
    void insertDbRow(int b, const TRowPtr &row);
    int dbCountNow();

    // --- rows as the dataset shows them
    bool inserting() const { return q.m_state == TDataSetState::Insert; }
    bool editing() const { return q.m_state == TDataSetState::Edit || inserting(); }
    TRowPtr baseRow(int b);
    int baseCount() { return dbCountNow() + int(local.size()); }
    int baseOf(int v) const { return visible ? visible->value(v, -1) : v; }
    int viewOfBase(int b) const;
    TRowPtr rowAt(int v);
    int rowCount();
    void removeBase(int b);

    // --- values
    QVariant valueOf(const TRow &row, int i) const;
    QVariantList valuesOf(const TRow &row) const;
    QVariant currentValue(int i);
    QVariant oldValue(int i);
    void setValue(int i, const QVariant &value);
    void startEdit(const TRowPtr &row, const QVariantList &values);
    void dropEdit();

    // --- writing
    void requireActive() const;
    void requireWritable() const;
    bool writable(int i) const;
    QString columnName(int i) const;
    QVariant bind(const QVariant &typed, int i) const;
    QVariant writeInsert(const QVariantList &values);
    bool writeUpdate(const TRow &row, const QVariantList &values);
    void writeDelete(const TRow &row);
    void expectRow(const QSqlQuery &query, const QString &sql) const;
    std::optional<QVariantList> reread(const QVariant &key) const;
    QVariantList rawAfterWrite(const QVariant &key, const QVariantList &values) const;
    void postInsert();
    void postUpdate();
    // Inside a caller's transaction, `undo` puts memory back as it was
    // before a write if that transaction rolls back.
    // An undo may name the row (by base position) that is current again
    // once it has run: the cursor goes back to a deleted row put back.
    void restoreOnRollback(std::function<std::optional<int>()> undo);
    void putBack(const DeletedRow &del);
    void postToCache(bool inserted);
    void deleteToCache(const TRowPtr &row, int v);
    // A row of a cached batch as written: its key and its stored values.
    struct Written {
        TRowPtr row;
        QVariant key;
        QVariantList raw;
    };
    void applyCache();
    void followWritten(const QList<Written> &written);
    void cancelCache();
    void forget(const TRowPtr &row);

    // The position of the first row whose field equals the value, asked of
    // the database: -1 when no row has it; nothing when the database cannot
    // answer for what memory shows (changes waiting, a client filter, an
    // order other than the key's, text compared without regard to case).
    std::optional<int> locateInDatabase(int i, const QVariant &wanted, bool caseInsensitive);
    std::optional<int> findWhere(const QString &condition, int from, bool forward);
    // How the rows of a paged result are numbered in the order the pages
    // read them, for ROW_NUMBER(); empty when the SQL's order cannot say.
    QString numberingOrder() const;
    // The positions of the rows that pass the filter, asked of the
    // database; nothing when it cannot say for what memory shows.
    std::optional<QList<int>> filterInDatabase(const QList<TFilterTerm> &terms);
    QVariantList sumsOf(const QList<int> &indexes);
    QVariantList databaseSums(const QList<int> &indexes);
    QStringList sumTerms(const QList<int> &indexes) const;
    QVariantList sumValues(const QSqlQuery &query, int first, const QList<int> &indexes) const;
    QList<int> footerSumFields() const;

    // --- filter and bookmarks
    bool passes(const TRow &row) const;
    void applyFilter();
    bool markValid(const Mark &mark) const;
    int findMark(TBookmark id);
};

// --- reading ------------------------------------------------------------------

QSqlQuery TDataSet::Impl::run(const QString &sql, const QVariantList &binds) const
{
    if (!q.m_conn.IsOpen())
        throw TDbError(u"数据库没有连接。"_s, sql);
    QSqlQuery query(q.m_conn.Database());
    query.setForwardOnly(true);
    // Numeric columns as text, so money reaches the screen exactly.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok;
    if (binds.isEmpty()) {
        ok = query.exec(sql);
    } else {
        RequireValidValues(binds);
        ok = query.prepare(sql);
        for (const QVariant &v : binds)
            query.addBindValue(v);
        ok = ok && query.exec();
    }
    if (!ok)
        throw DbErrorFor(query.lastError(), u"SQL: "_s + sql);
    return query;
}

void TDataSet::Impl::clearRows()
{
    dropEdit();
    cache.Clear();
    dbCount = -1;
    local.clear();
    excluded.clear();
    gone.clear();
    filter.clear();
    visible.reset();
    changed.clear();
    deleted.clear();
    marks.clear();
    paged = false;
    keyset = false;
    order.clear();
    orderColumns.clear();
    anchors.clear();
    anchorsComplete = false;
    countedSums.reset();
}

void TDataSet::Impl::dbPartChanged()
{
    countedSums.reset();
    anchors.clear();
    anchorsComplete = false;
}

void TDataSet::Impl::openResult()
{
    clearRows();
    shape = SqlText::Analyse(q.m_sql);
    if (shape.text.isEmpty())
        throw TDbError(u"没有要打开的查询语句。"_s, u"数据集："_s + q.objectName());
    bool named = false;  // the result's columns are read for this SQL
    if (!shape.limited && !shape.aggregated
        && (shape.orderBy < 0 || ParseOrderBy(QStringView(shape.text).mid(shape.orderBy)))) {
        // The names of the result's columns, read without reading a row,
        // tell whether the first page can be read in the order of the rest.
        QSqlQuery names = run(u"SELECT * FROM (\n"_s + shape.text + u"\n) vm_t LIMIT 0"_s);
        record = names.record();
        names.finish();
        named = true;
        setupKeys();
        setupOrder();
    }
    if (keyset) {
        QVariantList binds;
        QSqlQuery first = run(keysetSql(std::nullopt, false, FirstPage + 1, 0, binds), binds);
        storeFirstPage(first);
        return;
    }
    if (shape.orderBy >= 0 && !shape.limited) {
        // An ordered list keeps its order when the terms that make it total
        // are added, so its first page is read at once in the paging order:
        // a ranking that must be computed whole is computed once, not twice.
        if (!named) {
            QSqlQuery names = run(u"SELECT * FROM (\n"_s + shape.text + u"\n) vm_t LIMIT 0"_s);
            record = names.record();
        }
        setupKeys();
        orderTerms = totalOrderTerms();
        QSqlQuery first = run(pageSql(0, FirstPage + 1));
        storeFirstPage(first);
        return;
    }
    QSqlQuery probe = run(u"SELECT * FROM (\n"_s + shape.text + u"\n) vm_t LIMIT "_s
                          + QString::number(FirstPage + 1));
    record = probe.record();
    setupFields();
    setupKeys();
    QList<TRowPtr> rows = readAll(probe);
    paged = rows.size() > FirstPage;
    if (paged) {
        orderTerms = totalOrderTerms();
    } else {
        dbCount = int(rows.size());
        cache.Store(0, rows);
    }
    ++generation;
}

// The first page, read one row past its end to know whether more follow.
void TDataSet::Impl::storeFirstPage(QSqlQuery &first)
{
    // Types come from the rows where the database leaves them open.
    record = first.record();
    setupFields();
    QList<TRowPtr> rows = readAll(first);
    paged = rows.size() > FirstPage;
    if (paged)
        rows.removeLast();
    else
        dbCount = int(rows.size());
    cache.Store(0, rows);
    ++generation;
}

QString TDataSet::Impl::totalOrderTerms() const
{
    if (keyResult >= 0)
        return QString::number(keyResult + 1);
    QStringList terms;
    for (int i = 1; i <= record.count(); ++i)
        terms.append(QString::number(i));
    return terms.join(u", "_s);
}

void TDataSet::Impl::setupFields()
{
    if (!q.m_persistent.isEmpty()) {
        for (const auto &f : fields) {
            const int at = record.indexOf(f->FieldName());
            if (at < 0)
                throw TDbError(u"查询结果中缺少字段“%1”。"_s.arg(f->FieldName()),
                               u"数据集：%1\nSQL: %2"_s.arg(q.objectName(), q.m_sql));
            f->m_resultIndex = at;
        }
        return;
    }
    QList<Column> columns;
    for (int i = 0; i < record.count(); ++i)
        columns.append(describe(record.field(i)));
    bool same = int(fields.size()) == columns.size();
    for (int i = 0; same && i < columns.size(); ++i)
        same = fields[i]->FieldName() == columns[i].name && fields[i]->DataType() == columns[i].type;
    if (same)
        return;  // the same fields as before: pointers that windows hold stay good
    fields.clear();
    for (int i = 0; i < columns.size(); ++i) {
        fields.push_back(std::make_unique<TField>(&q, columns[i], i));
        fields.back()->m_index = i;
    }
}

Column TDataSet::Impl::describe(const QSqlField &field) const
{
    for (const QString &relation : {shape.source, q.UpdateTable()}) {
        if (relation.isEmpty())
            continue;
        for (const Column &c : Schema::ColumnsOf(relation))
            if (c.name.compare(field.name(), Qt::CaseInsensitive) == 0)
                return c;
    }
    Column c;
    c.name = field.name();
    c.type = typeOfMeta(field.metaType());
    return c;
}

void TDataSet::Impl::setupKeys()
{
    table = nullptr;
    keyResult = -1;
    keyName.clear();
    const QString target = q.UpdateTable();
    if (const Schema::Table *t = target.isEmpty() ? nullptr : Schema::FindTable(target)) {
        const int at = uniqueColumn(record, t->keyName());
        if (at >= 0) {
            table = t;  // without its key in the result nothing could be written
            keyResult = at;
            keyName = t->keyName();
            return;
        }
    }
    // A read-only list still orders its pages by the key of what it reads.
    if (shape.aggregated || shape.source.isEmpty())
        return;
    for (const Column &c : Schema::ColumnsOf(shape.source)) {
        if (c.type != ColumnType::Key)
            continue;
        keyResult = uniqueColumn(record, c.name);
        if (keyResult >= 0)
            keyName = c.name;
        return;
    }
}

void TDataSet::Impl::setupOrder()
{
    keyset = false;
    order.clear();
    orderColumns.clear();
    if (keyResult < 0)
        return;
    QList<TOrderByItem> items;
    if (shape.orderBy >= 0) {
        const std::optional<QList<TOrderByItem>> parsed = ParseOrderBy(QStringView(shape.text).mid(shape.orderBy));
        if (!parsed)
            return;
        items = *parsed;
    }
    const bool nullsLow = q.m_conn.Dialect().NullsSortFirst();
    const auto add = [&](int column, bool descending) {
        if (orderColumns.contains(column))
            return;
        QString name = record.fieldName(column);
        name.replace(u'"', u"\"\""_s);
        orderColumns.append(column);
        order.append({u"vm_t.\""_s + name + u'"', descending, nullsLow != descending, column != keyResult});
    };
    for (const TOrderByItem &item : std::as_const(items)) {
        const int column = item.position > 0 ? item.position - 1 : uniqueColumn(record, item.name);
        if (column < 0 || column >= record.count()) {
            order.clear();
            orderColumns.clear();
            return;
        }
        add(column, item.descending);
        if (column == keyResult)
            break;  // the key decides; whatever follows never does
    }
    add(keyResult, false);
    keyset = true;
}

TRowPtr TDataSet::Impl::makeRow(const QSqlQuery &query) const
{
    auto row = std::make_shared<TRow>();
    row->raw.reserve(qsizetype(fields.size()));
    for (const auto &f : fields)
        row->raw.append(query.value(f->m_resultIndex));
    if (keyResult >= 0)
        row->key = query.value(keyResult);
    if (keyset) {
        const bool sqlite = q.m_conn.Dialect().Kind() == DatabaseKind::SQLite;
        for (int c : orderColumns) {
            QVariant v = query.value(c);
            // SQLite gives a REAL as text to keep it exact; compared as
            // text it would sort after every number.
            if (sqlite && !v.isNull() && v.typeId() == QMetaType::QString
                && record.field(c).metaType().id() == QMetaType::Double)
                v = v.toString().toDouble();
            row->orderValues.append(v);
        }
    }
    return row;
}

QList<TRowPtr> TDataSet::Impl::readAll(QSqlQuery &query) const
{
    QList<TRowPtr> rows;
    while (query.next())
        rows.append(makeRow(query));
    query.finish();  // frees the connection for the next statement
    return rows;
}

QString TDataSet::Impl::exclusion(const QString &more) const
{
    QStringList conditions;
    if (!excluded.isEmpty() && table) {
        QStringList keys;
        for (qint64 k : excluded)
            keys.append(QString::number(k));
        conditions.append(u"vm_t."_s + keyName + u" NOT IN ("_s + keys.join(u", "_s) + u')');
    }
    if (!more.isEmpty())
        conditions.append(more);
    return conditions.isEmpty() ? QString() : u" WHERE "_s + conditions.join(u" AND "_s);
}

QString TDataSet::Impl::pageSql(int start, int count) const
{
    // The text is concatenated, never arg()-ed: the SQL may hold '%'.
    QString inner = shape.text;
    QString outerOrder;
    if (shape.orderBy < 0)
        outerOrder = u" ORDER BY "_s + orderTerms;
    else if (!shape.limited)
        inner += u"\n, "_s + orderTerms;
    QString sql = u"SELECT * FROM (\n"_s + inner + u"\n) vm_t"_s + exclusion() + outerOrder
        + u" LIMIT "_s + QString::number(count);
    if (start > 0)
        sql += u" OFFSET "_s + QString::number(start);
    return sql;
}

QString TDataSet::Impl::orderBy(bool backwards) const
{
    QStringList terms;
    for (const TOrderTerm &t : order)
        terms.append(t.expr + (t.descending != backwards ? u" DESC"_s : QString()));
    return u" ORDER BY "_s + terms.join(u", "_s);
}

QString TDataSet::Impl::keysetSql(const std::optional<QVariantList> &after, bool backwards, int count,
                                  int skip, QVariantList &binds) const
{
    binds.clear();
    const QString rows = u"SELECT * FROM (\n"_s + shape.withoutOrder() + u"\n) vm_t"_s;
    const QString sorted = orderBy(backwards);
    QString limit = u" LIMIT "_s + QString::number(count);
    if (skip > 0)
        limit += u" OFFSET "_s + QString::number(skip);
    if (!after)
        return rows + exclusion() + sorted + limit;
    QList<TOrderTerm> terms = order;
    if (backwards)
        for (TOrderTerm &t : terms)
            t = t.Reversed();
    const QList<TKeysetBranch> branches = KeysetAfter(terms, *after);
    if (branches.size() == 1) {
        binds = branches.front().binds;
        return rows + exclusion(u'(' + branches.front().condition + u')') + sorted + limit;
    }
    // Each part finds its first row through the index; only their few
    // rows are sorted together.
    QStringList parts;
    for (qsizetype i = 0; i < branches.size(); ++i) {
        parts.append(u"SELECT * FROM ("_s + rows + exclusion(u'(' + branches[i].condition + u')')
                     + sorted + u" LIMIT "_s + QString::number(count + skip) + u") vm_b"_s
                     + QString::number(i));
        binds += branches[i].binds;
    }
    return u"SELECT * FROM (\n"_s + parts.join(u"\nUNION ALL\n"_s) + u"\n) vm_t"_s + sorted + limit;
}

std::optional<QList<TRowPtr>> TDataSet::Impl::readByKey(int start, int end,
                                                        const std::optional<TRowCache::PageEnd> &prev,
                                                        int nextStart)
{
    // The nearest row known above the page, and the nearest below it (or
    // the end of the result), each with its position.
    int above = -1;
    std::optional<QVariantList> aboveValues;
    int below = INT_MAX;
    std::optional<QVariantList> belowValues;
    const auto nearest = [&] {
        if (prev) {
            above = prev->end() - 1;
            aboveValues = prev->last->orderValues;
        }
        if (nextStart != INT_MAX) {
            below = nextStart;
            if (const TRowPtr r = cache.Find(nextStart))
                belowValues = r->orderValues;
        } else if (dbCount >= 0) {
            below = dbCount;
        }
        for (const Anchor &a : anchors) {
            if (a.pos < start && a.pos > above) {
                above = a.pos;
                aboveValues = a.values;
            } else if (a.pos >= end && a.pos < below) {
                below = a.pos;
                belowValues = a.values;
            }
        }
        if (below != INT_MAX && below != dbCount && !belowValues)
            below = INT_MAX;
    };
    nearest();
    const auto down = [&] { return start - above - 1; };
    const auto up = [&] { return below == INT_MAX ? INT_MAX : below - end; };
    if (std::min(down(), up()) > FarJump && !anchorsComplete) {
        readAnchors(start);
        nearest();
    }
    QVariantList binds;
    if (up() < down()) {
        const int wanted = end - start;
        QSqlQuery query = run(keysetSql(belowValues, true, wanted, up(), binds), binds);
        QList<TRowPtr> rows = readAll(query);
        std::reverse(rows.begin(), rows.end());
        if (rows.size() < wanted) {
            // Fewer rows than counted: another workstation removed some.
            // Count again rather than show rows in the wrong places.
            cache.Clear();
            dbCount = -1;
            dbPartChanged();
            QMetaObject::invokeMethod(
                &q, [ds = &q] { emit ds->RowsReset(); }, Qt::QueuedConnection);
            return std::nullopt;
        }
        return rows;
    }
    QSqlQuery query = run(keysetSql(aboveValues, false, end - start, down(), binds), binds);
    return readAll(query);
}

void TDataSet::Impl::readAnchors(int row)
{
    // As far as asked and at least twice as far as before, so jumps further
    // and further down read the order's index from the top a few times only.
    const int covered = anchors.empty() ? 0 : anchors.back().pos + 1;
    const int wanted = std::max(row, 2 * covered) / AnchorStep + 1;
    anchors.clear();
    QStringList columns;
    for (const TOrderTerm &t : order)
        columns.append(t.expr);
    // Only the order's columns, numbered by the database: an index on them
    // answers without reading a row of the table.
    QSqlQuery query = run(u"SELECT * FROM (SELECT "_s + columns.join(u", "_s) + u", ROW_NUMBER() OVER ("_s
                          + orderBy(false).trimmed() + u") AS vm_n FROM (\n"_s + shape.withoutOrder()
                          + u"\n) vm_t"_s + exclusion() + u") vm_a WHERE vm_a.vm_n % "_s
                          + QString::number(AnchorStep) + u" = 0 LIMIT "_s + QString::number(wanted));
    const int n = int(order.size());
    while (query.next()) {
        Anchor a{query.value(n).toInt() - 1, {}};
        for (int i = 0; i < n; ++i)
            a.values.append(query.value(i));
        anchors.push_back(std::move(a));
    }
    query.finish();
    anchorsComplete = int(anchors.size()) < wanted;
}

// --- the row cache --------------------------------------------------------------

void TDataSet::Impl::fetchAround(int b)
{
    const int nextStart = cache.NextPageStart(b);
    int start = b - b % Chunk;
    int length = Chunk;
    const std::optional<TRowCache::PageEnd> prev = cache.PageAtOrBefore(b);
    if (prev) {
        if (prev->end() >= start)
            start = prev->end();
        if (prev->end() == b)  // a walk goes on: read more at once
            length = std::clamp(prev->size * 2, Chunk, MaxChunk);
    }
    int end = int(std::min<qint64>(qint64(start) + length, nextStart));
    if (dbCount >= 0)
        end = std::min(end, dbCount);
    if (end <= b)
        return;
    QList<TRowPtr> rows;
    if (keyset) {
        std::optional<QList<TRowPtr>> read = readByKey(start, end, prev, nextStart);
        if (!read)
            return;  // counted again; views learn of it with the reset
        rows = std::move(*read);
    } else {
        QSqlQuery query = run(pageSql(start, end - start));
        rows = readAll(query);
    }
    const int got = int(rows.size());
    cache.Store(start, std::move(rows));
    if (got < end - start)
        endOfDataAt(start + got);
    cache.Evict(MaxCachedRows, currentBase());
}

void TDataSet::Impl::endOfDataAt(int count)
{
    const bool surprise = dbCount >= 0 && dbCount != count;
    dbCount = count;
    cache.TrimTo(count);
    if (surprise) {
        dbPartChanged();
        // Another workstation removed rows meanwhile. Views learn of the new
        // number later: this may run inside a view's own data() call.
        QMetaObject::invokeMethod(
            &q, [ds = &q] { emit ds->RowsReset(); }, Qt::QueuedConnection);
    }
}

int TDataSet::Impl::currentBase() const
{
    const int v = q.m_current;
    if (v < 0 || (inserting() && v == insertAt))
        return -1;
    return baseOf(v);
}

void TDataSet::Impl::removeDbRow(int b)
{
    dbPartChanged();
    cache.Remove(b);
    if (dbCount > 0)
        --dbCount;
}

void TDataSet::Impl::insertDbRow(int b, const TRowPtr &row)
{
    dbPartChanged();
    cache.Insert(b, row);
    if (dbCount >= 0)
        ++dbCount;
}

int TDataSet::Impl::dbCountNow()
{
    if (dbCount < 0) {
        // The footer's sums cost no second pass over the rows.
        const QList<int> sums = footerSumFields();
        QSqlQuery query = run(TotalsStatement(shape.withoutOrder(), QStringList{u"COUNT(*)"_s} + sumTerms(sums),
                                              exclusion()));
        const bool found = query.next();
        const int count = found ? query.value(0).toInt() : 0;
        if (!sums.isEmpty()) {
            countedSumFields = sums;
            countedSums = sumValues(query, found ? 1 : -1, sums);
        }
        query.finish();
        dbCount = count;
        cache.TrimTo(count);
    }
    return dbCount;
}

// --- rows as the dataset shows them -----------------------------------------------

TRowPtr TDataSet::Impl::baseRow(int b)
{
    if (b < 0)
        return nullptr;
    if (dbCount < 0 || b < dbCount) {
        if (TRowPtr r = cache.Find(b))
            return r;
        if (!paged)
            return nullptr;
        fetchAround(b);
        if (TRowPtr r = cache.Find(b))
            return r;
        if (dbCount < 0 || b < dbCount)
            return nullptr;
    }
    const qsizetype l = qsizetype(b) - dbCount;
    return l < local.size() ? local[l] : nullptr;
}

int TDataSet::Impl::viewOfBase(int b) const
{
    if (!visible)
        return b;
    const auto it = std::lower_bound(visible->begin(), visible->end(), b);
    return it != visible->end() && *it == b ? int(it - visible->begin()) : -1;
}

TRowPtr TDataSet::Impl::rowAt(int v)
{
    if (v < 0)
        return nullptr;
    if (inserting() && v == insertAt)
        return editRow;
    if (visible)
        return v < visible->size() ? baseRow(visible->at(v)) : nullptr;
    return baseRow(v);
}

int TDataSet::Impl::rowCount()
{
    const int shown = visible ? int(visible->size()) : baseCount();
    return shown + (inserting() ? 1 : 0);
}

void TDataSet::Impl::removeBase(int b)
{
    if (dbCount < 0 || b < dbCount)
        removeDbRow(b);
    else
        local.removeAt(b - dbCount);
    if (!visible)
        return;
    visible->removeOne(b);
    for (int &v : *visible)
        if (v > b)
            --v;
}

// --- values ------------------------------------------------------------------------

QVariant TDataSet::Impl::valueOf(const TRow &row, int i) const
{
    if (row.values)
        return row.values->value(i);
    return typedValue(row.raw.value(i), fields[i]->DataType());
}

QVariantList TDataSet::Impl::valuesOf(const TRow &row) const
{
    QVariantList out;
    for (int i = 0; i < int(fields.size()); ++i)
        out.append(valueOf(row, i));
    return out;
}

QVariant TDataSet::Impl::currentValue(int i)
{
    if (editing())
        return buffer.value(i);
    const TRowPtr row = q.Active() ? rowAt(q.m_current) : nullptr;
    return row ? valueOf(*row, i) : QVariant();
}

QVariant TDataSet::Impl::oldValue(int i)
{
    if (inserting())
        return {};
    if (editRow)
        return valueOf(*editRow, i);
    return currentValue(i);
}

void TDataSet::Impl::setValue(int i, const QVariant &value)
{
    const TField &f = *fields[i];
    if (!editing())
        throw TDbError(u"数据不在编辑状态，不能修改“%1”。"_s.arg(f.DisplayLabel()));
    if (!writable(i))
        throw TDbError(u"“%1”不能修改。"_s.arg(f.DisplayLabel()));
    buffer[i] = inputValue(value, f.Column());
    assigned[i] = true;
    emit q.FieldChanged(fields[i].get());
    emit q.RowChanged(q.m_current);
    emit q.DataChanged();
}

void TDataSet::Impl::startEdit(const TRowPtr &row, const QVariantList &values)
{
    editRow = row;
    buffer = values;
    assigned = QList<bool>(qsizetype(fields.size()), false);
}

void TDataSet::Impl::dropEdit()
{
    editRow.reset();
    buffer.clear();
    assigned.clear();
    insertAt = -1;
}

// --- writing ---------------------------------------------------------------------------

void TDataSet::Impl::requireActive() const
{
    if (!q.Active())
        throw TDbError(u"数据还没有打开。"_s, u"数据集："_s + q.objectName());
}

void TDataSet::Impl::requireWritable() const
{
    if (q.m_readOnly || !table)
        throw TDbError(u"当前数据是只读的，不能修改。"_s,
                       u"数据集：%1\nSQL: %2"_s.arg(q.objectName(), q.m_sql));
}

bool TDataSet::Impl::writable(int i) const
{
    const TField &f = *fields[i];
    if (!table || f.ReadOnly())
        return false;
    const Column *c = table->column(f.FieldName());
    return c && c->type != ColumnType::Key && !c->readOnly;
}

QString TDataSet::Impl::columnName(int i) const
{
    return table->column(fields[i]->FieldName())->name;
}

QVariant TDataSet::Impl::bind(const QVariant &typed, int i) const
{
    return bindValue(typed, fields[i]->DataType(), q.m_conn.Dialect().Kind());
}

void TDataSet::Impl::expectRow(const QSqlQuery &query, const QString &sql) const
{
    if (query.numRowsAffected() == 0)
        throw TDbError(changedByOthers(), u"SQL: "_s + sql);
}

QVariant TDataSet::Impl::writeInsert(const QVariantList &values)
{
    QList<TColumnWrite> columns;
    for (int i = 0; i < int(fields.size()); ++i) {
        // A NULL is left out, so the column's default applies.
        if (writable(i) && values.value(i).isValid())
            columns.append({columnName(i), {}, bind(values[i], i)});
    }
    const TStatement insert = InsertStatement(table->name, table->keyName(), columns);
    QSqlQuery query = q.m_conn.ExecuteBound(insert.sql, insert.binds);
    if (!query.next())
        throw TDbError(u"新记录没有取得编号。"_s, u"SQL: "_s + insert.sql);
    const QVariant key = query.value(0);
    query.finish();
    return key;
}

bool TDataSet::Impl::writeUpdate(const TRow &row, const QVariantList &values)
{
    QList<TColumnWrite> columns;
    for (int i = 0; i < int(fields.size()); ++i) {
        const QVariant &before = row.raw.value(i);
        // Each changed column must still be what we read, or someone else changed it.
        if (writable(i) && !sameValue(typedValue(before, fields[i]->DataType()), values.value(i)))
            columns.append({columnName(i), before, bind(values[i], i)});
    }
    if (columns.isEmpty())
        return false;
    const TStatement update = UpdateStatement(table->name, table->keyName(), row.key, columns);
    expectRow(q.m_conn.ExecuteBound(update.sql, update.binds), update.sql);
    return true;
}

void TDataSet::Impl::writeDelete(const TRow &row)
{
    // A row changed elsewhere since it was read is not deleted unseen.
    QList<TColumnWrite> checked;
    for (int i = 0; i < int(fields.size()); ++i)
        if (writable(i))
            checked.append({columnName(i), row.raw.value(i), {}});
    const TStatement del = DeleteStatement(table->name, table->keyName(), row.key, checked);
    expectRow(q.m_conn.ExecuteBound(del.sql, del.binds), del.sql);
}

// The row as the dataset's own statement now shows it (joined and computed
// columns included); nothing when the row no longer matches the statement.
std::optional<QVariantList> TDataSet::Impl::reread(const QVariant &key) const
{
    if (keyName.isEmpty())
        return std::nullopt;
    try {
        QSqlQuery query = run(u"SELECT * FROM (\n"_s + shape.withoutOrder() + u"\n) vm_t WHERE vm_t."_s
                                  + keyName + u" = ?"_s,
                              {key});
        std::optional<QVariantList> raw;
        if (query.next())
            raw = makeRow(query)->raw;
        query.finish();
        return raw;
    } catch (const TDbError &) {
        // The write itself succeeded; show what was written instead.
        return std::nullopt;
    }
}

QVariantList TDataSet::Impl::rawAfterWrite(const QVariant &key, const QVariantList &values) const
{
    if (std::optional<QVariantList> raw = reread(key))
        return *raw;
    QVariantList raw;
    for (int i = 0; i < int(fields.size()); ++i) {
        const bool isKey = fields[i]->FieldName().compare(keyName, Qt::CaseInsensitive) == 0;
        raw.append(isKey ? key : bind(values.value(i), i));
    }
    return raw;
}

void TDataSet::Impl::postInsert()
{
    const QVariant key = writeInsert(buffer);
    editRow->key = key;
    editRow->raw = rawAfterWrite(key, buffer);
    local.append(editRow);
    excluded.insert(key.toLongLong());
    gone.remove(key.toLongLong());  // a key given again after a rollback
    restoreOnRollback([this, row = editRow, lastKey = q.m_lastInsertKey] {
        local.removeOne(row);
        excluded.remove(row->key.toLongLong());
        gone.insert(row->key.toLongLong());  // its bookmarks lead nowhere now
        row->removed = true;
        q.m_lastInsertKey = lastKey;
        return std::optional<int>();
    });
    q.m_lastInsertKey = key;
}

void TDataSet::Impl::postUpdate()
{
    const QVariantList before = editRow->raw;
    if (!writeUpdate(*editRow, buffer))
        return;
    editRow->raw = rawAfterWrite(editRow->key, buffer);
    dbPartChanged();
    restoreOnRollback([row = editRow, before] {
        row->raw = before;
        return std::optional<int>();
    });
}

void TDataSet::Impl::restoreOnRollback(std::function<std::optional<int>()> undo)
{
    q.m_conn.AfterRollback([this, alive = QPointer<TDataSet>(&q), opened = generation,
                            undo = std::move(undo)] {
        // A dataset closed or reopened since shows the database anyway.
        if (!alive || !q.Active() || generation != opened)
            return;
        q.Cancel();
        const std::optional<int> current = undo();
        dbPartChanged();
        if (visible)
            applyFilter();
        emit q.RowsReset();
        if (current && viewOfBase(*current) >= 0)
            q.m_current = viewOfBase(*current);
        q.clampCurrent();
        emit q.DataChanged();
    });
}

void TDataSet::Impl::putBack(const DeletedRow &del)
{
    const TRowPtr &row = del.row;
    row->removed = false;
    gone.remove(row->key.toLongLong());
    // A row inserted here stays out of the paged statements.
    if (!del.local)
        excluded.remove(row->key.toLongLong());
    if (del.local)
        local.insert(del.index, row);
    else
        insertDbRow(del.index, row);
}

void TDataSet::Impl::postToCache(bool inserted)
{
    if (inserted) {
        editRow->values = buffer;
        editRow->change = TRow::Change::Inserted;
        local.append(editRow);
        changed.append(editRow);
        return;
    }
    if (valuesOf(*editRow) == buffer)
        return;
    editRow->values = buffer;
    if (editRow->change == TRow::Change::None) {
        editRow->change = TRow::Change::Modified;
        changed.append(editRow);
    }
}

void TDataSet::Impl::deleteToCache(const TRowPtr &row, int v)
{
    changed.removeOne(row);
    if (row->change == TRow::Change::Inserted)
        return;  // never reached the database
    const int b = baseOf(v);
    const bool isLocal = dbCount >= 0 && b >= dbCount;
    deleted.append({row, isLocal, isLocal ? b - dbCount : b});
    excluded.insert(row->key.toLongLong());
}

void TDataSet::Impl::applyCache()
{
    QList<Written> written;
    {
        // Inside the caller's transaction when there is one, else in our own.
        std::optional<TTransaction> transaction;
        if (!q.m_conn.InTransaction())
            transaction.emplace(q.m_conn);
        // Deletions, then updates, then insertions: a unique value (a copy's
        // barcode) that a deleted or changed row gives up in this batch may
        // be taken by a new row of the same batch.
        for (const DeletedRow &del : deleted)
            writeDelete(*del.row);
        for (const TRowPtr &row : changed) {
            if (row->change != TRow::Change::Inserted) {
                writeUpdate(*row, *row->values);
                written.append({row, row->key, {}});
            }
        }
        for (const TRowPtr &row : changed) {
            if (row->change == TRow::Change::Inserted)
                written.append({row, writeInsert(*row->values), {}});
        }
        for (Written &w : written)
            w.raw = rawAfterWrite(w.key, *w.row->values);
        // Memory follows once the database holds everything: at the commit
        // of the caller's transaction, and never after its rollback (the
        // changes stay pending, to be saved again).
        q.m_conn.AfterCommit([this, alive = QPointer<TDataSet>(&q), written] {
            if (alive)
                followWritten(written);
        });
        if (transaction)
            transaction->Commit();
    }
}

void TDataSet::Impl::followWritten(const QList<Written> &written)
{
    for (const DeletedRow &del : deleted)
        excluded.remove(del.row->key.toLongLong());
    for (const Written &w : written) {
        if (w.row->change == TRow::Change::Inserted) {
            excluded.insert(w.key.toLongLong());
            gone.remove(w.key.toLongLong());
            q.m_lastInsertKey = w.key;
        }
        w.row->key = w.key;
        w.row->raw = w.raw;
        w.row->values.reset();
        w.row->change = TRow::Change::None;
    }
    deleted.clear();
    changed.clear();
    dbPartChanged();
    emit q.RowsChanged();
    emit q.DataChanged();
}

void TDataSet::Impl::cancelCache()
{
    // Deleted rows go back where they were, the last deleted first.
    for (auto it = deleted.crbegin(); it != deleted.crend(); ++it)
        putBack(*it);
    for (const DeletedRow &del : std::as_const(deleted))
        forget(del.row);
    for (const TRowPtr &row : std::as_const(changed)) {
        if (row->change == TRow::Change::Inserted) {
            local.removeOne(row);
            row->removed = true;
        }
        forget(row);
    }
    deleted.clear();
    changed.clear();
}

void TDataSet::Impl::forget(const TRowPtr &row)
{
    row->values.reset();
    row->change = TRow::Change::None;
}

std::optional<int> TDataSet::Impl::locateInDatabase(int i, const QVariant &wanted, bool caseInsensitive)
{
    const ColumnType type = fields[i]->DataType();
    const bool comparable = type == ColumnType::Key || type == ColumnType::Integer
                            || type == ColumnType::SmallInt
                            || (type == ColumnType::String && !caseInsensitive);
    if (!paged || !keyset || visible || !comparable || !wanted.isValid() || !local.isEmpty()
        || !changed.isEmpty() || !deleted.isEmpty())
        return std::nullopt;
    QString column = record.fieldName(fields[i]->m_resultIndex);
    column.replace(u'"', u"\"\""_s);
    const QString rows = u"SELECT * FROM (\n"_s + shape.withoutOrder() + u"\n) vm_t"_s;
    // The first row in the list's order that holds the value...
    QSqlQuery first = run(rows + exclusion(u"vm_t.\""_s + column + u"\" = ?"_s) + orderBy(false)
                              + u" LIMIT 1"_s,
                          {bind(wanted, i)});
    const TRowPtr row = first.next() ? makeRow(first) : nullptr;
    first.finish();
    if (!row)
        return -1;
    // ...and how many rows come before it: those after it, backwards.
    QList<TOrderTerm> backwards = order;
    for (TOrderTerm &t : backwards)
        t = t.Reversed();
    QStringList counts;
    QVariantList binds;
    for (const TKeysetBranch &b : KeysetAfter(backwards, row->orderValues)) {
        counts.append(u'(' + TotalsStatement(shape.withoutOrder(), {u"COUNT(*)"_s},
                                             exclusion(u'(' + b.condition + u')'))
                      + u')');
        binds += b.binds;
    }
    QSqlQuery before = run(u"SELECT "_s + counts.join(u" + "_s), binds);
    const int position = before.next() ? before.value(0).toInt() : -1;
    before.finish();
    // The row found is the row there: it need not be read again.
    if (position >= 0 && (dbCount < 0 || position < dbCount) && !cache.Find(position))
        cache.Store(position, {row});
    return position;
}

QString TDataSet::Impl::numberingOrder() const
{
    // A list read by key numbers its rows in the order its pages use.
    if (!order.isEmpty())
        return orderBy(false).mid(QStringLiteral(" ORDER BY ").size());
    const QString key = u"vm_t."_s + keyName;
    if (shape.orderBy < 0)
        return key;
    QString terms = shape.text.mid(shape.orderBy);
    terms = terms.mid(terms.indexOf(u"BY"_s, 0, Qt::CaseInsensitive) + 2).trimmed();
    const QStringList parts = terms.split(u',');
    // "ORDER BY 2" names a column by its place, which a window's ORDER BY
    // would read as a constant.
    const bool byPlace = std::any_of(parts.cbegin(), parts.cend(), [](const QString &t) {
        return SqlText::IsNumber(t.trimmed().section(u' ', 0, 0));
    });
    return byPlace ? QString() : terms + u", "_s + key;
}

std::optional<QList<int>> TDataSet::Impl::filterInDatabase(const QList<TFilterTerm> &terms)
{
    if (!paged || keyResult < 0 || shape.limited || !local.isEmpty() || !changed.isEmpty()
        || !deleted.isEmpty())
        return std::nullopt;
    const QString numbering = numberingOrder();
    if (numbering.isEmpty())
        return std::nullopt;
    // A condition that holds for at least every row that passes; the rows
    // it gives are then checked here, as the walk would.
    QStringList conditions;
    QVariantList binds;
    for (const TFilterTerm &t : terms) {
        QString column = record.fieldName(fields[t.field]->m_resultIndex);
        column.replace(u'"', u"\"\""_s);
        const QString expr = u"vm_t.\""_s + column + u'"';
        switch (t.type) {
        case ColumnType::Key:
        case ColumnType::Integer:
        case ColumnType::SmallInt: {
            bool ok = false;
            const qlonglong n = t.value.toLongLong(&ok);
            conditions.append(ok ? expr + u" = "_s + QString::number(n) : u"1 = 0"_s);
            break;
        }
        case ColumnType::Boolean: {
            const std::optional<bool> b = boolFromText(t.value);
            conditions.append(!b ? u"1 = 0"_s : expr + (*b ? u" <> 0"_s : u" = 0"_s));
            break;
        }
        case ColumnType::String:
        case ColumnType::Memo:
            conditions.append(expr + u" = ?"_s);
            binds.append(t.value);
            break;
        default:
            break;  // compared here only
        }
    }
    const QString wanted = conditions.isEmpty() ? u"1 = 1"_s : conditions.join(u" AND "_s);
    QSqlQuery hits = run(u"SELECT vm_n FROM (SELECT ROW_NUMBER() OVER (ORDER BY "_s + numbering
                             + u") - 1 AS vm_n, CASE WHEN "_s + wanted + u" THEN 1 ELSE 0 END AS vm_hit"_s
                             + u" FROM (\n"_s + shape.withoutOrder() + u"\n) vm_t"_s + exclusion()
                             + u") vm_r WHERE vm_hit = 1 ORDER BY vm_n"_s,
                         binds);
    QList<int> candidates;
    while (hits.next())
        candidates.append(hits.value(0).toInt());
    hits.finish();
    QList<int> rows;
    for (int b : std::as_const(candidates))
        if (const TRowPtr r = baseRow(b); r && passes(*r))
            rows.append(b);
    return rows;
}

std::optional<int> TDataSet::Impl::findWhere(const QString &condition, int from, bool forward)
{
    if (!paged || visible || keyResult < 0 || shape.limited || editing() || !local.isEmpty()
        || !changed.isEmpty() || !deleted.isEmpty())
        return std::nullopt;
    const QString source = u" FROM (\n"_s + shape.withoutOrder() + u"\n) vm_t"_s;
    const QString wanted = u'(' + condition + u')';
    const QString key = u"vm_t."_s + keyName;
    if (shape.orderBy >= 0) {
        // Numbering every row in the list's order costs a sort of them all:
        // first a scan that stops at the first row that meets it.
        QSqlQuery any = run(u"SELECT 1"_s + source + exclusion(wanted) + u" LIMIT 1"_s);
        const bool some = any.next();
        any.finish();
        const QString terms = numberingOrder();
        if (!some || terms.isEmpty())
            return some ? std::nullopt : std::optional<int>(-1);
        // In the list's own order: the rows numbered as the pages read them
        // (its sort, then the key), the next one that meets the condition.
        QSqlQuery next = run(u"SELECT vm_n FROM (SELECT ROW_NUMBER() OVER (ORDER BY "_s + terms
                             + u") - 1 AS vm_n, CASE WHEN "_s + wanted
                             + u" THEN 1 ELSE 0 END AS vm_hit"_s + source + exclusion()
                             + u") vm_r WHERE vm_hit = 1 AND vm_n "_s + (forward ? u"> "_s : u"< "_s)
                             + QString::number(from) + u" ORDER BY vm_n"_s
                             + (forward ? u""_s : u" DESC"_s) + u" LIMIT 1"_s);
        const int row = next.next() ? next.value(0).toInt() : -1;
        next.finish();
        return row;
    }
    // In the key's order the next row is the next key.
    QString where = wanted;
    if (const TRowPtr here = from >= 0 ? rowAt(from) : nullptr) {
        bool ok = false;
        const qlonglong k = here->key.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        where += (forward ? u" AND "_s + key + u" > "_s : u" AND "_s + key + u" < "_s) + QString::number(k);
    } else if (forward ? from >= 0 : from < 0) {
        return -1;  // nothing lies beyond the end
    }
    QSqlQuery next = run(u"SELECT "_s + (forward ? u"MIN("_s : u"MAX("_s) + key + u')' + source
                         + exclusion(where));
    const QVariant found = next.next() ? next.value(0) : QVariant();
    next.finish();
    bool ok = false;
    const qlonglong k = found.toLongLong(&ok);
    if (found.isNull() || !ok)
        return -1;
    QSqlQuery before = run(u"SELECT COUNT(*)"_s + source + exclusion(key + u" < "_s + QString::number(k)));
    const int position = before.next() ? before.value(0).toInt() : -1;
    before.finish();
    return position;
}

// --- sums ----------------------------------------------------------------------------------

QVariantList TDataSet::Impl::sumsOf(const QList<int> &indexes)
{
    QList<TExactTotal> totals;
    for (int i : indexes)
        totals.append(TExactTotal(fields[i]->DataType() == ColumnType::Money));
    const auto addRow = [&](const TRow &row) {
        for (qsizetype k = 0; k < indexes.size(); ++k)
            totals[k].Add(valueOf(row, indexes[k]));
    };
    // A result read whole, or filtered here, is summed here (cached changes
    // included); a large one by the database, plus the rows added here.
    if (!paged || visible) {
        const int n = visible ? int(visible->size()) : baseCount();
        for (int v = 0; v < n; ++v)
            if (const TRowPtr row = visible ? baseRow(visible->at(v)) : baseRow(v))
                addRow(*row);
    } else {
        const QVariantList fromDatabase = databaseSums(indexes);
        for (qsizetype k = 0; k < indexes.size(); ++k)
            totals[k].Add(fromDatabase[k]);
        for (const TRowPtr &row : std::as_const(local))
            addRow(*row);
    }
    QVariantList out;
    for (const TExactTotal &t : totals)
        out.append(t.Value());
    return out;
}

QStringList TDataSet::Impl::sumTerms(const QList<int> &indexes) const
{
    QStringList sums;
    for (int i : indexes) {
        QString column = record.fieldName(fields[i]->m_resultIndex);
        column.replace(u'"', u"\"\""_s);
        column = u"vm_t.\""_s + column + u'"';
        const bool money = fields[i]->DataType() == ColumnType::Money;
        sums.append(money ? Money::UnitsSumSql(column) : u"SUM("_s + column + u')');
    }
    return sums;
}

// The sums in the query's columns from `first` on (-1: no row).
QVariantList TDataSet::Impl::sumValues(const QSqlQuery &query, int first, const QList<int> &indexes) const
{
    QVariantList out;
    for (qsizetype k = 0; k < indexes.size(); ++k) {
        const QVariant sum = first >= 0 ? query.value(first + int(k)) : QVariant();
        const bool money = fields[indexes[k]]->DataType() == ColumnType::Money;
        if (!sum.isValid() || sum.isNull())
            out.append(QVariant());
        else
            out.append(money ? QVariant(Money::FromUnitsText(sum.toString())) : QVariant(sum.toLongLong()));
    }
    return out;
}

QList<int> TDataSet::Impl::footerSumFields() const
{
    QList<int> out;
    for (const QString &name : footerSums) {
        const TField *f = q.FindField(name);
        const ColumnType t = f ? f->DataType() : ColumnType::String;
        if (t == ColumnType::Integer || t == ColumnType::SmallInt || t == ColumnType::Money)
            out.append(f->Index());
    }
    return out;
}

QVariantList TDataSet::Impl::databaseSums(const QList<int> &indexes)
{
    // The count may bring them along; when it has, they hold until the
    // dataset changes a row of the database.
    if (dbCount < 0 && indexes == footerSumFields())
        dbCountNow();
    if (countedSums && countedSumFields == indexes)
        return *countedSums;
    QSqlQuery query = run(TotalsStatement(shape.withoutOrder(), sumTerms(indexes), exclusion()));
    const bool found = query.next();
    QVariantList out = sumValues(query, found ? 0 : -1, indexes);
    query.finish();
    return out;
}

// --- filter and bookmarks ------------------------------------------------------------

bool TDataSet::Impl::passes(const TRow &row) const
{
    return std::all_of(filter.begin(), filter.end(), [&](const TFilterTerm &t) {
        return FilterTermMatches(t, valueOf(row, t.field));
    });
}

void TDataSet::Impl::applyFilter()
{
    const bool on = q.m_filtered && !q.m_filterText.trimmed().isEmpty();
    QList<TFilterTerm> terms;
    if (on) {
        QList<Column> columns;
        for (const auto &f : fields)
            columns.append(f->Column());
        terms = ParseClientFilter(q.m_filterText, columns);
    }
    visible.reset();
    filter = terms;
    if (!on)
        return;
    // A long list asks the database which rows may pass; a short one is
    // held whole and looked at here.
    if (std::optional<QList<int>> rows = filterInDatabase(terms)) {
        visible = std::move(*rows);
        return;
    }
    QList<int> rows;
    for (int b = 0; TRowPtr r = baseRow(b); ++b)
        if (passes(*r))
            rows.append(b);
    visible = rows;
}

bool TDataSet::Impl::markValid(const Mark &mark) const
{
    return mark.keyed() ? !gone.contains(mark.key) : !mark.row->removed;
}

int TDataSet::Impl::findMark(TBookmark id)
{
    const auto it = marks.find(id);
    if (it == marks.end() || !markValid(*it))
        return -1;
    const auto same = [&](const TRowPtr &r) {
        if (!r)
            return false;
        if (!it->keyed())
            return r == it->row;
        bool ok = false;
        return r->change != TRow::Change::Inserted && r->key.toLongLong(&ok) == it->key && ok;
    };
    // Only rows deleted here move a row up, one place each: look there first,
    // without reading the rows of a long list in between.
    const int shift = int(gone.size() + local.size()) + 1;
    for (int b = it->base; b >= 0 && b >= it->base - shift; --b) {
        if (same(baseRow(b))) {
            it->base = b;
            return viewOfBase(b);
        }
    }
    // Rows moved otherwise (rows put back after a rollback): look for it.
    for (int b = 0; TRowPtr r = baseRow(b); ++b) {
        if (same(r)) {
            it->base = b;
            return viewOfBase(b);
        }
    }
    return -1;
}

// ============================================================================
// TDataSetHook

void TDataSetHook::Add(Handler handler, const QObject *owner)
{
    m_entries.push_back({std::move(handler), owner, owner != nullptr});
}

void TDataSetHook::Run(TDataSet &dataSet)
{
    std::erase_if(m_entries, [](const Entry &e) { return e.owned && !e.owner; });
    // A copy: a handler may add another one while the hook runs.
    const std::vector<Entry> entries = m_entries;
    for (const Entry &e : entries)
        if (!e.owned || e.owner)
            e.handler(dataSet);
}

bool TDataSetHook::IsEmpty() const
{
    return std::none_of(m_entries.begin(), m_entries.end(),
                        [](const Entry &e) { return !e.owned || e.owner; });
}

// ============================================================================
// TField

TField::TField(TDataSet *dataSet, const Schema::Column &column, int resultIndex)
    : m_dataSet(dataSet),
      m_column(column),
      m_resultIndex(resultIndex),
      m_visible(!column.hidden),
      m_readOnly(column.readOnly)
{
}

QString TField::DisplayLabel() const
{
    return m_column.label.isEmpty() ? m_column.name : m_column.label;
}

bool TField::IsString() const
{
    return m_column.isText();
}

bool TField::IsDateTime() const
{
    return m_column.type == ColumnType::Date;
}

QVariant TField::Value() const
{
    return m_dataSet->d->currentValue(m_index);
}

QVariant TField::OldValue() const
{
    return m_dataSet->d->oldValue(m_index);
}

void TField::SetValue(const QVariant &value)
{
    m_dataSet->d->setValue(m_index, value);
}

void TField::Clear()
{
    SetValue(QVariant());
}

bool TField::IsNull() const
{
    const QVariant v = Value();
    return !v.isValid() || v.isNull();
}

QString TField::AsString() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return {};
    switch (DataType()) {
    case ColumnType::Boolean: return v.toBool() ? u"1"_s : u"0"_s;
    case ColumnType::Date: return v.toDate().toString(Qt::ISODate);
    case ColumnType::Blob: return {};
    default: return v.toString();
    }
}

int TField::AsInteger() const
{
    const QVariant v = Value();
    switch (DataType()) {
    case ColumnType::Boolean: return v.toBool() ? 1 : 0;
    case ColumnType::Money: return int(v.toDouble());
    default: return v.toString().trimmed().toInt();
    }
}

bool TField::AsBoolean() const
{
    const QVariant v = Value();
    if (DataType() == ColumnType::Boolean)
        return v.toBool();
    if (IsString())
        return boolFromText(v.toString()).value_or(false);
    return v.toLongLong() != 0;
}

QDate TField::AsDate() const
{
    const QVariant v = Value();
    return v.isValid() ? dateOf(v) : QDate();
}

// ============================================================================
// TDataSet

TDataSet::TDataSet(TDurEzeConn &conn, const QString &name, QObject *parent)
    : QObject(parent), d(std::make_unique<Impl>(*this)), m_conn(conn)
{
    setObjectName(name);
}

TDataSet::~TDataSet() = default;

void TDataSet::SetSQL(const QString &sql)
{
    Close();
    m_sql = sql;
}

void TDataSet::Open()
{
    if (Active())
        return;
    try {
        d->openResult();
        m_state = TDataSetState::Browse;
        d->applyFilter();
    } catch (...) {
        m_state = TDataSetState::Inactive;
        d->clearRows();
        emit RowsReset();  // the fields may have been rebuilt before the failure
        throw;
    }
    const bool any = d->rowAt(0) != nullptr;
    m_current = any ? 0 : -1;
    m_bof = true;
    m_eof = !any;
    emit RowsReset();
    emit StateChanged(m_state);
    emit Opened();
    emit CurrentChanged(m_current);
    emit DataChanged();
}

void TDataSet::Close()
{
    if (!Active())
        return;
    d->clearRows();
    m_state = TDataSetState::Inactive;
    m_current = -1;
    m_bof = m_eof = true;
    emit RowsReset();
    emit StateChanged(m_state);
    emit Closed();
    emit CurrentChanged(m_current);
    emit DataChanged();
}

void TDataSet::Reopen()
{
    Close();
    Open();
}

bool TDataSet::Active() const
{
    return m_state != TDataSetState::Inactive;
}

QString TDataSet::UpdateTable() const
{
    if (!m_updateTable.isEmpty())
        return m_updateTable;
    const SqlText::Shape shape = SqlText::Analyse(m_sql);
    if (shape.aggregated || shape.source.isEmpty())
        return {};
    if (const Schema::View *v = Schema::FindView(shape.source))
        return v->baseTable;
    if (const Schema::Table *t = Schema::FindTable(shape.source))
        return t->name;
    return shape.source;
}

void TDataSet::SetUpdateTable(const QString &table)
{
    m_updateTable = table;
}

void TDataSet::SetPersistentFields(const QList<Schema::Column> &columns)
{
    Close();
    m_persistent = columns;
    d->fields.clear();
    for (int i = 0; i < columns.size(); ++i) {
        d->fields.push_back(std::make_unique<TField>(this, columns[i], -1));
        d->fields.back()->m_index = i;
    }
    emit RowsReset();  // views drop the old fields
}

int TDataSet::FieldCount() const
{
    return int(d->fields.size());
}

TField *TDataSet::Field(int index) const
{
    return index >= 0 && index < FieldCount() ? d->fields[index].get() : nullptr;
}

TField *TDataSet::FindField(const QString &name) const
{
    for (const auto &f : d->fields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TField *TDataSet::FieldByName(const QString &name) const
{
    if (TField *f = FindField(name))
        return f;
    throw TDbError(u"数据中没有字段“%1”。"_s.arg(name), u"数据集："_s + objectName());
}

QList<TField *> TDataSet::Fields() const
{
    QList<TField *> out;
    for (const auto &f : d->fields)
        out.append(f.get());
    return out;
}

int TDataSet::RecordCount()
{
    return Active() ? d->rowCount() : 0;
}

bool TDataSet::IsEmpty()
{
    return !Active() || !d->rowAt(0);
}

void TDataSet::setCurrent(int row, bool bof, bool eof)
{
    m_bof = bof;
    m_eof = eof;
    if (row == m_current)
        return;
    m_current = row;
    emit CurrentChanged(row);
}

void TDataSet::First()
{
    d->requireActive();
    checkBrowseMode();
    const bool any = d->rowAt(0) != nullptr;
    setCurrent(any ? 0 : -1, true, !any);
}

void TDataSet::Last()
{
    d->requireActive();
    checkBrowseMode();
    const int n = d->rowCount();
    setCurrent(n - 1, n == 0, true);
}

void TDataSet::Next()
{
    d->requireActive();
    checkBrowseMode();
    if (d->rowAt(m_current + 1))
        setCurrent(m_current + 1, false, false);
    else
        m_eof = true;
}

void TDataSet::Prior()
{
    d->requireActive();
    checkBrowseMode();
    if (m_current > 0)
        setCurrent(m_current - 1, false, false);
    else
        m_bof = true;
}

void TDataSet::MoveTo(int row)
{
    d->requireActive();
    checkBrowseMode();
    if (row < 0 || !d->rowAt(row))
        row = row < 0 ? 0 : d->rowCount() - 1;
    const bool empty = !d->rowAt(row);
    setCurrent(empty ? -1 : row, empty, empty);
}

bool TDataSet::Locate(const QString &fieldName, const QVariant &value, bool caseInsensitive)
{
    const TField *f = FieldByName(fieldName);
    d->requireActive();
    checkBrowseMode();
    QVariant wanted;
    try {
        wanted = inputValue(value, f->Column());
    } catch (const TDbError &) {
        return false;  // a value the field cannot hold is in no row
    }
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const auto hit = [&](const TRowPtr &r) {
        const QVariant have = d->valueOf(*r, f->Index());
        return f->IsString() && have.isValid() && wanted.isValid()
                   ? have.toString().compare(wanted.toString(), cs) == 0
                   : sameValue(have, wanted);
    };
    // A long list is not walked when the database can say where the row is.
    if (const std::optional<int> found = d->locateInDatabase(f->Index(), wanted, caseInsensitive)) {
        if (*found < 0)
            return false;
        if (const TRowPtr r = d->rowAt(*found); r && hit(r)) {
            setCurrent(*found, false, false);
            return true;
        }
        // Rows moved meanwhile (another workstation): look for it.
    }
    for (int v = 0; TRowPtr r = d->rowAt(v); ++v) {
        if (hit(r)) {
            setCurrent(v, false, false);
            return true;
        }
    }
    return false;
}

QVariant TDataSet::RowValue(int row, int fieldIndex)
{
    if (!Active() || fieldIndex < 0 || fieldIndex >= FieldCount())
        return {};
    if (d->editing() && row == m_current)
        return d->buffer.value(fieldIndex);
    const TRowPtr r = d->rowAt(row);
    return r ? d->valueOf(*r, fieldIndex) : QVariant();
}

QVariantList TDataSet::SumsOf(const QStringList &fieldNames)
{
    QList<int> indexes;
    for (const QString &name : fieldNames) {
        const TField *f = FieldByName(name);
        const ColumnType t = f->DataType();
        if (t != ColumnType::Integer && t != ColumnType::SmallInt && t != ColumnType::Money)
            throw TDbError(u"“%1”不是数值，不能求和。"_s.arg(f->DisplayLabel()));
        indexes.append(f->Index());
    }
    d->requireActive();
    return d->sumsOf(indexes);
}

QVariant TDataSet::SumOf(const QString &fieldName)
{
    return SumsOf({fieldName}).value(0);
}

void TDataSet::SetFooterSums(const QStringList &fieldNames)
{
    d->footerSums = fieldNames;
}

QString TDataSet::ColumnSql(const TField *field) const
{
    if (!Active() || !field || field->DataSet() != this || field->ResultIndex() < 0)
        return {};
    QString column = d->record.fieldName(field->ResultIndex());
    column.replace(u'"', u"\"\""_s);
    return u"vm_t.\""_s + column + u'"';
}

std::optional<int> TDataSet::FindRowWhere(const QString &condition, int fromRow, bool forward)
{
    d->requireActive();
    return d->findWhere(condition, fromRow, forward);
}

TDataSet::TBookmark TDataSet::Bookmark() const
{
    if (!Active() || m_current < 0 || m_state == TDataSetState::Insert)
        return 0;
    const TRowPtr row = d->rowAt(m_current);
    if (!row)
        return 0;
    const TBookmark id = (TBookmark(d->generation) << 32) | ++d->nextMark;
    Mark mark;
    mark.base = d->baseOf(m_current);
    bool keyed = false;
    if (row->change != TRow::Change::Inserted && !row->key.isNull())
        mark.key = row->key.toLongLong(&keyed);
    if (!keyed)
        mark.row = row;
    d->marks.insert(id, mark);
    return id;
}

bool TDataSet::GotoBookmark(TBookmark bookmark)
{
    if (!Active())
        return false;
    checkBrowseMode();
    const int v = d->findMark(bookmark);
    if (v < 0)
        return false;
    setCurrent(v, false, false);
    return true;
}

bool TDataSet::BookmarkValid(TBookmark bookmark) const
{
    const auto it = d->marks.constFind(bookmark);
    return Active() && it != d->marks.cend() && d->markValid(*it);
}

// --- editing -------------------------------------------------------------------------------

void TDataSet::checkBrowseMode()
{
    if (!d->editing())
        return;
    if (d->assigned.contains(true))
        Post();
    else
        Cancel();
}

void TDataSet::Append()
{
    d->requireActive();
    checkBrowseMode();
    d->requireWritable();
    const int at = d->rowCount();
    d->returnTo = m_current;
    d->startEdit(std::make_shared<TRow>(), QVariantList(qsizetype(d->fields.size())));
    d->insertAt = at;
    m_state = TDataSetState::Insert;
    emit RowInserted(at);
    setCurrent(at, false, false);
    emit StateChanged(m_state);
    emit DataChanged();
    AfterInsert.Run(*this);
}

void TDataSet::Edit()
{
    d->requireActive();
    if (m_state != TDataSetState::Browse)
        return;
    d->requireWritable();
    const TRowPtr row = d->rowAt(m_current);
    if (!row)
        throw TDbError(u"没有可以修改的记录。"_s);
    if (row->key.isNull() && row->change != TRow::Change::Inserted)
        throw TDbError(u"这条记录没有编号，不能修改。"_s);
    d->startEdit(row, d->valuesOf(*row));
    m_state = TDataSetState::Edit;
    emit StateChanged(m_state);
}

void TDataSet::Post()
{
    if (!d->editing())
        throw TDbError(u"数据不在编辑状态，没有可以保存的内容。"_s, u"数据集："_s + objectName());
    // A check that fails throws here: the row keeps its state and its buffer.
    BeforePost.Run(*this);
    const bool inserted = m_state == TDataSetState::Insert;
    if (m_cachedUpdates)
        d->postToCache(inserted);
    else if (inserted)
        d->postInsert();
    else
        d->postUpdate();
    finishPost(inserted);
}

void TDataSet::finishPost(bool inserted)
{
    const TRowPtr row = d->editRow;
    d->dropEdit();
    m_state = TDataSetState::Browse;
    if (inserted && d->visible)
        d->visible->append(d->baseCount() - 1);
    if (d->visible && !d->passes(*row))
        dropFromView(m_current);
    else
        emit RowChanged(m_current);
    emit StateChanged(m_state);
    emit DataChanged();
}

void TDataSet::dropFromView(int row)
{
    d->visible->removeAt(row);
    emit RowRemoved(row);
    clampCurrent();
}

void TDataSet::clampCurrent()
{
    const int n = d->rowCount();
    const int was = m_current;
    m_current = -2;  // forces the signal: the row under the cursor changed
    setCurrent(n == 0 ? -1 : std::clamp(was, 0, n - 1), n == 0, n == 0);
}

void TDataSet::Cancel()
{
    if (m_state == TDataSetState::Insert) {
        const int at = d->insertAt;
        const int back = d->returnTo;
        d->dropEdit();
        m_state = TDataSetState::Browse;
        emit RowRemoved(at);
        const int n = d->rowCount();
        setCurrent(n == 0 ? -1 : std::clamp(back, 0, n - 1), n == 0, n == 0);
    } else if (m_state == TDataSetState::Edit) {
        d->dropEdit();
        m_state = TDataSetState::Browse;
        emit RowChanged(m_current);
    } else {
        return;
    }
    emit StateChanged(m_state);
    emit DataChanged();
}

void TDataSet::Delete()
{
    d->requireActive();
    if (m_state == TDataSetState::Insert) {
        Cancel();
        return;
    }
    Cancel();
    d->requireWritable();
    const TRowPtr row = d->rowAt(m_current);
    if (!row)
        throw TDbError(u"没有可以删除的记录。"_s);
    if (m_cachedUpdates) {
        d->deleteToCache(row, m_current);
    } else {
        d->writeDelete(*row);
        const int b = d->baseOf(m_current);
        const bool isLocal = d->dbCount >= 0 && b >= d->dbCount;
        d->restoreOnRollback([impl = d.get(), del = DeletedRow{row, isLocal, isLocal ? b - d->dbCount : b}] {
            impl->putBack(del);
            return std::optional<int>(del.local ? impl->dbCountNow() + del.index : del.index);
        });
    }
    row->removed = true;
    if (!row->key.isNull())
        d->gone.insert(row->key.toLongLong());
    removeCurrentRow();
}

void TDataSet::removeCurrentRow()
{
    const int v = m_current;
    d->removeBase(d->baseOf(v));
    emit RowRemoved(v);
    const int n = d->rowCount();
    m_current = -2;  // the row under the cursor is another one now
    setCurrent(std::min(v, n - 1), n == 0, n == 0);
    emit DataChanged();
}

void TDataSet::SetCachedUpdates(bool cached)
{
    if (cached == m_cachedUpdates)
        return;
    if (UpdatesPending())
        throw TDbError(u"还有没有保存的修改，不能切换缓存更新方式。"_s, objectName());
    m_cachedUpdates = cached;
}

bool TDataSet::UpdatesPending() const
{
    return !d->changed.isEmpty() || !d->deleted.isEmpty();
}

void TDataSet::ApplyUpdates()
{
    checkBrowseMode();
    if (!UpdatesPending())
        return;
    d->requireWritable();
    d->applyCache();
}

void TDataSet::CancelUpdates()
{
    Cancel();
    if (!UpdatesPending())
        return;
    d->cancelCache();
    d->applyFilter();
    emit RowsReset();
    clampCurrent();
    emit DataChanged();
}

// --- filter ----------------------------------------------------------------------------------

void TDataSet::SetFilter(const QString &filter)
{
    if (filter == m_filterText)
        return;
    m_filterText = filter;
    if (Active() && m_filtered)
        refilter();
}

void TDataSet::SetFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    m_filtered = filtered;
    if (Active())
        refilter();
}

void TDataSet::refilter()
{
    checkBrowseMode();
    try {
        d->applyFilter();
    } catch (...) {
        // A filter that cannot be read filters nothing.
        d->visible.reset();
        d->filter.clear();
        emit RowsReset();
        clampCurrent();
        throw;
    }
    emit RowsReset();
    const bool any = d->rowAt(0) != nullptr;
    m_current = -2;
    setCurrent(any ? 0 : -1, true, !any);
    emit DataChanged();
}

void TDataSet::RequestFocus(TField *field)
{
    emit FocusRequested(field);
}

int TDataSet::CachedRowCount() const
{
    return d->cache.RowCount() + int(d->local.size());
}
