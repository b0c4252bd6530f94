#pragma once
#include <cstdint>

#include <QWidget>

// A small filled rectangle whose fill colour is a 32-bit ARGB value.
class ColorSwatch : public QWidget {
    Q_OBJECT
public:
    explicit ColorSwatch(QWidget* parent = nullptr);
    std::uint32_t FillColor() const { return fill_; }
    void SetFillColor(std::uint32_t argb);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::uint32_t fill_ = 0xFF000000u;
};
