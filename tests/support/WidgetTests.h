#pragma once

// The body of every widget test program's main: a QApplication (offscreen
// under CTest), so database, dataset and widget tests all run in one kind
// of process. A message box or modal window that no test answers fails the
// test instead of waiting for a click that never comes.

int RunWidgetTests(int &argc, char **argv);
