#pragma once

// The error that the data layer throws. `message` is in the program's own
// words for the user; `detail` carries the driver's text and the SQL, shown
// with it where that helps.

#include <QString>
#include <stdexcept>

// What kind of failure it was, where a caller may act on it: a lock wait
// that ran out can be tried again; a duplicate is the user's to change; a
// rule of the database's own (a trigger) refused the change in its words.
enum class TDbErrorKind { Other, Busy, Duplicate, Refused };

class TDbError : public std::runtime_error
{
public:
    explicit TDbError(const QString &message, const QString &detail = {},
                      TDbErrorKind kind = TDbErrorKind::Other)
        : std::runtime_error(message.toStdString()), m_message(message), m_detail(detail), m_kind(kind)
    {
    }

    TDbErrorKind kind() const { return m_kind; }

    const QString &message() const { return m_message; }
    const QString &detail() const { return m_detail; }

    // Message and detail on separate lines, for a message box.
    QString fullText() const
    {
        return m_detail.isEmpty() ? m_message : m_message + u"\n" + m_detail;
    }

private:
    QString m_message;
    QString m_detail;
    TDbErrorKind m_kind;
};
