#pragma once
#include <cstdint>
#include <memory>

#include <QImage>
#include <QSize>
#include <QString>

#include "SceneModel.h"

class QMatrix4x4;
class GlProgram;
class OutlineLayer;

// Draws a SceneModel with OpenGL 3.3 core into the current context: spheres
// as ray-cast impostors and cubes as one mesh, each kind in one instanced
// call, plus the three axis cylinders and the outlines around shapes. The
// only code that calls OpenGL (render/ alone); its
// functions come from libepoxy, so any current context serves: the 3D
// window's, or one made without a display (OffscreenRenderer).
class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Needs a current context; false with the reason in error() on failure.
    bool Initialize();
    bool IsReady() const { return ready_; }
    const QString& error() const { return error_; }
    // Draws the scene over the background colour into the bound framebuffer,
    // or over nothing (alpha 0) when transparent; nothing at all unless
    // initialized.
    // With a band, only the rows from `band` up (counted from the bottom) of
    // a picture of pixelSize are drawn, into a framebuffer that holds them.
    void Render(const SceneModel& scene, QSize pixelSize, Argb background, bool transparent = false, int band = 0);
    // Draws the scene as a picture of that size, in bands through a
    // framebuffer of its own, and reads it back; the framebuffer bound before
    // is bound again. A null image, with the reason in error(), when a
    // picture of that size cannot be drawn.
    QImage RenderImage(const SceneModel& scene, QSize pixelSize, Argb background, bool transparent = false);
    // The same in steps, for drawing many frames into one framebuffer: Begin
    // makes and binds it (false with the reason in error()), Read reads what
    // was drawn, End frees it and binds the one bound before.
    bool BeginOffscreen(QSize pixelSize);
    QImage ReadOffscreen();
    void EndOffscreen();
    // Waits until everything drawn so far is done.
    void Finish();
    // Frees the GL objects; needs the same context current.
    void Release();

    // Triangles drawn for one shape of each kind.
    static int TrianglesPerSphere() { return 2; }
    static int TrianglesPerCube() { return 12; }

private:
    struct Instance;
    void Upload(const SceneModel& scene);
    std::unique_ptr<GlProgram> Build(const char* vertex, const char* fragment, bool lit);
    void SetLights(GlProgram& program, const SceneModel& scene, const QMatrix4x4& view);
    // Line pieces of one colour, with the flat program bound.
    void DrawLines(const LineSet& lines, const QMatrix4x4& node);
    // False with the reason in error() when this OpenGL cannot draw that size.
    bool Drawable(QSize pixelSize);
    // A picture in memory that is quick to fill; null, with the reason in error().
    QImage NewPicture(QSize size);

    // A framebuffer with colour and depth, and the ones bound before it,
    // which are bound again when it is freed.
    struct Offscreen {
        unsigned framebuffer = 0, buffers[2] = {0, 0};
        unsigned drawBefore = 0, readBefore = 0;
        QSize size;
    };
    // Makes and binds it; false with the reason in error().
    bool MakeFramebuffer(QSize pixelSize, Offscreen& target);
    void FreeFramebuffer(Offscreen& target);
    // The framebuffer's bottom rows into image from row first on.
    void ReadRows(const Offscreen& source, int first, int rows, QImage& image);

    bool ready_ = false;
    Offscreen offscreen_;
    QString error_;
    std::unique_ptr<GlProgram> sphereProgram_, cubeProgram_, flatProgram_;
    std::unique_ptr<OutlineLayer> outlines_;
    unsigned sphereVao_ = 0, cubeVao_ = 0, cylinderVao_ = 0, lineVao_ = 0, frameVao_ = 0;
    unsigned quadBuffer_ = 0, cubeBuffer_ = 0, cylinderBuffer_ = 0, lineBuffer_ = 0, frameBuffer_ = 0;
    unsigned sphereInstances_ = 0, cubeInstances_ = 0;
    int sphereCount_ = 0, cubeCount_ = 0, cylinderVertices_ = 0;
    std::uint64_t uploadedRevision_ = ~std::uint64_t(0);
    std::uint64_t uploadedOutlines_ = ~std::uint64_t(0);
    const SceneModel* uploadedScene_ = nullptr;
};
