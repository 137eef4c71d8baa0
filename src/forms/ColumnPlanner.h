#pragma once

// TColumnPlanner: how a grid's columns share the width of a page, for the
// printer and the RTF export alike. Each column is as wide as its content
// needs within the page: a code, date, time or number (a barcode, an ISBN,
// a card number, "2026-12-13 16:27:49", "175.60") never wraps, so its
// column is at least as wide as its widest such value; text wraps at word
// boundaries, inside a word only where the word is wider than a column may
// be. Where the columns do not fit at the chosen size the font shrinks, at
// most to MinFontSize, and the columns that still do not fit go on pages
// of their own ("bands", one after another): the paper's orientation is
// the user's, never changed behind their back.

#include "GridOutputSource.h"

#include <QFont>
#include <QList>
#include <QString>

#include <functional>

class QPaintDevice;

struct TColumnPlan {
    double fontSize = 0;
    QList<double> widths;     // per column, in device pixels
    QList<QList<int>> bands;  // the columns of each band, left to right
    double pad = 0;           // between a cell's border and its text, in device pixels
};

class TColumnPlanner
{
public:
    TColumnPlanner(const QString &fontName, double fontSize) : m_fontName(fontName), m_fontSize(fontSize) {}

    // The smallest font a page is shrunk to before its columns are split.
    static constexpr double MinFontSize = 7;
    // A word of text wider than this (in characters of the font) may be
    // broken where the column ends; a code never is.
    static constexpr double LongestWordEm = 20;
    // Text without spaces up to this many characters is taken as a code.
    static constexpr int LongestCode = 40;

    // How much wider than measured here a code, date or number is given
    // room for: a document read elsewhere (RTF) is drawn in that program's
    // fonts, whose digits and Latin letters may be wider.
    double WholeSlack = 1.0;

    // Told of each row measured; may throw to stop.
    std::function<void(int row, int rows)> RowMeasured;

    TColumnPlan Plan(QPaintDevice *device, double pageWidth, const TGridOutputSource &source) const;

    // Whether a value is kept on one line: every value of a number, money
    // or date column, and any text that reads as a code, date or time.
    static bool KeepsWhole(const QString &text, TGridOutputSource::TKind kind);

    // The line above each band of a plan in bands, naming its columns.
    static QString BandNote(const TColumnPlan &plan, int band);

    // The fonts on paper: the family asked for, then fonts that hold every
    // Chinese character including the rare ones of names.
    static QFont PaperFont(const QString &family, double pointSize, bool bold = false);
    static QStringList PaperFamilies(const QString &family);
    // The room between a cell's border and its text in this font.
    static double Pad(const QFont &font, QPaintDevice *device);

private:
    struct TNeeds {
        QList<double> least;  // narrower would wrap a code or break a word
        QList<double> whole;  // every value on one line
    };
    TNeeds measure(QPaintDevice *device, const TGridOutputSource &source) const;
    TColumnPlan fit(const TNeeds &needs, double pageWidth, const TGridOutputSource &source) const;

    QString m_fontName;
    double m_fontSize;
};
