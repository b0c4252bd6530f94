/*
 * Presents a double between min_ and max_ on an integer slider. value_ is what counts and the
 * slider mirrors it: ShowValue writes it to the slider and the tips, and SliderMoved turns the
 * user's movement back into a value. Change is emitted after value_ and the slider are up to date,
 * so a handler reads the new state.
 */
#include "TrackBar.h"

#include <algorithm>
#include <cmath>

#include <QBoxLayout>
#include <QEvent>
#include <QSignalBlocker>
#include <QSlider>

namespace {
// Slider positions per track; fine enough to feel continuous.
constexpr int Steps = 10000;
}  // namespace

TrackBar::TrackBar(QWidget* parent) : QWidget(parent), slider_(new QSlider(Qt::Horizontal, this)) {
    auto* layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(slider_);
    slider_->setRange(0, Steps);
    slider_->setSingleStep(Steps / 100);
    slider_->setPageStep(Steps / 10);
    slider_->installEventFilter(this);
    connect(slider_, &QSlider::valueChanged, this, &TrackBar::SliderMoved);
    setFocusProxy(slider_);
    ShowValue();
}

void TrackBar::setMin(double min) {
    min_ = min;
    // The other limit is dragged along so that min_ <= max_ holds, which std::clamp requires:
    // setMin(8) on 0 to 5 gives 8 to 8.
    if (max_ < min_)
        max_ = min_;
    Reclamp();
}

void TrackBar::setMax(double max) {
    max_ = max;
    if (min_ > max_)
        min_ = max_;
    Reclamp();
}

void TrackBar::setValue(double value) {
    // NaN would pass through clamp and, being unequal to itself, count as a change each time.
    if (std::isnan(value))
        return;
    value = std::clamp(value, min_, max_);
    if (value == value_) {
        ShowValue();
        return;
    }
    value_ = value;
    ShowValue();
    emit Change();
}

Qt::Orientation TrackBar::orientation() const { return slider_->orientation(); }

void TrackBar::setOrientation(Qt::Orientation orientation) {
    slider_->setOrientation(orientation);
    // Minimum at the top, as the scene's Y grows downwards.
    slider_->setInvertedAppearance(orientation == Qt::Vertical);
    slider_->setInvertedControls(orientation == Qt::Vertical);
    static_cast<QBoxLayout*>(layout())->setDirection(orientation == Qt::Vertical ? QBoxLayout::TopToBottom
                                                                                  : QBoxLayout::LeftToRight);
}

bool TrackBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == slider_ && event->type() == QEvent::MouseButtonRelease)
        emit Click();
    return QWidget::eventFilter(watched, event);
}

void TrackBar::Reclamp() {
    const double clamped = std::clamp(value_, min_, max_);
    if (clamped != value_) {
        value_ = clamped;
        ShowValue();
        emit Change();
    } else {
        ShowValue();
    }
}

void TrackBar::SetName(const QString& name, std::function<QString(double)> shown) {
    name_ = name;
    shown_ = std::move(shown);
    ShowValue();
}

void TrackBar::ShowValue() {
    if (!name_.isEmpty()) {
        // Whole numbers, as the program cuts them, unless told otherwise.
        const QString tip = name_ + QStringLiteral(": ") +
                            (shown_ ? shown_(value_) : QString::number(static_cast<long long>(value_)));
        setToolTip(tip);
        slider_->setToolTip(tip);
    }
    const double span = max_ - min_;
    // On 0 to 200 the value 50 lands on position 2500. An empty span would divide by zero, so it
    // shows position 0.
    const int position = span > 0 ? int(std::lround((value_ - min_) / span * Steps)) : 0;
    // Unblocked, the rounded position would come back through SliderMoved and overwrite the exact
    // value: 0.00004 on 0 to 1 would become 0.
    const QSignalBlocker block(slider_);
    slider_->setValue(position);
}

void TrackBar::SliderMoved(int position) {
    const double span = max_ - min_;
    // The last position gives max_ itself, free of rounding in the arithmetic.
    const double value = position >= Steps ? max_ : min_ + span * position / Steps;
    if (value == value_)
        return;
    value_ = std::clamp(value, min_, max_);
    // The slider already stands right after a drag; this call is for the tip, which exists only
    // with a name.
    if (!name_.isEmpty())
        ShowValue();
    emit Change();
}
