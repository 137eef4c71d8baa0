#pragma once

// The PDF exporter: the grid laid out as the grid printer prints it, with the
// source's title above it and page numbers below, into a PDF file.

#include "GridExport.h"

#include <functional>

class TPdfGridExporter : public TGridExporter
{
public:
    QString Entry() const override;
    // A stopped export (Progress answered false) leaves no file behind and
    // ends with TSilentAbort.
    void Write(const TGridOutputSource &source, const QString &fileName) const override;
    // As the grid printer's: how far the export has come.
    std::function<bool(int done, int total)> Progress;
};
