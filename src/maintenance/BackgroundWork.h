#pragma once

// Long work (a backup of gigabytes) done on a thread of its own while a
// progress window with a stop button keeps the program responsive.

#include <QString>

#include <functional>

class QWidget;

// Reports how far the work is; returns false when the user asked to stop.
using TWorkProgress = std::function<bool(qint64 done, qint64 total, const QString &step)>;

// Runs `work` on another thread, showing `title` and its progress over
// `parent` until it ends. The work's exception, if any, is thrown again
// here. `work` must not touch widgets or the main thread's connection.
void RunInBackground(QWidget *parent, const QString &title,
                     const std::function<void(const TWorkProgress &progress)> &work);
