#include "WorkNotice.h"

#include "TitleBar.h"

#include <QLabel>
#include <QScopedValueRollback>
#include <QWidget>

namespace {

std::chrono::milliseconds delay{500};
QString lastShown;

}  // namespace

WorkNotice::WorkNotice(const QList<QWidget*>& statusBars, const QString& what)
    : what_(what), start_(std::chrono::steady_clock::now()) {
    for (QWidget* bar : statusBars)
        if (bar)
            bars_ << bar;
    outer_ = ListenToProgress([this](double fraction) { Report(fraction); });
}

WorkNotice::~WorkNotice() {
    ListenToProgress(std::move(outer_));
    for (const QPointer<QLabel>& line : lines_)
        delete line.data();
}

void WorkNotice::SetDelay(std::chrono::milliseconds d) { delay = d; }

QString WorkNotice::LastShown() { return lastShown; }

void WorkNotice::Report(double fraction) {
    using namespace std::chrono;
    const auto now = steady_clock::now();
    // Painting the line paints what else waits in its window (a photo being
    // scaled reports too): no report is told from inside that paint.
    if (painting_ || now - start_ < delay || (shown_ && now - painted_ < milliseconds(100)))
        return;
    const QScopedValueRollback<bool> painting(painting_, true);
    const QString text = fraction >= 0 ? QStringLiteral("%1\u2026 %2%").arg(what_).arg(int(fraction * 100))
                                       : what_ + QStringLiteral("\u2026");
    lastShown = text;
    if (!shown_) {
        // Placed by hand over each bar: no layout runs while the work waits.
        for (const QPointer<QWidget>& bar : bars_) {
            if (!bar || !bar->isVisible())
                continue;
            auto* line = new QLabel(bar);
            line->setObjectName(QStringLiteral("WorkNotice"));
            line->setAutoFillBackground(true);
            line->setContentsMargins(10, 0, 10, 0);
            line->setGeometry(bar->rect());
            line->show();
            line->raise();
            lines_ << line;
        }
        shown_ = true;
    }
    for (const QPointer<QLabel>& line : lines_)
        if (line) {
            line->setText(text);
            line->repaint();
        }
    // What is painted waits for the event loop to reach the display, and
    // the loop waits for the work: sent now, with the wait cursor. (Qt's own
    // sync runs the event loop, and with it timers inside the work.)
    FlushToDisplay();
    painted_ = now;
}
