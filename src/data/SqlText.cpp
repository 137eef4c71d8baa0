#include "SqlText.h"

namespace SqlText {

namespace {

bool isAsciiDigit(QChar c)
{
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

} // namespace

bool IsNumber(QStringView text)
{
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

} // namespace SqlText
