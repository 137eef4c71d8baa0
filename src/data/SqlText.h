#pragma once

// Reading SQL text: the one place that knows what a number, a literal, a
// quoted name and a comment look like, so that the grid, the list query and
// the dataset agree on where a statement's clauses are.
//
// Literals and quoted names: '...' and "..." (a doubled quote stays inside),
// `...` and [...] (SQLite's quoted names), and PostgreSQL's dollar-quoted
// $tag$...$tag$. Comments: -- to the end of the line, /* ... */. A "$"
// inside a word ("a$b") or before digits ("$1") is part of the word.

#include <QList>
#include <QString>
#include <QStringView>

namespace SqlText {

// True when `text`, blanks around it aside, is a number SQL takes as it
// stands on both database kinds: an optional sign, ASCII digits with an
// optional decimal point, and an optional exponent of at most three digits
// ("12", "-3", ".5", "1.", "1e3"). Anything else ("0x10", "inf", "1,000",
// full-width "１２", "5 OR 1=1") must reach SQL as a quoted literal.
bool IsNumber(QStringView text);

// Past the literal, quoted name or comment that starts at `i`; `i` itself
// when none starts there.
qsizetype SkipNonCode(QStringView sql, qsizetype i);

// A word (upper case) or a comma outside brackets, literals and comments.
struct Token {
    QString word;
    qsizetype pos = 0;
    qsizetype end = 0;
};
QList<Token> TopLevelTokens(QStringView sql);

// The end (one past ")") of the bracketed group that opens at `open`; -1
// when it does not close.
qsizetype ClosingParen(QStringView sql, qsizetype open);

// What the program needs to know about a SELECT's text.
struct Shape {
    QString text;             // without blanks and ";" at its end
    qsizetype orderBy = -1;   // start of the trailing top-level ORDER BY
    bool limited = false;     // has a LIMIT, OFFSET or FETCH of its own
    bool aggregated = false;  // GROUP BY, DISTINCT, HAVING or a compound
    QString source;           // the one table or view after FROM; empty for joins

    // The text without its trailing ORDER BY; a limited text keeps it,
    // since the order decides which rows the limit takes.
    QString withoutOrder() const;
};
Shape Analyse(const QString &sql);

// The line of `sql` that starts with `marker` (compared without regard to
// letter case): its start and end (the line break or the text's end), and
// where the marker's own term ("1=1" or a bracketed condition) ends; -1
// for `termEnd` when the term is of another form, -1 for `start` when no
// line starts with the marker.
struct MarkerLine {
    qsizetype start = -1;
    qsizetype end = -1;
    qsizetype termEnd = -1;

    bool found() const { return start >= 0; }
};
MarkerLine FindMarkerLine(QStringView sql, QStringView marker);

} // namespace SqlText
