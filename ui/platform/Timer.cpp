/*
 * Drives a QTimer that is started and stopped only in Sync; the setters store a changed value and
 * call it.
 */
#include "Timer.h"

Timer::Timer(QObject* parent, int intervalMs, bool enabled)
    : QObject(parent), enabled_(enabled), interval_(intervalMs < 0 ? 0 : intervalMs) {
    qtimer_.setTimerType(Qt::PreciseTimer);
    connect(&qtimer_, &QTimer::timeout, this, &Timer::Tick);
    Sync(true);
}

void Timer::SetEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    Sync(true);
}

void Timer::SetInterval(int intervalMs) {
    if (intervalMs < 0)
        intervalMs = 0;
    if (intervalMs == interval_)
        return;
    interval_ = intervalMs;
    Sync(true);
}

void Timer::Sync(bool restart) {
    // A QTimer started with 0 would fire on each pass of the event loop, so 0 has to stop it.
    if (!enabled_ || interval_ == 0) {
        qtimer_.stop();
        return;
    }
    if (restart || !qtimer_.isActive())
        qtimer_.start(interval_);
}
