#pragma once
#include <QLabel>

// A label of one line that never draws past its edges: where its room runs
// out the text ends in an ellipsis and the whole text becomes its tip.
// text() stays the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;
    // Whether the text shown is cut short now.
    bool Elided() const;
    // What its tip shows: the whole text where it is cut short, else none.
    QString TipText() const { return Elided() ? text() : QString(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
