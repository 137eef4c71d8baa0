#pragma once

// The text layer of a PDF written by Qt, made whole for the characters
// beyond the BMP (𠀀, 𪚥: the rare characters of names).
//
// Qt's PDF writer gives each embedded font a ToUnicode map (what a reader
// copies, searches and extracts) that it builds backwards, from each
// character of U+0000..U+FFFF to its glyph; a glyph drawn for a character
// beyond the BMP is never reached and gets no entry, so "𠀀𪚥集" reads back
// as "集" although all three are drawn. RepairPdfTextLayer adds the
// missing entries once the file is written: each unmapped glyph of an
// embedded font is drawn as the file holds it and compared with the
// glyphs that font has for the given characters (those of the document
// beyond the BMP); a glyph that looks like exactly one of them is mapped
// to it. The new maps go into an incremental update appended to the file,
// so the bytes Qt wrote stay as they are.

#include <QSet>
#include <QString>

// The number of glyphs mapped; 0 when there was nothing to do or the file
// is not laid out as Qt writes it (it is then left as it was).
int RepairPdfTextLayer(const QString &fileName, const QSet<char32_t> &characters);
