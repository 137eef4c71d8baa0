/*
 * Finds the first NUL or unpaired UTF-16 surrogate in text and turns it into a TDbError whose
 * detail names the field and the one-based position with its code unit.
 */
#include "ValidText.h"

#include "DbError.h"

using namespace Qt::StringLiterals;

QString InvalidTextMessage()
{
    return u"输入的内容含有无效字符。"_s;
}

qsizetype InvalidTextAt(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isNull())
            return i;
        // A high surrogate followed by a low one is a valid pair and both units are skipped; a
        // high surrogate at the end is refused.
        if (c.isHighSurrogate()) {
            if (i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                ++i;
                continue;
            }
            return i;
        }
        if (c.isLowSurrogate())
            return i;
    }
    return -1;
}

void RequireValidText(QStringView text, const QString &where)
{
    const qsizetype at = InvalidTextAt(text);
    if (at < 0)
        return;
    const QString position =
        u"第 %1 个字符（U+%2）"_s.arg(at + 1).arg(
        QString::number(uint(text[at].unicode()), 16).toUpper().rightJustified(4, u'0'));
    throw TDbError(InvalidTextMessage(), where.isEmpty() ? position : where + u"："_s + position);
}

void RequireValidValues(const QVariantList &values)
{
    // Only string values are checked.
    for (qsizetype i = 0; i < values.size(); ++i)
        if (values.at(i).typeId() == QMetaType::QString)
            RequireValidText(values.at(i).toString(), u"第 %1 个值"_s.arg(i + 1));
}
