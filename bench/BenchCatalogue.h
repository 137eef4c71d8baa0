#pragma once

// What the benchmarks share: catalogues of synthetic titles (GenerateLibrary,
// as `vellumark-db generate` makes them) on either database kind, kept
// between runs, the process's peak memory, and a screen's worth of reading.
//
// The kind comes from $VELLUMARK_BENCH_KIND: "sqlite" (the default) keeps
// SQLite files in /tmp/vellumark-bench or $VELLUMARK_BENCH_DIR;
// "postgresql" uses the server at $VELLUMARK_BENCH_PG_HOST (a socket folder
// or host name) and $VELLUMARK_BENCH_PG_PORT, one database per size, as
// bench/pg_bench_server.sh starts it.

#include "data/AppConfig.h"

#include <QString>

class QAbstractItemModel;

// The settings of a catalogue of `titles` titles, generated on first use.
TConnectionSettings BenchCatalogue(int titles);
// "SQLite" or "PostgreSQL", for the benchmark's report.
QString BenchKindText();

// The highest resident size of the process so far (ru_maxrss), in MB.
double PeakMegabytes();

// Reads what a grid paints of one screen: the cells of `rows` rows from
// `top`, through its item model.
void ReadScreen(const QAbstractItemModel *model, int top = 0, int rows = 30);

// Runs the benchmarks the command line names; a database error ends the
// run with its message. The caller has made its Qt application.
int RunBenchmarks(int argc, char **argv);
