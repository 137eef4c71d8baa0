#pragma once

// The rows of a dataset's result that are in memory: pages of consecutive
// rows by position, read as they are needed and dropped again, least
// recently used first, so a million-row list keeps a bounded number of rows.
// Knows nothing of SQL: the dataset reads the pages and hands them over.

#include <QList>
#include <QVariant>

#include <climits>
#include <map>
#include <memory>
#include <optional>

// One row of a result.
struct TRow {
    QVariantList raw;  // per field, as the database gave it (kept for optimistic checks)
    QVariant key;      // the row key; null for a row not yet in the database
    QVariantList orderValues;  // its values of the order a long list is read in
    // Typed values that replace `raw` while a cached change waits.
    std::optional<QVariantList> values;
    enum class Change { None, Inserted, Modified } change = Change::None;
    bool removed = false;
};
using TRowPtr = std::shared_ptr<TRow>;

class TRowCache
{
public:
    // The page that holds or ends next to a position: where it starts, how
    // many rows it has and its last row.
    struct PageEnd {
        int start;
        int size;
        TRowPtr last;
        int end() const { return start + size; }
    };

    void Clear();
    // Rows held in memory.
    int RowCount() const { return m_rows; }

    // The row at a position, or null when it is not in memory.
    TRowPtr Find(int row);
    // Keeps rows read from `start` on as one page (the most recently used).
    void Store(int start, QList<TRowPtr> rows);
    // The last page starting at or before a position; none when there is none.
    std::optional<PageEnd> PageAtOrBefore(int row) const;
    // Where the first page after a position starts; INT_MAX when none.
    int NextPageStart(int row) const;

    // Forgets the rows from position `count` on (the result has fewer).
    void TrimTo(int count);
    // Drops whole pages, least recently used first, until at most `limit`
    // rows are held; never the page of `keep`, the most recent one, or a
    // page holding a row with a change that waits.
    void Evict(int limit, int keep);

    // A row taken out at a position: the rows after it move up one.
    void Remove(int row);
    // A row put in at a position: the rows from there move down one.
    void Insert(int row, const TRowPtr &value);

private:
    struct Page {
        QList<TRowPtr> rows;
        quint64 lastUse = 0;
    };
    void shift(int from, int delta);

    std::map<int, Page> m_pages;
    int m_rows = 0;
    quint64 m_clock = 0;
};
