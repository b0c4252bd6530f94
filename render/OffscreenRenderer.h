#pragma once
#include <memory>

#include <QImage>
#include <QSize>
#include <QString>

#include "SceneModel.h"

class SceneRenderer;

// Draws a scene into an image without a window and without a display (the
// command-line tool, tests, benchmarks): an OpenGL context of its own from
// EGL, on Mesa's surfaceless platform where there is one.
class OffscreenRenderer {
public:
    OffscreenRenderer();
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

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
    // A picture of any size the OpenGL draws, apart from the frames above and
    // drawn as the 3D window draws the view it saves; a null image, with the
    // reason in error(), when it cannot be drawn.
    QImage Picture(const SceneModel& scene, QSize size, Argb background, bool transparent);

private:
    struct Egl;
    bool MakeCurrent();

    QString error_;
    QSize size_;
    std::unique_ptr<Egl> egl_;
    std::unique_ptr<SceneRenderer> renderer_;
};

// The format every 3D view in a window asks for: OpenGL 3.3 core with a depth buffer.
class QSurfaceFormat;
QSurfaceFormat SceneSurfaceFormat();
