#pragma once
#include <memory>

#include <QImage>
#include <QSize>
#include <QString>

#include "SceneModel.h"

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class SceneRenderer;

// Draws a scene into an image without a window (the command-line tool, tests,
// benchmarks). Needs a QGuiApplication and a display that offers OpenGL.
class OffscreenRenderer {
public:
    OffscreenRenderer();
    ~OffscreenRenderer();

    // False with the reason in error() when no OpenGL 3.3 can be had.
    bool Initialize(QSize size);
    const QString& error() const { return error_; }

    // Draws the scene and waits until the drawing is done.
    void Draw(const SceneModel& scene, Argb background);
    QImage Read();
    QImage Render(const SceneModel& scene, Argb background) {
        Draw(scene, background);
        return Read();
    }

private:
    QString error_;
    QSize size_;
    std::unique_ptr<QOffscreenSurface> surface_;
    std::unique_ptr<QOpenGLContext> context_;
    std::unique_ptr<QOpenGLFramebufferObject> target_;
    std::unique_ptr<SceneRenderer> renderer_;
};

// The format every 3D view asks for: OpenGL 3.3 core with a depth buffer.
class QSurfaceFormat;
QSurfaceFormat SceneSurfaceFormat();
