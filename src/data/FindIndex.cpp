#include "FindIndex.h"

#include "DbError.h"
#include "Dialect.h"
#include "DurEzeConn.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QSqlQuery>
#include <QVariantList>

#include <algorithm>
#include <cctype>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Separates the pieces of a value in the SQLite short-piece table (and the
// pairs on PostgreSQL); a piece that holds it is not in the index.
constexpr char32_t Pad = 1;
// The longest value the short-piece table takes apart: one row of
// FindSeq_tab per character position. Every searched column is far
// shorter; a longer value is refused rather than indexed in part.
constexpr int MaxIndexedLength = 4096;
// Below this many rows holding the rarest piece asked for, SQLite's index
// finds the first screen soonest; from it on, what each way costs is weighed.
constexpr double SqliteCommonPieceRows = 3000;
// How many rows of a piece SQLite's index is asked for, from either end of
// the keys, to tell how common the piece is.
constexpr int ProbeRows = 128;
// How many trigrams of a piece are weighed at most: all of them where they
// are few, else every second, third... one.
constexpr std::size_t MostWeighedTrigrams = 8;
// Pieces asked for together: the rarest, and up to two more held by at
// most this many times its rows, or by so few rows that they cost next to
// nothing to step through.
constexpr double RarerTokensWithin = 3;
constexpr double CheapTokenRows = 20000;
constexpr int MostTokens = 3;
// How many of the rows the index proposes first are checked against the
// LIKE, to tell how many of its rows the LIKE takes.
constexpr int PrecisionSample = 256;
// The rows the list shows at first.
constexpr double ScreenRows = 250;
// From this many rows holding a piece, PostgreSQL's scan in key order finds
// the first screen sooner than its index, which reads the rows themselves;
// where the rows are another's (a copy's title), the scan reads many rows
// of that one for each, and the index stays sooner far longer.
constexpr double PostgresCommonPieceRows = 5000;
constexpr double PostgresCommonOwnedPieceRows = 20000;
// A pair of characters held by more than this share of the rows narrows a
// trigram search little and costs it much (the "97" of "978-7-").
constexpr double CommonPairShare = 0.3;
// How long what the server's statistics say of a column is taken as true.
constexpr int PieceSharesFreshMs = 5 * 60 * 1000;

} // namespace

QString FindIndexTooLongMessage()
{
    return u"书刊或读者信息中有一项超过 %1 个字，无法建立检索索引。"_s.arg(MaxIndexedLength);
}

