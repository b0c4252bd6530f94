#pragma once
#include <cstdint>

#include <QWidget>

// The 3D view of the colour distribution.
class Viewport3D : public QWidget {
    Q_OBJECT
public:
    explicit Viewport3D(QWidget* parent = nullptr);
    std::uint32_t Color() const { return color_; }
    void SetColor(std::uint32_t argb);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::uint32_t color_ = 0xFFFFFFFFu;
};
