/*
 * Holds pages of consecutive rows in a map keyed by each page's first position, so the page for a
 * position is the last one starting at or before it. A counter that Find, Store and Insert advance
 * stamps each page's last use, and Evict drops the page with the oldest stamp. Remove and Insert
 * edit the page holding the position and then move the starts of the later pages with shift.
 * m_rows counts the rows held across all pages.
 */
#include "RowCache.h"

#include <algorithm>
#include <vector>

void TRowCache::Clear()
{
    m_pages.clear();
    m_rows = 0;
}

TRowPtr TRowCache::Find(int row)
{
    // upper_bound finds the first page starting after the row, and stepping back gives the one
    // that may hold it. For pages at 0 (100 rows) and 200, Find(150) lands on the page at 0, and
    // offset 150 ≥ 100 is a gap, so it returns null.
    auto it = m_pages.upper_bound(row);
    if (it == m_pages.begin())
        return nullptr;
    --it;
    const int offset = row - it->first;
    if (offset >= it->second.rows.size())
        return nullptr;
    // Only a hit refreshes the stamp. A miss leaves every page's age as it was.
    it->second.lastUse = ++m_clock;
    return it->second.rows[offset];
}

void TRowCache::Store(int start, QList<TRowPtr> rows)
{
    if (rows.isEmpty())
        return;
    m_rows += int(rows.size());
    m_pages.emplace(start, Page{std::move(rows), ++m_clock});
}

std::optional<TRowCache::PageEnd> TRowCache::PageAtOrBefore(int row) const
{
    auto it = m_pages.upper_bound(row);
    if (it == m_pages.begin())
        return std::nullopt;
    --it;
    // Reading rows.last() relies on there being no empty page: Store skips empty lists, and TrimTo
    // and Remove erase a page once it is emptied.
    return PageEnd{it->first, int(it->second.rows.size()), it->second.rows.last()};
}

int TRowCache::NextPageStart(int row) const
{
    const auto it = m_pages.upper_bound(row);
    return it == m_pages.end() ? INT_MAX : it->first;
}

void TRowCache::TrimTo(int count)
{
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        // keep is how many of this page's rows lie below count. With count 150, a 100-row page at
        // 100 keeps 50, and a page at 200 keeps 0 and is erased.
        const int keep = std::max(0, count - it->first);
        if (keep >= it->second.rows.size()) {
            ++it;
            continue;
        }
        m_rows -= int(it->second.rows.size()) - keep;
        it->second.rows.resize(keep);
        it = keep == 0 ? m_pages.erase(it) : std::next(it);
    }
}

void TRowCache::Evict(int limit, int keep)
{
    // Each pass drops one page. When nothing is eligible it returns, and more than limit rows may
    // then stay.
    while (m_rows > limit) {
        auto victim = m_pages.end();
        for (auto it = m_pages.begin(); it != m_pages.end(); ++it) {
            const Page &p = it->second;
            const bool holdsKept = keep >= it->first && keep < it->first + p.rows.size();
            const bool holdsChanges = std::any_of(p.rows.begin(), p.rows.end(), [](const TRowPtr &r) {
                return r->change != TRow::Change::None;
            });
            if (holdsKept || holdsChanges || p.lastUse == m_clock)
                continue;
            if (victim == m_pages.end() || p.lastUse < victim->second.lastUse)
                victim = it;
        }
        if (victim == m_pages.end())
            return;
        m_rows -= int(victim->second.rows.size());
        m_pages.erase(victim);
    }
}

void TRowCache::shift(int from, int delta)
{
    // Moved pages are collected first and inserted afterwards. Re-keying in place would collide:
    // shifting pages at 10 and 11 by +1 would put the first on 11 while 11 still exists.
    std::vector<std::pair<int, Page>> moved;
    for (auto it = m_pages.lower_bound(from); it != m_pages.end();) {
        moved.emplace_back(it->first + delta, std::move(it->second));
        it = m_pages.erase(it);
    }
    for (auto &m : moved)
        m_pages.emplace(m.first, std::move(m.second));
}

void TRowCache::Remove(int row)
{
    auto it = m_pages.upper_bound(row);
    if (it != m_pages.begin()) {
        const auto holder = std::prev(it);
        const int offset = row - holder->first;
        if (offset < holder->second.rows.size()) {
            holder->second.rows.removeAt(offset);
            --m_rows;
            if (holder->second.rows.isEmpty())
                m_pages.erase(holder);
        }
    }
    // The holding page starts at or before row and keeps its start. Only the pages after it move
    // up, even when the row was not in memory.
    shift(row + 1, -1);
}

void TRowCache::Insert(int row, const TRowPtr &value)
{
    auto it = m_pages.upper_bound(row);
    if (it != m_pages.begin()) {
        const auto holder = std::prev(it);
        const int offset = row - holder->first;
        // offset may equal the page's size, which appends the value right after the page's last
        // row.
        if (offset <= holder->second.rows.size()) {
            shift(row + 1, 1);
            holder->second.rows.insert(offset, value);
            ++m_rows;
            return;
        }
    }
    // No page holds or ends at row, so the pages from row on move down and the value becomes a
    // one-row page of its own.
    shift(row, 1);
    m_pages.emplace(row, Page{{value}, ++m_clock});
    ++m_rows;
}
