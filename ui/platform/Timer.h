#pragma once
#include <QObject>
#include <QTimer>

// A timer with the semantics the windows rely on: enabling an enabled timer
// does not restart it, writing the same interval changes nothing, another
// interval restarts a running timer, and an interval of 0 never fires.
class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* parent, int intervalMs = 1000, bool enabled = true);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    int Interval() const { return interval_; }
    void SetInterval(int intervalMs);
    // Whether a tick is pending (enabled with a non-zero interval).
    bool IsTicking() const { return qtimer_.isActive(); }
    int RemainingTime() const { return qtimer_.remainingTime(); }

signals:
    void Tick();

private:
    void Sync(bool restart);

    QTimer qtimer_;
    bool enabled_ = false;
    int interval_ = 0;
};
