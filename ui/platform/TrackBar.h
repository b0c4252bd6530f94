#pragma once
#include <functional>

#include <QWidget>

class QSlider;

// A slider with a continuous floating-point Value within Min..Max. Writes are
// clamped; Change fires synchronously and only when the value really changes;
// Click fires on every click, changed or not.
class TrackBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double Min READ Min WRITE setMin)
    Q_PROPERTY(double Max READ Max WRITE setMax)
    Q_PROPERTY(double Value READ Value WRITE setValue)
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation)

public:
    explicit TrackBar(QWidget* parent = nullptr);

    double Min() const { return min_; }
    double Max() const { return max_; }
    double Value() const { return value_; }
    void setMin(double min);
    void setMax(double max);
    void setValue(double value);
    Qt::Orientation orientation() const;
    void setOrientation(Qt::Orientation orientation);

    QSlider* slider() const { return slider_; }
    // The tip names the bar and its value as the program takes it.
    void SetName(const QString& name, std::function<QString(double)> shown = {});

signals:
    void Change();
    void Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Reclamp();
    void ShowValue();
    void SliderMoved(int position);

    QSlider* slider_;
    double min_ = 0.0;
    double max_ = 10.0;
    double value_ = 0.0;
    QString name_;
    std::function<QString(double)> shown_;
};
