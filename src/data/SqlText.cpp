/*
 * Scans SQL text character by character to tell code from literals, quoted names and comments.
 * SkipNonCode is the step every scanner here uses to jump over such spans, and TopLevelTokens and
 * ClosingParen build on it to see words, commas and brackets only at the depth they need. Analyse
 * turns the top-level tokens into a Shape. FindMarkerLine finds a line by its leading marker and
 * measures the term that follows it.
 */
#include "SqlText.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace SqlText {

namespace {

bool isAsciiDigit(QChar c)
{
    // ASCII only, so full-width digits or digits of other scripts, which QChar::isDigit accepts,
    // stop digitsFrom and make IsNumber reject the text.
    return c >= u'0' && c <= u'9';
}

// The number of ASCII digits from `i` on.
qsizetype digitsFrom(QStringView s, qsizetype i)
{
    qsizetype j = i;
    while (j < s.size() && isAsciiDigit(s[j]))
        ++j;
    return j - i;
}

bool isWordChar(QChar c)
{
    // With "$" counted as a word character, "a$b" and "$1" each stay one token; a "$" that opens a
    // dollar-quote tag is taken by SkipNonCode before this test is reached.
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

qsizetype skipQuoted(QStringView sql, qsizetype i, QChar close)
{
    for (++i; i < sql.size(); ++i) {
        if (sql[i] != close)
            continue;
        // "]" has no doubled form here, so in "[a]]b]" the name ends at the first "]".
        if (close != u']' && i + 1 < sql.size() && sql[i + 1] == close) {
            ++i;  // a doubled quote stays inside
            continue;
        }
        return i + 1;
    }
    return sql.size();
}

// The length of the dollar-quote tag ("$$", "$body$") that starts at `i`;
// 0 when none does.
qsizetype dollarTag(QStringView sql, qsizetype i)
{
    if (i > 0 && isWordChar(sql[i - 1]))
        return 0;  // "a$b" is a word
    // Trace: in "$body$ x" from 0, j runs over "body" to the "$" at 5, giving a tag length of 6;
    // "$$" gives 2; "$x y" meets the blank before any second "$" and gives 0.
    qsizetype j = i + 1;
    if (j < sql.size() && isAsciiDigit(sql[j]))
        return 0;  // "$1" is a parameter
    while (j < sql.size() && sql[j] != u'$' && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
        ++j;
    return j < sql.size() && sql[j] == u'$' ? j + 1 - i : 0;
}

} // namespace

bool IsNumber(QStringView text)
{
    // Trace: "-3.5e+10" takes the sign, one whole digit and one fraction digit, then "e", "+" and
    // two exponent digits, and ends exactly at the text's end, so it is a number.
    const QStringView s = text.trimmed();
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    const qsizetype whole = digitsFrom(s, i);
    i += whole;
    qsizetype fraction = 0;
    if (i < s.size() && s[i] == u'.') {
        ++i;
        fraction = digitsFrom(s, i);
        i += fraction;
    }
    // A lone sign or point has no digit, so "-", "." and "+." are rejected here.
    if (whole + fraction == 0)
        return false;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
            ++i;
        const qsizetype exponent = digitsFrom(s, i);
        if (exponent == 0 || exponent > 3)
            return false;
        i += exponent;
    }
    return i == s.size();
}

qsizetype SkipNonCode(QStringView sql, qsizetype i)
{
    const QChar c = sql[i];
    const QChar next = i + 1 < sql.size() ? sql[i + 1] : QChar();
    if (c == u'\'' || c == u'"' || c == u'`')
        return skipQuoted(sql, i, c);
    if (c == u'[')
        return skipQuoted(sql, i, u']');
    if (c == u'$') {
        const qsizetype tag = dollarTag(sql, i);
        if (tag == 0)
            return i;
        // The close must repeat the exact tag, so "$a$ x $b$ y $a$" ends after the second "$a$";
        // an unclosed dollar quote runs to the end of the text.
        const qsizetype close = sql.indexOf(sql.mid(i, tag), i + tag);
        return close < 0 ? sql.size() : close + tag;
    }
    if (c == u'-' && next == u'-') {
        qsizetype j = i;
        while (j < sql.size() && sql[j] != u'\n' && sql[j] != u'\r')
            ++j;
        return j;
    }
    if (c == u'/' && next == u'*') {
        const qsizetype close = sql.indexOf(u"*/", i + 2);
        return close < 0 ? sql.size() : close + 2;
    }
    return i;
}

QList<Token> TopLevelTokens(QStringView sql)
{
    QList<Token> out;
    // Brackets are counted but never emitted. Words inside them are still read whole, so no word
    // is split, and only those at depth 0 are kept, upper-cased, with positions into `sql`. A
    // quoted name is skipped entirely and yields no token.
    int depth = 0;
    qsizetype i = 0;
    while (i < sql.size()) {
        const qsizetype skipped = SkipNonCode(sql, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        const QChar c = sql[i];
        if (isWordChar(c)) {
            qsizetype j = i;
            while (j < sql.size() && isWordChar(sql[j]))
                ++j;
            if (depth == 0)
                out.append({sql.mid(i, j - i).toString().toUpper(), i, j});
            i = j;
            continue;
        }
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (c == u',' && depth == 0)
            out.append({u","_s, i, i + 1});
        ++i;
    }
    return out;
}

qsizetype ClosingParen(QStringView sql, qsizetype open)
{
    // `open` should be the "(" itself. Brackets inside literals are skipped, so for "(a, ')')" the
    // result is 8, one past the last ")".
    int depth = 0;
    qsizetype i = open;
    while (i < sql.size()) {
        const qsizetype skipped = SkipNonCode(sql, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        if (sql[i] == u'(')
            ++depth;
        else if (sql[i] == u')' && --depth == 0)
            return i + 1;
        ++i;
    }
    return -1;
}

QString Shape::withoutOrder() const
{
    // Example: "SELECT * FROM Book ORDER BY Title" gives "SELECT * FROM Book"; with a LIMIT the
    // text comes back whole.
    return orderBy >= 0 && !limited ? text.left(orderBy).trimmed() : text;
}

namespace {

// The table or view after the first top-level FROM, when it is the only one.
QString singleSource(const QString &sql, const QList<Token> &t)
{
    static const QSet<QString> clauseEnd{u"WHERE"_s, u"GROUP"_s, u"ORDER"_s, u"HAVING"_s,
                                         u"LIMIT"_s, u"OFFSET"_s, u"FETCH"_s, u"UNION"_s,
                                         u"INTERSECT"_s, u"EXCEPT"_s, u"WINDOW"_s};
    qsizetype k = 0;
    while (k < t.size() && t[k].word != u"FROM")
        ++k;
    if (k + 1 >= t.size())
        return {};
    // Anything but blanks between FROM and the name means a subquery or a
    // quoted name: not a plain source.
    if (!QStringView(sql).mid(t[k].end, t[k + 1].pos - t[k].end).trimmed().isEmpty())
        return {};
    const QString name = sql.mid(t[k + 1].pos, t[k + 1].end - t[k + 1].pos);
    // Scanning stops at the first clause word, so "FROM Book b WHERE ..." gives "Book" (the alias
    // b is passed over), while "FROM Book, Reader" and "FROM Book JOIN ..." give none.
    for (k += 2; k < t.size() && !clauseEnd.contains(t[k].word); ++k) {
        if (t[k].word == u"JOIN" || t[k].word == u",")
            return {};
    }
    return name;
}

} // namespace

Shape Analyse(const QString &sql)
{
    static const QSet<QString> limitWords{u"LIMIT"_s, u"OFFSET"_s, u"FETCH"_s};
    static const QSet<QString> aggregateWords{u"GROUP"_s, u"DISTINCT"_s, u"UNION"_s,
                                              u"INTERSECT"_s, u"EXCEPT"_s, u"HAVING"_s};
    Shape s;
    s.text = sql.trimmed();
    while (s.text.endsWith(u';')) {
        s.text.chop(1);
        s.text = s.text.trimmed();
    }
    const QList<Token> t = TopLevelTokens(s.text);
    for (qsizetype k = 0; k < t.size(); ++k) {
        s.limited = s.limited || limitWords.contains(t[k].word);
        s.aggregated = s.aggregated || aggregateWords.contains(t[k].word);
        // Each top-level ORDER BY overwrites the one before, so the trailing one wins. One in
        // brackets, as in a subquery or OVER (ORDER BY ...), is never seen. A comment between the
        // two words does not stop the match, since comments yield no tokens.
        if (t[k].word == u"ORDER" && k + 1 < t.size() && t[k + 1].word == u"BY")
            s.orderBy = t[k].pos;
    }
    s.source = singleSource(s.text, t);
    return s;
}

MarkerLine FindMarkerLine(QStringView sql, QStringView marker)
{
    MarkerLine line;
    if (marker.isEmpty())
        return line;
    qsizetype start = 0;
    while (start <= sql.size()) {
        qsizetype end = start;
        while (end < sql.size() && sql[end] != u'\r' && sql[end] != u'\n')
            ++end;
        if (sql.mid(start, end - start).startsWith(marker, Qt::CaseInsensitive)) {
            line.start = start;
            line.end = end;
            const QStringView rest = sql.mid(start + marker.size(), end - start - marker.size());
            qsizetype i = 0;
            while (i < rest.size() && rest[i] == u' ')
                ++i;
            qsizetype termEnd = -1;
            if (rest.mid(i).startsWith(u"1=1"))
                termEnd = i + 3;
            else if (i < rest.size() && rest[i] == u'(')
                termEnd = ClosingParen(rest, i);
            // Positions in `rest` are shifted back: for marker "AND" on a line starting at 10 that
            // reads "AND (x=1)", the group in `rest` ends at 6, and termEnd is 10 + 3 + 6 = 19,
            // one past ")".
            line.termEnd = termEnd < 0 ? -1 : start + marker.size() + termEnd;
            return line;
        }
        start = end + 1;
    }
    return line;
}

} // namespace SqlText
