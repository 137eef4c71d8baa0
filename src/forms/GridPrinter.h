#pragma once

// TGridPrinter: the grid printer of the data module (`PubPrintGrid`). It
// puts a grid on paper: a rich-text block before the grid (the title and the
// top information), the grid with its titles repeated on every page and its
// columns fitted to the page width (never cutting a value, never wrapping a
// code, date or number: see TColumnPlanner), rows as tall as their text
// and continued over pages, a block after the grid (print date and record
// count), and a page footer with a line above it. The blocks and footers
// carry tags ("%[Title]", "&[Page]") that the print command fills.
//
// Pages are laid out one at a time, so printing a long list never holds all
// of it; Layout() collects them for a look at what would be printed.

#include "ColumnPlanner.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QPageLayout>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QString>

#include <functional>

class QPaintDevice;
class QPrinter;
class QWidget;
class TDataGrid;
class TGridOutputSource;

class TGridPrinter
{
public:
    TGridPrinter();

    // Rich text before and after the grid (HTML), with %[...] tags.
    QString BeforeGridText;
    QString AfterGridText;
    // Page footer texts; "&[Page]" is the page number.
    QString PageFooterLeft;
    QString PageFooterCenter;
    QString PageFooterRight;
    // Tag -> text, such as "%[Title]" -> "出版单位设置".
    QHash<QString, QString> Substitutions;
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    QString FontName;
    int FontSize = 9;
    double MarginTopMm = 15;
    double MarginBottomMm = 15;
    double MarginSideMm = 10;
    // The grid printed by Print(printer) and Preview().
    QPointer<TDataGrid> DBGridEh;

    QString Substituted(const QString &text) const;
    QString PageFooterText(const QString &pattern, int page) const;

    struct TPrintItem {
        enum Kind { Html, Title, Cell, Footer, Line, Note };
        Kind kind = Cell;
        QRectF rect;
        QString text;
        Qt::Alignment alignment = Qt::AlignLeft;
        bool wrap = true;  // codes, dates and numbers stay on one line
    };
    struct TPrintPage {
        int number = 0;
        QList<TPrintItem> items;
        QFont font;  // the grid's font on this page
        double pad = 0;  // between a cell's border and its text
        QStringList texts(TPrintItem::Kind kind) const;
    };

    // How the columns share a page's width: see TColumnPlanner.
    using TColumnPlan = ::TColumnPlan;
    TColumnPlan PlanColumns(QPaintDevice *device, double pageWidth, const TGridOutputSource &source) const;

    // Told how far printing has come (rows measured and laid out, of
    // `total`) every few rows; returning false stops it with TSilentAbort.
    std::function<bool(int done, int total)> Progress;

    // Every page of the source laid out on `device` within `page` (device
    // pixels, origin at the printable area's corner).
    QList<TPrintPage> Layout(QPaintDevice *device, const QRectF &page,
                             const TGridOutputSource &source) const;
    // Whether a cell's or title's text shows whole in its box, laid out as
    // it is printed: every line inside, a number or date on one line.
    static bool TextFits(const TPrintItem &item, const TPrintPage &page, QPaintDevice *device);
    // Prints the source; returns the number of pages. With a page limit the
    // pages end after that many with one that says so.
    int Print(QPrinter *printer, const TGridOutputSource &source, int pageLimit = 0) const;
    // The characters beyond the BMP the last Print drew (for the repair of
    // a PDF's text layer: see PdfTextLayer.h).
    const QSet<char32_t> &DrawnBeyondBmp() const { return m_beyondBmp; }
    // Prints the grid's rows: the selected rows when there are, else all.
    int Print(QPrinter *printer) const;
    // Paper, orientation and margins of this printer.
    void ConfigurePrinter(QPrinter *printer) const;
    // The preview window on the grid, from which the user prints. Both show
    // how far they have come and can be stopped; the preview shows the
    // first PreviewPageLimit pages (it keeps the pages it shows in memory).
    void Preview();
    int PreviewPageLimit = 200;
    // Prints the grid's rows as Print(printer) does, with a progress window
    // over `parent` that stops it; the first PreviewPageLimit pages when the
    // printer is a preview's.
    int PrintWithProgress(QPrinter *printer, QWidget *parent);
    static bool IsPreviewing(QPrinter *printer);

private:
    class TPager;
    static constexpr int ProgressStep = 64;
    mutable QSet<char32_t> m_beyondBmp;
    void reportProgress(int done, int total) const;
};

// The one grid printer of the program, with the settings every print uses.
TGridPrinter &PubPrintGrid();