namespace {

const TFindIndexedTable *indexedTable(const QString &table)
{
    for (const TFindIndexedTable &t : FindIndexedTables())
        if (t.table.compare(table, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// The parts of the typed text between its wildcards: each of them must
// stand somewhere in a value that matches. Characters, not UTF-16 units,
// as the databases count them.
QList<std::u32string> literalPieces(const QString &text, bool wildcards)
{
    QList<std::u32string> pieces{{}};
    for (char32_t c : text.toUcs4()) {
        if (wildcards && (c == U'%' || c == U'_')) {
            pieces.append(std::u32string());
            continue;
        }
        pieces.back().push_back(c);
    }
    pieces.removeIf([](const std::u32string &p) { return p.empty(); });
    return pieces;
}

QString fromUcs4(const std::u32string &s)
{
    return QString::fromUcs4(s.data(), qsizetype(s.size()));
}

QString ftsString(const std::u32string &s)
{
    QString out = fromUcs4(s);
    out.replace(u'"', u"\"\""_s);
    return u'"' + out + u'"';
}

QString asciiLower(const std::u32string &s)
{
    std::u32string out = s;
    for (char32_t &c : out)
        if (c >= U'A' && c <= U'Z')
            c += U'a' - U'A';
    return fromUcs4(out);
}

// True when SQLite's short-piece table holds `piece` as one token: its
// tokenizer cuts at the control characters.
bool inShortPieceTable(const std::u32string &piece)
{
    return std::none_of(piece.begin(), piece.end(),
                        [](char32_t c) { return c < 0x20 || c == 0x7f; });
}

// A piece of text the index holds, as asked for in one of SQLite's FTS5
// tables, and about how many rows hold it.
struct TToken {
    bool gram = false;  // the short-piece table, else the trigram one
    QString match;      // "column : "piece""
    qsizetype piece = 0;  // where it stands in the text: which piece,
    std::size_t from = 0; // and the characters in it
    std::size_t to = 0;
    double rows = 0;

    // The characters it shares with `other`: tokens sharing some are held
    // by much the same rows ("549" and "494" of "5494"), and asking for
    // both narrows little.
    std::size_t shared(const TToken &other) const
    {
        const std::size_t start = std::max(from, other.from), end = std::min(to, other.to);
        return piece == other.piece && end > start ? end - start : 0;
    }
};

// Where the `n`-character parts of `piece` that together cover it start:
// every `step`th one and the last.
QList<std::size_t> coverOf(const std::u32string &piece, std::size_t n, std::size_t step)
{
    QList<std::size_t> out;
    for (std::size_t at = 0;; at += step) {
        out.append(std::min(at, piece.size() - n));
        if (out.back() == piece.size() - n)
            return out;
    }
}

// What the index can be asked for the pieces: the trigrams of each longer
// piece (all of them where they are few: in a digit string every trigram
// is common, and the rarest few are wanted; else a spread of them); and,
// where a piece is too short for trigrams, the short ones themselves and
// pairs spread over the longer ones, so that all of them can be asked of
// the short-piece table at once.
QList<TToken> sqliteTokens(const QString &column, const QList<std::u32string> &pieces)
{
    QList<TToken> tokens;
    const auto add = [&](bool gram, qsizetype piece, std::size_t from, std::size_t n) {
        const std::u32string text = pieces[piece].substr(from, n);
        if (gram && !inShortPieceTable(text))
            return;
        const TToken token{gram, column + u" : "_s + ftsString(text), piece, from, from + n};
        for (const TToken &t : tokens)
            if (t.gram == gram && t.match == token.match)
                return;
        tokens.append(token);
    };
    bool anyShort = false;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const std::u32string &p = pieces[i];
        anyShort = anyShort || p.size() < 3;
        if (p.size() >= 3)
            for (std::size_t from : coverOf(p, 3, (p.size() - 3) / MostWeighedTrigrams + 1))
                add(false, i, from, 3);
    }
    if (anyShort)
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            const std::size_t n = std::min<std::size_t>(pieces[i].size(), 2);
            const std::size_t step = std::max<std::size_t>(2, (pieces[i].size() - n) / MostWeighedTrigrams + 1);
            for (std::size_t from : coverOf(pieces[i], n, step))
                add(true, i, from, n);
        }
    return tokens;
}

// About how many rows hold `token`: counted where they are few; else from
// how far into the keys the first of them reach, the last of them, and the
// first from the middle of the keys on. A piece is often held by rows of a
// few stretches of keys (the titles of one publisher, a run of barcodes):
// the ends are weighed alike, and a middle denser than both taken as it is,
// as a piece taken for rarer than it is costs more than the other way.
double estimatedRows(TDurEzeConn &conn, const QString &fts, const QString &match, double keys)
{
    const double middle = std::floor(keys / 2);
    const QString probe = u"SELECT rowid FROM %1 WHERE %1 MATCH %2 AND rowid >= %4 ORDER BY rowid %5"
                          " LIMIT %3"_s.arg(fts, QuotedStr(match), QString::number(ProbeRows));
    QSqlQuery q = conn.Select(u"SELECT COUNT(*), MAX(rowid) FROM (%1)"_s.arg(probe.arg(u"0"_s, u"ASC"_s)));
    q.next();
    const double counted = q.value(0).toDouble();
    if (counted < ProbeRows)
        return counted;
    const auto density = [](double rows, double keysRead) { return rows / std::max(keysRead, 1.0); };
    const double first = density(counted, q.value(1).toDouble());
    q = conn.Select(u"SELECT (SELECT MIN(rowid) FROM (%1)), COUNT(*), MAX(rowid) FROM (%2)"_s.arg(
        probe.arg(u"0"_s, u"DESC"_s), probe.arg(QString::number(middle, 'f', 0), u"ASC"_s)));
    q.next();
    const double last = density(counted, keys - q.value(0).toDouble());
    const double fromMiddle = q.value(1).toDouble();
    const double inMiddle =
        density(fromMiddle, fromMiddle < ProbeRows ? keys - middle : q.value(2).toDouble() - middle);
    return std::min(keys, keys * std::max(std::sqrt(first * last), inMiddle));
}

// The FTS5 table and MATCH text that answer the pieces (an empty table
// where neither can), and about how many rows the rarest piece asked for
// is held by.
struct TSqliteMatch {
    QString table;
    QString match;
    double rows = 0;
    double stepped = 0;  // the rows of all the pieces asked for
};

TSqliteMatch sqliteMatch(TDurEzeConn &conn, const TFindIndexedTable &t, const QString &column,
                         const QList<std::u32string> &pieces, double keys)
{
    QList<TToken> tokens = sqliteTokens(column, pieces);
    if (tokens.isEmpty())
        return {};
    const QString find = t.stem + u"Find_fts"_s;
    const QString gram = t.stem + u"Gram_fts"_s;
    for (TToken &token : tokens)
        token.rows = estimatedRows(conn, token.gram ? gram : find, token.match, keys);
    std::stable_sort(tokens.begin(), tokens.end(),
                     [](const TToken &a, const TToken &b) { return a.rows < b.rows; });
    // The rarest piece, and with it those of its table nearly as rare: each
    // costs its rows to step through, and together they narrow far more
    // than one (a piece held by many more rows narrows little for its
    // cost). Pieces apart from those asked for come first, then those
    // sharing a character with one; those sharing more narrow little, and
    // pay only where every row the index proposes is looked up (a table
    // searched for another's rows).
    const TToken &rarest = tokens.constFirst();
    TSqliteMatch m{rarest.gram ? gram : find, rarest.match, rarest.rows, rarest.rows};
    const double within = std::max(rarest.rows * RarerTokensWithin, CheapTokenRows);
    const std::size_t mostShared = t.ownerKey.isEmpty() ? 1 : 2;
    QList<TToken> asked{rarest};
    for (std::size_t sharing = 0; sharing <= mostShared; ++sharing) {
        for (const TToken &token : tokens.sliced(1)) {
            if (asked.size() == MostTokens || token.rows > within)
                break;
            std::size_t shared = 0;
            bool already = false;
            for (const TToken &a : asked) {
                shared = std::max(shared, a.shared(token));
                already = already || (a.gram == token.gram && a.match == token.match);
            }
            if (token.gram != rarest.gram || already || shared != sharing)
                continue;
            asked.append(token);
            m.match += u" AND "_s + token.match;
            m.stepped += token.rows;
        }
    }
    return m;
}

// True when `text` has exactly the rows the short-piece table (or index)
// finds for it: a single piece of one or two characters, no `_` to stand
// for one.
bool gramIsExact(const QString &text, bool wildcards, const QList<std::u32string> &pieces)
{
    return pieces.size() == 1 && pieces.constFirst().size() < 3 && inShortPieceTable(pieces.constFirst())
           && !(wildcards && text.contains(u'_'));
}

// True when the scan in key order shows the first screen sooner than the
// index. The index steps through the rows of each piece asked for, cheaply,
// then looks up the rows it proposes, in key order, until the screen is
// full (for a table searched for another's rows, such as the copies of a
// title, it looks up all of them). The scan tests the LIKE on every row
// until the screen is full. Where the index's rows are not the LIKE's
// (`exact`), the first rows it proposes, looked up, tell how many it
// proposes and how many of them the LIKE takes (`like` on the bare column).
bool scanIsSooner(TDurEzeConn &conn, const TFindIndexedTable &t, const TSqliteMatch &m, bool exact,
                  const QString &like, double keys)
{
    double proposed = m.rows, taken = 1, sampled = 1, reached = std::max(keys / m.rows, 1.0);
    if (!exact) {
        QSqlQuery sample = conn.Select(
            u"SELECT COUNT(*), MAX(vm_p.k), SUM(CASE WHEN %6 THEN 1 ELSE 0 END) FROM (SELECT rowid AS k"
            " FROM %1 WHERE %1 MATCH %2 LIMIT %3) vm_p JOIN %4 ON %4.%5 = vm_p.k"_s.arg(
                m.table, QuotedStr(m.match), QString::number(PrecisionSample), t.table, t.key, like));
        sample.next();
        sampled = sample.value(0).toDouble();
        reached = std::max(sample.value(1).toDouble(), 1.0);
        taken = sample.value(2).toDouble();
        if (sampled == 0)
            return false;
        proposed = sampled < PrecisionSample ? sampled : sampled * std::max(keys / reached, 1.0);
    }
    const double forScreen = taken > 0 ? ScreenRows * sampled / taken : proposed;
    const bool throughOwner = !t.ownerKey.isEmpty();
    // In microseconds, as measured on a million titles.
    const double indexCost =
        0.035 * m.stepped + 0.5 * (throughOwner ? proposed : std::min(proposed, forScreen));
    const double scanCost =
        (taken > 0 ? ScreenRows * reached / taken : keys) * (throughOwner ? 1.0 : 0.1);
    return scanCost < indexCost;
}

// PostgreSQL: the column in an expression the trigram index does not
// cover, for the LIKE of pieces too short for it.
QString pgUnindexed(const QString &columnExpr)
{
    return u"("_s + columnExpr + u" || '')"_s;
}

// The column's one- and two-character pieces, ASCII letters folded, as
// the short-piece index holds them.
QString pgGramsExpr(const QString &columnExpr)
{
    return u"vm_find_grams("_s + columnExpr + u')';
}

// SQLite: the text of the short-piece table for a value: for every
// character, the character and the pair starting there, each closed by
// the separator.
QString sqliteGramsExpr(const QString &valueExpr)
{
    return u"(SELECT group_concat(substr(%1, N, 1) || char(1) || substr(%1, N, 2) || char(1), '')"
           " FROM FindSeq_tab WHERE N <= length(%1))"_s.arg(valueExpr);
}

// The short-piece table's tokenizer: every character but the ASCII control
// characters belongs to a piece (ASCII punctuation and the space too), and
// ASCII letters are folded, as the LIKE folds them.
QString gramTokenizer()
{
    QString punctuation;
    for (char c = 0x20; c < 0x7f; ++c)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            punctuation += QLatin1Char(c);
    punctuation.replace(u'\'', u"''"_s);
    return u"ascii tokenchars '"_s + punctuation + u'\'';
}

QString prefixed(const QString &prefix, const QStringList &columns)
{
    QStringList out;
    for (const QString &c : columns)
        out.append(prefix + c);
    return out.join(u", "_s);
}

QString gramsOf(const QString &prefix, const QStringList &columns)
{
    QStringList out;
    for (const QString &c : columns)
        out.append(sqliteGramsExpr(prefix + c));
    return out.join(u", "_s);
}

QString tooLongCondition(const QString &prefix, const QStringList &columns)
{
    QStringList out;
    for (const QString &c : columns)
        out.append(u"length(%1%2) > %3"_s.arg(prefix, c).arg(MaxIndexedLength));
    return out.join(u" OR "_s);
}

void createSqlite(TDurEzeConn &conn)
{
    conn.Execute(u"CREATE TABLE FindSeq_tab (N INTEGER PRIMARY KEY)"_s);
    conn.Execute(u"INSERT INTO FindSeq_tab (N) WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL "
                 "SELECT n + 1 FROM s WHERE n < %1) SELECT n FROM s"_s.arg(MaxIndexedLength));
    const QString raise = u"SELECT RAISE(ABORT, %1) WHERE "_s.arg(QuotedStr(FindIndexTooLongMessage()));
    for (const TFindIndexedTable &t : FindIndexedTables()) {
        const QString cols = t.columns.join(u", "_s);
        const QString find = t.stem + u"Find_fts"_s;
        const QString gram = t.stem + u"Gram_fts"_s;
        if (conn.HasRow(u"SELECT 1 FROM %1 WHERE %2 LIMIT 1"_s.arg(
                t.table, tooLongCondition({}, t.columns))))
            throw TDbError(FindIndexTooLongMessage());
        // Contentless and without positions: the rows are the table's and
        // the LIKE on the table decides, so the index needs no copy of the
        // text and no more than which column of which row holds a piece.
        conn.Execute(u"CREATE VIRTUAL TABLE %1 USING fts5(%2, content='', detail='column', "
                     "tokenize='trigram')"_s.arg(find, cols));
        conn.Execute(u"CREATE VIRTUAL TABLE %1 USING fts5(%2, content='', detail='column', "
                     "tokenize=%3)"_s.arg(gram, cols, QuotedStr(gramTokenizer())));
        conn.Execute(u"INSERT INTO %1 (rowid, %2) SELECT %3, %2 FROM %4"_s.arg(find, cols, t.key,
                                                                              t.table));
        conn.Execute(u"INSERT INTO %1 (rowid, %2) SELECT %3, %4 FROM %5"_s.arg(
            gram, cols, t.key, gramsOf({}, t.columns), t.table));

        // A contentless table forgets a row only when told the values it
        // was given.
        const QString forget =
            u"INSERT INTO %1 (%1, rowid, %2) VALUES ('delete', OLD.%3, %4);"
            " INSERT INTO %5 (%5, rowid, %2) VALUES ('delete', OLD.%3, %6);"_s.arg(
                find, cols, t.key, prefixed(u"OLD."_s, t.columns), gram,
                gramsOf(u"OLD."_s, t.columns));
        const QString add =
            raise + tooLongCondition(u"NEW."_s, t.columns)
            + u"; INSERT INTO %1 (rowid, %2) VALUES (NEW.%3, %4);"
              " INSERT INTO %5 (rowid, %2) VALUES (NEW.%3, %6);"_s.arg(
                  find, cols, t.key, prefixed(u"NEW."_s, t.columns), gram,
                  gramsOf(u"NEW."_s, t.columns));
        conn.Execute(u"CREATE TRIGGER %1Find_ai AFTER INSERT ON %2 BEGIN %3 END"_s.arg(
            t.stem, t.table, add));
        conn.Execute(u"CREATE TRIGGER %1Find_ad AFTER DELETE ON %2 BEGIN %3 END"_s.arg(
            t.stem, t.table, forget));
        conn.Execute(u"CREATE TRIGGER %1Find_au AFTER UPDATE OF %2, %3 ON %4 BEGIN %5 %6 END"_s
                         .arg(t.stem, t.key, cols, t.table, forget, add));
    }
}

void dropSqlite(TDurEzeConn &conn)
{
    for (const TFindIndexedTable &t : FindIndexedTables()) {
        for (const QString &suffix : {u"Find_ai"_s, u"Find_ad"_s, u"Find_au"_s})
            conn.Execute(u"DROP TRIGGER IF EXISTS "_s + t.stem + suffix);
        conn.Execute(u"DROP TABLE IF EXISTS %1Find_fts"_s.arg(t.stem));
        conn.Execute(u"DROP TABLE IF EXISTS %1Gram_fts"_s.arg(t.stem));
    }
    conn.Execute(u"DROP TABLE IF EXISTS FindSeq_tab"_s);
}

// Books_tab's BookName: Books_BookName_trgm and Books_BookName_gram.
QString pgIndexName(const TFindIndexedTable &t, const QString &column, const QString &kind)
{
    return t.table.chopped(4) + u'_' + column + kind;
}

void createPostgres(TDurEzeConn &conn)
{
    if (!conn.HasRow(u"SELECT 1 FROM pg_extension WHERE extname = 'pg_trgm'"_s)) {
        if (!conn.HasRow(u"SELECT 1 FROM pg_available_extensions WHERE name = 'pg_trgm'"_s))
            throw TDbError(u"PostgreSQL 服务器上没有 pg_trgm 扩展，无法建立检索索引。"
                           "请在服务器上安装 postgresql-contrib 软件包后重试。"_s);
        conn.Execute(u"CREATE EXTENSION pg_trgm"_s);
    }
    // Characters, not bytes; ASCII letters folded as ILIKE under "C" folds
    // them, and nothing else, whatever the database's locale. One expression
    // of built-in functions (the characters, then the pairs from the even
    // and from the odd positions, cut apart at a U+0001 put after each), so
    // the server inlines it and builds the index in seconds per column.
    const QString folded = u"translate(t, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz')"_s;
    const QString pairs =
        u"string_to_array(regexp_replace(%1, '(..)', '\\1' || chr(1), 'g'), chr(1))"_s;
    conn.Execute(u"CREATE OR REPLACE FUNCTION vm_find_grams(t text) RETURNS text[]"
                 " LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT"
                 " regexp_split_to_array(%1, '') || %2 || %3 $$"_s.arg(
                     folded, pairs.arg(folded), pairs.arg(u"substr("_s + folded + u", 2)"_s)));
    // GIN builds far faster with room to sort in.
    conn.Execute(u"SET LOCAL maintenance_work_mem = '256MB'"_s);
    // Statistics of an expression came with PostgreSQL 14.
    const bool expressionStatistics =
        conn.SingleValue(u"SELECT current_setting('server_version_num')::int >= 140000"_s).toBool();
    for (const TFindIndexedTable &t : FindIndexedTables()) {
        for (const QString &c : t.columns) {
            // The "C" collation is the one the search's ILIKE names, so the
            // LIKE condition itself is what the index answers.
            conn.Execute(u"CREATE INDEX %1 ON %2 USING gin (%3 COLLATE \"C\" gin_trgm_ops)"_s.arg(
                pgIndexName(t, c, u"_trgm"_s), t.table, c));
            conn.Execute(u"CREATE INDEX %1 ON %2 USING gin (%3)"_s.arg(
                pgIndexName(t, c, u"_gram"_s), t.table, pgGramsExpr(c)));
            // What the planner knows of the LIKE a short piece gets, so that
            // for a common one it reads the table in key order.
            if (expressionStatistics)
                conn.Execute(u"CREATE STATISTICS %1 ON %2 FROM %3"_s.arg(
                    pgIndexName(t, c, u"_like"_s), pgUnindexed(c), t.table));
        }
        conn.Execute(u"ANALYZE "_s + t.table);
    }
}

void dropPostgres(TDurEzeConn &conn)
{
    QVariantList names;
    for (const TFindIndexedTable &t : FindIndexedTables())
        for (const QString &c : t.columns)
            for (const QString &kind : {u"_trgm"_s, u"_gram"_s})
                names.append(pgIndexName(t, c, kind).toLower());
    // Only those there, so the server has nothing to say about the others.
    QStringList marks;
    for (qsizetype i = 0; i < names.size(); ++i)
        marks.append(u"?"_s);
    QSqlQuery there = conn.ExecuteBound(
        u"SELECT relname FROM pg_class WHERE relkind = 'i' AND relname IN (%1)"_s.arg(
            marks.join(u", "_s)),
        names);
    QStringList drop;
    while (there.next())
        drop.append(there.value(0).toString());
    for (const QString &name : drop)
        conn.Execute(u"DROP INDEX "_s + name);
    for (const TFindIndexedTable &t : FindIndexedTables())
        for (const QString &c : t.columns)
            conn.Execute(u"DROP STATISTICS IF EXISTS "_s + pgIndexName(t, c, u"_like"_s));
}

// What the server's statistics say of a column's short-piece index: the
// share of rows holding each of its most common pieces (one not among them
// is held by fewer), and the rows of the table.
struct TPieceShares {
    QHash<QString, double> shares;
    double rows = 0;
    QDeadlineTimer fresh;
};

// Read once in a while: the statistics change only as the server analyses
// the table again, and reading them takes milliseconds.
const TPieceShares &pieceShares(TDurEzeConn &conn, const TFindIndexedTable &t, const QString &column)
{
    thread_local QHash<QString, TPieceShares> known;
    const QSqlDatabase &db = conn.Database();
    const QString index = pgIndexName(t, column, u"_gram"_s).toLower();
    TPieceShares &s = known[QStringList{conn.ConnectionName(), db.hostName(), QString::number(db.port()),
                                        db.databaseName(), index}
                                .join(QChar(0))];
    if (!s.fresh.hasExpired())
        return s;
    s = {};
    s.rows = conn.SingleValue(u"SELECT GREATEST(reltuples, 0) FROM pg_class WHERE relname = %1"_s.arg(
                                  QuotedStr(t.table.toLower())))
                 .toDouble();
    QSqlQuery q = conn.Select(u"SELECT s.e, s.f FROM pg_stats p, unnest(p.most_common_elems::text::text[],"
                              " p.most_common_elem_freqs) AS s(e, f) WHERE p.tablename = %1"_s.arg(
                                  QuotedStr(index)));
    while (q.next())
        s.shares.insert(q.value(0).toString(), q.value(1).toDouble());
    s.fresh.setRemainingTime(PieceSharesFreshMs);
    return s;
}

double pgShare(const TPieceShares &s, const std::u32string &piece)
{
    return s.shares.value(asciiLower(piece), 0.0);
}

// About what share of the rows holds all the pieces. A piece of one or two
// characters has its own share; a longer one, if it is a code of ASCII
// characters (these vary apart), the product of those of the pairs that
// cover it, else (the characters of a name go together) that of its rarest
// pair. Pieces apart are taken as apart.
double pgShareOf(const TPieceShares &s, const QList<std::u32string> &pieces)
{
    double share = 1;
    for (const std::u32string &p : pieces) {
        if (p.size() < 3) {
            share *= pgShare(s, p);
            continue;
        }
        const bool code = std::all_of(p.begin(), p.end(), [](char32_t c) { return c < 0x80; });
        double pieceShare = 1;
        for (std::size_t from = 0; from + 1 < p.size(); from += code ? 2 : 1) {
            const double pair = pgShare(s, p.substr(from, 2));
            pieceShare = code ? pieceShare * pair : std::min(pieceShare, pair);
        }
        share *= pieceShare;
    }
    return share;
}

// The piece without the characters at its ends whose pairs nearly every row
// holds, keeping three.
std::u32string pgCore(const TPieceShares &s, std::u32string piece)
{
    while (piece.size() > 3 && pgShare(s, piece.substr(0, 2)) > CommonPairShare)
        piece.erase(0, 1);
    while (piece.size() > 3 && pgShare(s, piece.substr(piece.size() - 2)) > CommonPairShare)
        piece.pop_back();
    return piece;
}

} // namespace

const QList<TFindIndexedTable> &FindIndexedTables()
{
    static const QList<TFindIndexedTable> tables{
        {u"Books_tab"_s, u"BookID"_s, u"Book"_s,
         {u"BookName"_s, u"BookInputCode"_s, u"Keywords"_s, u"SeriesName"_s, u"ISBNISSN"_s,
          u"Author"_s, u"CateCode"_s, u"BookType"_s, u"Publisher"_s},
         {}},
        {u"Copies_tab"_s, u"CopyID"_s, u"Copy"_s, {u"BookBarCode"_s, u"BookCode"_s}, u"BookID"_s},
        {u"Readers_tab"_s, u"ReaderID"_s, u"Reader"_s, {u"ReaderName"_s, u"ReaderInputCode"_s}, {}},
    };
    return tables;
}

bool IsFindIndexed(const QString &table, const QString &column)
{
    const TFindIndexedTable *t = indexedTable(table);
    if (!t)
        return false;
    for (const QString &c : t->columns)
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

TContains ContainsMatch(TDurEzeConn &conn, const QString &table, const QString &column,
                        const QString &text, bool wildcards, const QString &qualifier)
{
    const TDialect &dialect = conn.Dialect();
    const QString q = qualifier.isEmpty() ? QString() : qualifier + u'.';
    const TContains like{dialect.LikeCondition(q + column, text, TLikeMatch::Contains, wildcards),
                         dialect.Kind() == DatabaseKind::SQLite};
    const QList<std::u32string> pieces = literalPieces(text, wildcards);
    // Nothing but wildcards: every value matches that is long enough, and
    // no index says which.
    if (!IsFindIndexed(table, column) || pieces.isEmpty())
        return like;
    const TFindIndexedTable &t = *indexedTable(table);
    if (dialect.Kind() == DatabaseKind::SQLite) {
        const double keys =
            conn.SingleValue(u"SELECT COALESCE(MAX(%1), 0) FROM %2"_s.arg(t.key, t.table)).toDouble();
        const TSqliteMatch m = sqliteMatch(conn, t, column, pieces, keys);
        if (m.table.isEmpty())
            return like;
        const bool exact = gramIsExact(text, wildcards, pieces);
        if (m.rows >= SqliteCommonPieceRows
            && scanIsSooner(conn, t, m, exact,
                            dialect.LikeCondition(column, text, TLikeMatch::Contains, wildcards), keys))
            return like;
        const QString found = q + t.key + u" IN (SELECT rowid FROM %1 WHERE %1 MATCH %2)"_s.arg(
                                  m.table, QuotedStr(m.match));
        // Where the short-piece table holds the piece itself, the rows it
        // finds are the LIKE's.
        if (exact)
            return {found};
        return {found + u" AND "_s + like.condition};
    }

    // PostgreSQL: the statistics the server keeps of the short-piece index
    // tell how many rows hold each piece; the rows of a rare one are found
    // through the indexes first, whatever the planner makes of them (it
    // guesses at a LIKE's rows, and for too many reads the table in key
    // order for a screenful), those of a common one by the planner.
    const bool anyShort = std::any_of(pieces.begin(), pieces.end(),
                                      [](const std::u32string &p) { return p.size() < 3; });
    const bool anyLong = std::any_of(pieces.begin(), pieces.end(),
                                     [](const std::u32string &p) { return p.size() >= 3; });
    const QString unindexedLike =
        dialect.LikeCondition(pgUnindexed(column), text, TLikeMatch::Contains, wildcards);
    // A piece of three or more characters is what pg_trgm answers; shorter
    // ones give it nothing to look up, yet the planner would read its whole
    // index, so their LIKE is on an expression it has no index for.
    const TContains common{anyLong ? like.condition
                                   : dialect.LikeCondition(pgUnindexed(q + column), text,
                                                           TLikeMatch::Contains, wildcards)};
    // The pairs are cut apart at U+0001, so a pair holding one is not there.
    if (std::any_of(pieces.begin(), pieces.end(),
                    [](const std::u32string &p) { return p.find(Pad) != std::u32string::npos; }))
        return common;
    const TPieceShares &shares = pieceShares(conn, t, column);
    const double limit = t.ownerKey.isEmpty() ? PostgresCommonPieceRows : PostgresCommonOwnedPieceRows;
    if (shares.rows * pgShareOf(shares, pieces) >= limit)
        return common;
    QString found;
    if (anyShort) {
        // Every piece as the short-piece index holds it: a longer one by
        // the pairs that cover it.
        QStringList grams;
        for (const std::u32string &p : pieces)
            for (std::size_t from : coverOf(p, std::min<std::size_t>(p.size(), 2), 2))
                grams.append(QuotedStr(asciiLower(p.substr(from, std::min<std::size_t>(p.size(), 2)))));
        grams.removeDuplicates();
        found = pgGramsExpr(column) + u" @> ARRAY["_s + grams.join(u", "_s) + u"]::text[]"_s;
    } else {
        // pg_trgm, asked for each piece without the pairs at its ends that
        // nearly every row holds.
        QStringList cores;
        for (const std::u32string &p : pieces)
            cores.append(dialect.LikeCondition(column, fromUcs4(pgCore(shares, p)), TLikeMatch::Contains,
                                               false));
        found = cores.join(u" AND "_s);
    }
    // Where the short-piece index holds the piece itself, its rows are the
    // LIKE's.
    if (!gramIsExact(text, wildcards, pieces))
        found += u" AND "_s + unindexedLike;
    const QString rowsFirst = u"%1%2 = ANY(ARRAY(SELECT %2 FROM %3 WHERE %4))"_s;
    return {rowsFirst.arg(q, t.key, t.table, found), false,
            t.ownerKey.isEmpty() ? QString() : rowsFirst.arg(QString(), t.ownerKey, t.table, found)};
}

QString ContainsCondition(TDurEzeConn &conn, const QString &table, const QString &column,
                          const QString &text, bool wildcards, const QString &qualifier)
{
    return ContainsMatch(conn, table, column, text, wildcards, qualifier).condition;
}

void CreateFindIndex(TDurEzeConn &conn)
{
    if (conn.Dialect().Kind() == DatabaseKind::SQLite)
        createSqlite(conn);
    else
        createPostgres(conn);
}

void DropFindIndex(TDurEzeConn &conn)
{
    if (conn.Dialect().Kind() == DatabaseKind::SQLite)
        dropSqlite(conn);
    else
        dropPostgres(conn);
}

void EmptyFindIndexOf(TDurEzeConn &conn, const QString &table)
{
    if (conn.Dialect().Kind() != DatabaseKind::SQLite)
        return;
    for (const TFindIndexedTable &t : FindIndexedTables()) {
        if (t.table.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        for (const QString &fts : QStringList{t.stem + u"Find_fts"_s, t.stem + u"Gram_fts"_s})
            conn.Execute(u"INSERT INTO %1 (%1) VALUES ('delete-all')"_s.arg(fts));
    }
}

void RebuildFindIndex(TDurEzeConn &conn)
{
    TTransaction tx(conn);
    DropFindIndex(conn);
    CreateFindIndex(conn);
    tx.Commit();
}

QString FindIndexBuildingNote()
{
    return u"正在建立书刊和读者的检索索引，数据较多时需要几分钟，请稍候……"_s;
}
