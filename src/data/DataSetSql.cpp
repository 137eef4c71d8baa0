/*
 * Splits an SQL statement into its top-level words and commas and reads its shape from them.
 * Quoted text, bracketed names and comments are skipped whole, and parentheses are counted so that
 * words inside a subquery or a function call are never returned. AnalyseSql strips trailing
 * semicolons, scans the tokens for limiting and aggregating words and for where ORDER BY starts,
 * then singleSource looks for a lone table after FROM.
 */
#include "DataSetSql.h"

#include <QList>
#include <QSet>
#include <QStringView>

using namespace Qt::StringLiterals;

namespace {

// A word or a comma outside parentheses, quotes and comments.
struct SqlToken {
    QString word;  // upper case
    qsizetype pos;
    qsizetype end;
};

// `i` is on the opening quote; the result is the index just past the closing one. In 'it''s' the
// doubled quote stays inside the string, but a ']' always closes a bracketed name. An unclosed
// quote runs to the end of the text.
qsizetype skipQuoted(QStringView sql, qsizetype i, QChar close)
{
    for (++i; i < sql.size(); ++i) {
        if (sql[i] != close)
            continue;
        if (close != u']' && i + 1 < sql.size() && sql[i + 1] == close) {
            ++i;  // a doubled quote stays inside
            continue;
        }
        return i + 1;
    }
    return sql.size();
}

qsizetype skipComment(QStringView sql, qsizetype i)
{
    // A line comment stops at the line break without consuming it. An unclosed block comment runs
    // to the end of the text.
    if (sql[i] == u'-') {
        while (i < sql.size() && sql[i] != u'\n' && sql[i] != u'\r')
            ++i;
        return i;
    }
    const qsizetype close = sql.indexOf(u"*/", i + 2);
    return close < 0 ? sql.size() : close + 2;
}

bool isWordChar(QChar c)
{
    // Makes "Books_tab" or "x$1" a single token.
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

QList<SqlToken> topLevelTokens(QStringView sql)
{
    QList<SqlToken> out;
    int depth = 0;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        const QChar next = i + 1 < sql.size() ? sql[i + 1] : QChar();
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            i = skipQuoted(sql, i, c == u'[' ? QChar(u']') : c);
        } else if ((c == u'-' && next == u'-') || (c == u'/' && next == u'*')) {
            i = skipComment(sql, i);
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < sql.size() && isWordChar(sql[j]))
                ++j;
            // Words inside parentheses are still walked past, so their characters never start a
            // new token, but only depth 0 keeps them, upper-cased for matching.
            if (depth == 0)
                out.append({sql.mid(i, j - i).toString().toUpper(), i, j});
            i = j;
        } else {
            if (c == u'(')
                ++depth;
            else if (c == u')')
                --depth;
            else if (c == u',' && depth == 0)
                out.append({u","_s, i, i + 1});
            ++i;
        }
    }
    return out;
}

// The table or view after the first top-level FROM, when it is the only one.
QString singleSource(const QString &sql, const QList<SqlToken> &t)
{
    static const QSet<QString> clauseEnd{u"WHERE"_s, u"GROUP"_s, u"ORDER"_s, u"HAVING"_s,
                                         u"LIMIT"_s, u"OFFSET"_s, u"FETCH"_s, u"UNION"_s,
                                         u"INTERSECT"_s, u"EXCEPT"_s, u"WINDOW"_s};
    qsizetype k = 0;
    while (k < t.size() && t[k].word != u"FROM")
        ++k;
    // Returns empty when there is no FROM or nothing follows it.
    if (k + 1 >= t.size())
        return {};
    // Anything but blanks between FROM and the name means a subquery or a
    // quoted name: not a plain source.
    if (!QStringView(sql).mid(t[k].end, t[k + 1].pos - t[k].end).trimmed().isEmpty())
        return {};
    // The name keeps its case from the text. In "FROM Books_tab b WHERE ..." it gives "Books_tab",
    // and the alias is allowed.
    const QString name = sql.mid(t[k + 1].pos, t[k + 1].end - t[k + 1].pos);
    for (k += 2; k < t.size() && !clauseEnd.contains(t[k].word); ++k) {
        // A JOIN or a comma before the clause ends means more than one source.
        if (t[k].word == u"JOIN" || t[k].word == u",")
            return {};
    }
    return name;
}

} // namespace

TSqlShape AnalyseSql(const QString &sql)
{
    static const QSet<QString> limitWords{u"LIMIT"_s, u"OFFSET"_s, u"FETCH"_s};
    static const QSet<QString> aggregateWords{u"GROUP"_s, u"DISTINCT"_s, u"UNION"_s,
                                              u"INTERSECT"_s, u"EXCEPT"_s, u"HAVING"_s};
    TSqlShape s;
    s.text = sql.trimmed();
    while (s.text.endsWith(u';')) {
        s.text.chop(1);
        s.text = s.text.trimmed();
    }
    const QList<SqlToken> t = topLevelTokens(s.text);
    for (qsizetype k = 0; k < t.size(); ++k) {
        s.limited = s.limited || limitWords.contains(t[k].word);
        s.aggregated = s.aggregated || aggregateWords.contains(t[k].word);
        // Each later top-level ORDER BY overwrites the position, so the last one wins. For "SELECT
        // a FROM t ORDER BY a;" it is where ORDER starts in the text without ';'.
        if (t[k].word == u"ORDER" && k + 1 < t.size() && t[k + 1].word == u"BY")
            s.orderBy = t[k].pos;
    }
    s.source = singleSource(s.text, t);
    return s;
}
