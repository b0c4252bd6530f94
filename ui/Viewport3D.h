#pragma once
#include <cstdint>
#include <memory>

#include <QOpenGLWidget>

class QLabel;
class SceneModel;
class SceneRenderer;

// The 3D view: draws its scene over its background colour, and only when
// asked to (update()) or resized.
class Viewport3D : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit Viewport3D(QWidget* parent = nullptr);
    ~Viewport3D() override;

    // Loads the OpenGL driver and compiles the view's shaders once, in a
    // context of its own that is then let go: what a process does once for
    // all its contexts is then done before the first view is shown.
    static void WarmUp();

    void SetScene(const SceneModel* scene) { scene_ = scene; }
    // Draws the view anew in the next frame, and what is drawn over it with
    // it: the view is composed as a texture beneath its children, so its own
    // update() would leave an overlay as it was.
    void Redraw();
    std::uint32_t Color() const { return color_; }
    void SetColor(std::uint32_t argb);
    // Why the view cannot be drawn; empty while it can.
    const QString& Failure() const { return failure_; }
    // The scene drawn anew at pixelSize (not the screen's picture scaled),
    // over the background or over nothing; a null image, with the reason in
    // PictureError(), when it cannot be.
    QImage Picture(QSize pixelSize, bool background);
    QString PictureError() const;

signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, double x, double y);
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y);
    void MouseWheel(int delta);
    void RenderFailed(const QString& reason);
    // The view is about to be drawn anew: what is drawn over it follows.
    void Redrawing();

protected:
    void initializeGL() override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void ReleaseGL();
    void Fail(const QString& reason);

    const SceneModel* scene_ = nullptr;
    std::unique_ptr<SceneRenderer> renderer_;
    std::uint32_t color_ = 0xFFFFFFFFu;
    QString failure_;
    QLabel* failureLabel_ = nullptr;
};
