#pragma once

// A window made on demand: a new function or editor window (a QDialog, or
// another widget that is shown modally) that the caller owns. The staff
// program's function registry keeps one per function code; list windows
// hand one to RunEditor for their editor. No widget code here, so the core
// can hold factories too.

#include <functional>

class QWidget;

using TWindowFactory = std::function<QWidget *()>;

// The usual factory: a new window of the class, without a parent.
template <class T>
TWindowFactory MakeWindowFactory()
{
    return [] { return static_cast<QWidget *>(new T); };
}
