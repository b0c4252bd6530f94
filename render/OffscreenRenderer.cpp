#include "OffscreenRenderer.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>

#include "SceneRenderer.h"

QSurfaceFormat SceneSurfaceFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    return format;
}

OffscreenRenderer::OffscreenRenderer() = default;

OffscreenRenderer::~OffscreenRenderer() {
    if (context_ && surface_ && context_->makeCurrent(surface_.get())) {
        if (renderer_)
            renderer_->Release();
        target_.reset();
        context_->doneCurrent();
    }
}

bool OffscreenRenderer::Initialize(QSize size) {
    size_ = size;
    context_ = std::make_unique<QOpenGLContext>();
    context_->setFormat(SceneSurfaceFormat());
    if (!context_->create()) {
        error_ = QStringLiteral("No OpenGL context could be created (is a display with OpenGL available?).");
        return false;
    }
    surface_ = std::make_unique<QOffscreenSurface>();
    surface_->setFormat(context_->format());
    surface_->create();
    if (!context_->makeCurrent(surface_.get())) {
        error_ = QStringLiteral("The OpenGL context could not be made current.");
        return false;
    }
    QOpenGLFramebufferObjectFormat fbo;
    fbo.setAttachment(QOpenGLFramebufferObject::Depth);
    target_ = std::make_unique<QOpenGLFramebufferObject>(size, fbo);
    if (!target_->isValid()) {
        error_ = QStringLiteral("An off-screen image of %1 x %2 pixels could not be made.").arg(size.width()).arg(size.height());
        return false;
    }
    renderer_ = std::make_unique<SceneRenderer>();
    if (!renderer_->Initialize()) {
        error_ = renderer_->error();
        return false;
    }
    return true;
}

void OffscreenRenderer::Draw(const SceneModel& scene, Argb background) {
    context_->makeCurrent(surface_.get());
    target_->bind();
    renderer_->Render(scene, size_, background);
    context_->functions()->glFinish();
}

QImage OffscreenRenderer::Read() {
    context_->makeCurrent(surface_.get());
    return target_->toImage().convertToFormat(QImage::Format_ARGB32);
}
