/*
 * Draws a scene it does not own through one SceneRenderer, to the screen in paintGL() and to an
 * image in Picture(), with the same scene and colour. The renderer's resources belong to the
 * widget's OpenGL context: they are made in initializeGL() and must be released while that context
 * still exists. A failed set-up is kept, shown on the view and signalled, and mouse input is only
 * passed on as signals.
 */
#include "Viewport3D.h"

#include <QLabel>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "OffscreenRenderer.h"
#include "SceneModel.h"
#include "SceneRenderer.h"

Viewport3D::Viewport3D(QWidget* parent) : QOpenGLWidget(parent), renderer_(std::make_unique<SceneRenderer>()) {
    // The format has to be set before the widget first gets its context. Mouse tracking makes
    // moves arrive with no button held.
    setFormat(SceneSurfaceFormat());
    setMouseTracking(true);
}

// Failure is silent here, as nothing is shown yet; the view reports its own in initializeGL(). An
// offscreen surface must be created on the GUI thread.
void Viewport3D::WarmUp() {
    QOffscreenSurface surface;
    surface.setFormat(SceneSurfaceFormat());
    surface.create();
    QOpenGLContext context;
    context.setFormat(SceneSurfaceFormat());
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface))
        return;
    SceneRenderer renderer;
    if (renderer.Initialize()) {
        SceneModel scene;
        renderer.RenderImage(scene, QSize(16, 16), 0xFFFFFFFFu, false);
    }
    // Released while the context is still current, even if Initialize() failed.
    renderer.Release();
    context.doneCurrent();
}

Viewport3D::~Viewport3D() {
    // The renderer dies before the base class destroys the context.
    if (QOpenGLContext* c = context()) {
        // Without this, the context's aboutToBeDestroyed would call ReleaseGL() again on an object
        // already partly destroyed. A view never shown has no context and skips both.
        disconnect(c, nullptr, this, nullptr);
        ReleaseGL();
    }
}

void Viewport3D::SetColor(std::uint32_t argb) {
    if (argb == color_)
        return;
    color_ = argb;
    update();
}

void Viewport3D::Redraw() {
    update();
    emit Redrawing();
}

void Viewport3D::initializeGL() {
    // Qt calls initializeGL() again with a new context when the view moves to another top-level
    // window, so each context gets its own connection.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &Viewport3D::ReleaseGL, Qt::UniqueConnection);
    if (!renderer_->Initialize())
        Fail(renderer_->error());
}

void Viewport3D::paintGL() {
    static const SceneModel empty;
    // The size is in device pixels: a width of 400 at a ratio of 1.5 is drawn 600 wide. With no
    // scene set, the empty one is drawn.
    renderer_->Render(scene_ ? *scene_ : empty, QSize(int(width() * devicePixelRatioF()), int(height() * devicePixelRatioF())),
                      color_);
}

QImage Viewport3D::Picture(QSize pixelSize, bool background) {
    static const SceneModel empty;
    if (!renderer_->IsReady())
        return QImage();
    makeCurrent();
    // The last argument asks for transparency, hence the negation.
    QImage image = renderer_->RenderImage(scene_ ? *scene_ : empty, pixelSize, color_, !background);
    doneCurrent();
    return image;
}

QString Viewport3D::PictureError() const {
    if (!failure_.isEmpty())
        return failure_;
    return renderer_->IsReady() ? renderer_->error() : QStringLiteral("The 3D view has not been drawn yet.");
}

void Viewport3D::ReleaseGL() {
    makeCurrent();
    renderer_->Release();
    doneCurrent();
}

void Viewport3D::Fail(const QString& reason) {
    // The same reason again neither touches the label nor emits RenderFailed a second time.
    if (failure_ == reason)
        return;
    failure_ = reason;
    // The reason stays on the view itself, not just in a box that is gone once read.
    if (!failureLabel_) {
        failureLabel_ = new QLabel(this);
        failureLabel_->setWordWrap(true);
        failureLabel_->setAlignment(Qt::AlignCenter);
        failureLabel_->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(failureLabel_);
    }
    failureLabel_->setText(reason);
    failureLabel_->show();
    emit RenderFailed(reason);
}

void Viewport3D::mousePressEvent(QMouseEvent* event) {
    emit MouseDown(event->button(), event->modifiers(), event->position().x(), event->position().y());
}

void Viewport3D::mouseMoveEvent(QMouseEvent* event) {
    emit MouseMove(event->buttons(), event->modifiers(), event->position().x(), event->position().y());
}

void Viewport3D::wheelEvent(QWheelEvent* event) {
    // Qt counts eighths of a degree, so a usual wheel notch gives 120 or -120.
    emit MouseWheel(event->angleDelta().y());
    event->accept();
}
