/*
 * Runs the given work on a new thread while a local event loop keeps the caller's window
 * responsive behind a window-modal progress dialog. The worker publishes its progress through
 * atomics and a mutex-guarded step text. A 100 ms timer copies that progress into the dialog.
 * Cancelling sets a stop flag that the work sees at its next report. Once the thread finishes, its
 * stored exception is rethrown on the caller's thread.
 */
#include "BackgroundWork.h"

#include <QEventLoop>
#include <QMutex>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <exception>

using namespace Qt::StringLiterals;

void RunInBackground(QWidget *parent, const QString &title,
                     const std::function<void(const TWorkProgress &progress)> &work)
{
    std::atomic<bool> stop = false;
    std::atomic<qint64> done = 0;
    std::atomic<qint64> total = 0;
    QMutex stepLock;
    QString step;
    std::exception_ptr failure;

    // Capturing the locals by reference holds only because this function waits for the thread
    // before returning.
    QThread *thread = QThread::create([&] {
        try {
            work([&](qint64 d, qint64 t, const QString &s) {
                done = d;
                total = t;
                {
                    QMutexLocker lock(&stepLock);
                    step = s;
                }
                // A stop request reaches the work only through this return value.
                return !stop;
            });
        } catch (...) {
            // Kept and rethrown after wait(), because an exception escaping the thread function
            // cannot reach the caller.
            failure = std::current_exception();
        }
    });

    // A range of 0 to 0 shows a busy bar until the work reports a total.
    QProgressDialog dialog(title, u"停止(&S)"_s, 0, 0, parent);
    dialog.setWindowTitle(title);
    dialog.setWindowModality(Qt::WindowModal);
    // Quick work finishes before the dialog ever appears.
    dialog.setMinimumDuration(300);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    QObject::connect(&dialog, &QProgressDialog::canceled, [&] {
        stop = true;
        dialog.setLabelText(u"正在停止……"_s);
    });
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Percent, so that gigabytes of pages fit the bar's int range.
        const qint64 t = total;
        dialog.setMaximum(t > 0 ? 100 : 0);
        if (t > 0)
            dialog.setValue(int(done * 100 / t));
        // Once stopping, the "stopping" label is not overwritten by step texts.
        if (!stop) {
            QMutexLocker lock(&stepLock);
            dialog.setLabelText(step.isEmpty() ? title : step);
        }
    });
    timer.start(100);

    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
    delete thread;
    timer.stop();
    dialog.reset();
    if (failure)
        std::rethrow_exception(failure);
}
