/*
 * Folds ASCII letter case in C++ and in SQL for each database kind, and rewrites a schema index
 * expression LOWER(col) into that same SQL, so indexes and queries fold alike.
 */
#include "TextFold.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

QString FoldAsciiCase(const QString &value)
{
    QString out = value;
    for (QChar &c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(char16_t(c.unicode() + (u'a' - u'A')));
    return out;
}

QString AsciiLowerSql(DatabaseKind kind, const QString &expr)
{
    // SQLite's own lower() folds the ASCII letters only; PostgreSQL's folds
    // by the locale, TRANSLATE exactly A-Z.
    if (kind == DatabaseKind::SQLite)
        return u"lower(%1)"_s.arg(expr);
    return u"TRANSLATE(%1, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz')"_s.arg(expr);
}

QString IndexExpressionSql(DatabaseKind kind, const QString &expr)
{
    // Only a bare LOWER(word) is rewritten; an expression such as LOWER(a || b) is returned
    // unchanged.
    static const QRegularExpression lower(u"^LOWER\\((\\w+)\\)$"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = lower.match(expr);
    return m.hasMatch() ? AsciiLowerSql(kind, m.captured(1)) : expr;
}
