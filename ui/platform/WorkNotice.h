#pragma once
#include <chrono>

#include <QList>
#include <QPointer>
#include <QString>

#include "Progress.h"

class QLabel;
class QWidget;

// Work that keeps the windows waiting tells what it does: once it has taken
// half a second, a line over each status bar given names it and how far it
// has come, painted at once since the event loop waits too; it goes when
// the work ends. Notices nest: the inner one speaks while it lasts.
class WorkNotice {
public:
    WorkNotice(const QList<QWidget*>& statusBars, const QString& what);
    ~WorkNotice();
    WorkNotice(const WorkNotice&) = delete;
    WorkNotice& operator=(const WorkNotice&) = delete;

    // How long work goes before it is told (tests make it 0); and the last
    // text told, which outlives the notice.
    static void SetDelay(std::chrono::milliseconds delay);
    static QString LastShown();

private:
    void Report(double fraction);

    QList<QPointer<QWidget>> bars_;
    QList<QPointer<QLabel>> lines_;
    QString what_;
    std::chrono::steady_clock::time_point start_, painted_;
    bool shown_ = false;
    bool painting_ = false;
    ProgressSink outer_;
};
