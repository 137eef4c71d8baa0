#pragma once

// Reading SQL text: the one place that knows what a number, a literal, a
// quoted name and a comment look like, so that every part of the program
// that writes or reads a statement agrees on them.

#include <QString>
#include <QStringView>

namespace SqlText {

// True when `text`, blanks around it aside, is a number SQL takes as it
// stands on both database kinds: an optional sign, ASCII digits with an
// optional decimal point, and an optional exponent of at most three digits
// ("12", "-3", ".5", "1.", "1e3"). Anything else ("0x10", "inf", "1,000",
// full-width "１２", "5 OR 1=1") must reach SQL as a quoted literal.
bool IsNumber(QStringView text);

} // namespace SqlText
