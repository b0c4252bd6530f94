#pragma once
#include <cstdint>

#include <QWidget>

// A small filled rectangle whose fill colour is a 32-bit ARGB value; it may
// be painted in another (the colour as a photo with a profile is drawn).
class ColorSwatch : public QWidget {
    Q_OBJECT
public:
    explicit ColorSwatch(QWidget* parent = nullptr);
    std::uint32_t FillColor() const { return fill_; }
    std::uint32_t PaintedColor() const { return painted_; }
    void SetFillColor(std::uint32_t argb) { SetFillColor(argb, argb); }
    void SetFillColor(std::uint32_t argb, std::uint32_t painted);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::uint32_t fill_ = 0xFF000000u;
    std::uint32_t painted_ = 0xFF000000u;
};
