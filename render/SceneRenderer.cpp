/*
 * Draws a scene with OpenGL 3.3 into whatever framebuffer is bound, and can make off-screen ones
 * and read them back as images. Initialize builds the programs and vertex arrays and sets ready_,
 * which the drawing methods check first. Render uploads shapes and outlines only when the scene or
 * its revision numbers have changed, then draws axes, frame, spheres, outlines, cubes and gamut
 * lines. RenderImage runs Render once per horizontal band and joins the rows. The context must be
 * current throughout, and Release has to run before it goes.
 */
#include "SceneRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include <QFile>
#include <QMatrix4x4>
#include <QVector3D>

#include "HugePageImage.h"
#include "GlSupport.h"
#include "OutlineLayer.h"
#include "ViewMath.h"

// One solid shape as the shaders read it: 17 floats, 68 bytes. The order and sizes must agree with
// the table of fields in Initialize.
struct SceneRenderer::Instance {
    float center[3];
    float scale[3];
    float ambient[4];
    float diffuse[3];
    float specular[4];  // rgb, shininess
};

SceneRenderer::SceneRenderer() = default;

// Frees no buffers or vertex arrays, which are held as plain numbers: Release does that, and needs
// the context current.
SceneRenderer::~SceneRenderer() = default;

std::unique_ptr<GlProgram> SceneRenderer::Build(const char* vertex, const char* fragment, bool lit) {
    QString log;
    std::unique_ptr<GlProgram> program = BuildProgram(vertex, fragment, lit, log);
    if (!program)
        error_ = QStringLiteral("The 3D view cannot be drawn: the shaders %1 and %2 failed to build.\n%3")
                     .arg(QLatin1String(vertex), QLatin1String(fragment), log.trimmed());
    return program;
}

bool SceneRenderer::Initialize() {
    // Stays false on every early return below, so a failed start leaves the drawing methods doing
    // nothing.
    ready_ = false;
    error_.clear();
    // Without a current context the version string is missing.
    if (!glGetString(GL_VERSION)) {
        error_ = QStringLiteral("The 3D view cannot be drawn: no OpenGL context could be created.");
        return false;
    }
    // libepoxy gives ten times the major version plus the minor: 33 is 3.3, and 32 would be
    // reported as 3.2.
    const int version = epoxy_gl_version();
    if (version < 33 || !epoxy_is_desktop_gl()) {
        error_ = QStringLiteral("The 3D view needs OpenGL 3.3; this system offers %1 %2.%3.")
                     .arg(epoxy_is_desktop_gl() ? QStringLiteral("OpenGL") : QStringLiteral("OpenGL ES"))
                     .arg(version / 10)
                     .arg(version % 10);
        return false;
    }
    // Each program is built only when the one before it was, so error_ keeps the first failure and
    // flatProgram_ stands for the whole chain.
    sphereProgram_ = Build("sphere.vert", "sphere.frag", true);
    if (sphereProgram_)
        cubeProgram_ = Build("cube.vert", "cube.frag", true);
    if (cubeProgram_)
        flatProgram_ = Build("flat.vert", "flat.frag", false);
    if (flatProgram_) {
        outlines_ = std::make_unique<OutlineLayer>();
        // Dropping the last program sends a failure of the outlines down the same path as a failed
        // shader.
        if (!outlines_->Initialize(error_))
            flatProgram_.reset();
    }
    if (!flatProgram_) {
        qWarning("%s", qPrintable(error_));
        // Frees the part that was built; error_ is left alone, so the reason is still there for
        // the caller.
        Release();
        return false;
    }

    // Works on the vertex array and array buffer bound at the time of the call, so each instance
    // buffer is bound just before it. The divisor of 1 gives every vertex of a shape the same
    // values.
    auto instanceAttributes = [this] {
        const GLsizei stride = sizeof(Instance);
        const struct {
            GLuint location;
            GLint size;
            std::size_t offset;
        } fields[] = {{1, 3, offsetof(Instance, center)},
                      {2, 3, offsetof(Instance, scale)},
                      {3, 4, offsetof(Instance, ambient)},
                      {4, 3, offsetof(Instance, diffuse)},
                      {5, 4, offsetof(Instance, specular)}};
        for (const auto& f : fields) {
            glEnableVertexAttribArray(f.location);
            glVertexAttribPointer(f.location, f.size, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(f.offset));
            glVertexAttribDivisor(f.location, 1);
        }
    };

    // The four corners of a triangle strip; each sphere is one such quad and not a mesh.
    const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenVertexArrays(1, &sphereVao_);
    glBindVertexArray(sphereVao_);
    glGenBuffers(1, &quadBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &sphereInstances_);
    glBindBuffer(GL_ARRAY_BUFFER, sphereInstances_);
    instanceAttributes();

    const std::vector<float> cube = CubeMesh();
    glGenVertexArrays(1, &cubeVao_);
    glBindVertexArray(cubeVao_);
    glGenBuffers(1, &cubeBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, cubeBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(cube.size() * sizeof(float)), cube.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // CubeMesh gives 24 bytes a vertex: the position at byte 0 and the normal at byte 12. The
    // normal takes location 6 because 1 to 5 hold the instance fields.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(6);
    glVertexAttribPointer(6, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
    glGenBuffers(1, &cubeInstances_);
    glBindBuffer(GL_ARRAY_BUFFER, cubeInstances_);
    instanceAttributes();

    const std::vector<float> cylinder = CylinderMesh(16);
    cylinderVertices_ = int(cylinder.size() / 3);
    glGenVertexArrays(1, &cylinderVao_);
    glBindVertexArray(cylinderVao_);
    glGenBuffers(1, &cylinderBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, cylinderBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(cylinder.size() * sizeof(float)), cylinder.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);

    // As long as the unit cylinder and on its axis, so the same length scale fits both.
    const float line[] = {0, -0.5f, 0, 0, 0.5f, 0};
    glGenVertexArrays(1, &lineVao_);
    glBindVertexArray(lineVao_);
    glGenBuffers(1, &lineBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof line, line, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);

    glGenVertexArrays(1, &frameVao_);
    glBindVertexArray(frameVao_);
    glGenBuffers(1, &frameBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, frameBuffer_);
    glEnableVertexAttribArray(0);
    // The buffer is still empty; the attribute keeps its name, and DrawLines fills it before each
    // draw.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3f), nullptr);

    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The new instance buffers hold nothing, so the next Render must upload whatever revision it
    // meets.
    uploadedScene_ = nullptr;
    ready_ = true;
    return true;
}

// Sorts the solid shapes into two lists, since spheres and cubes are drawn by different programs,
// and sends each list whole.
void SceneRenderer::Upload(const SceneModel& scene) {
    std::vector<Instance> spheres, cubes;
    // Room for every shape, the most that can be spheres; the list of cubes grows as needed.
    spheres.reserve(std::size_t(scene.ShapeCount()));
    scene.ForEachShape([&](const Shape& shape, const LightMaterial& material) {
        // Hidden shapes and those that are not solid take no instance, so changing either property
        // shows only after another upload.
        if (!shape.Visible || !shape.Solid)
            return;
        Instance i;
        i.center[0] = shape.Position.X;
        i.center[1] = shape.Position.Y;
        i.center[2] = shape.Position.Z;
        i.scale[0] = shape.Scale.X;
        i.scale[1] = shape.Scale.Y;
        i.scale[2] = shape.Scale.Z;
        Unpack(material.Ambient, i.ambient, 4);
        Unpack(material.Diffuse, i.diffuse, 3);
        // Three floats only, because the fourth place carries the shininess and not an alpha.
        Unpack(material.Specular, i.specular, 3);
        i.specular[3] = material.Shininess;
        (shape.Kind == ShapeKind::Sphere ? spheres : cubes).push_back(i);
    });
    glBindBuffer(GL_ARRAY_BUFFER, sphereInstances_);
    // Allocates the store anew, so the number of shapes may grow or shrink between uploads.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(spheres.size() * sizeof(Instance)), spheres.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, cubeInstances_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(cubes.size() * sizeof(Instance)), cubes.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    sphereCount_ = int(spheres.size());
    cubeCount_ = int(cubes.size());
    // Render compares both the revision and the address: two scenes may well have the same
    // revision number.
    uploadedRevision_ = scene.Revision();
    uploadedScene_ = &scene;
}

// The program must be bound already, as uniforms go to the one in use. Directions are turned by
// the view alone and not by the node's placement, so the lights stay put when the shapes rotate.
// mapVector leaves out the translation, which means nothing to a direction.
void SceneRenderer::SetLights(GlProgram& program, const SceneModel& scene, const QMatrix4x4& view) {
    const QVector3D directions[2] = {view.mapVector(LightDirection(scene.Light1)).normalized(),
                                     view.mapVector(LightDirection(scene.Light2)).normalized()};
    const QVector3D colors[2] = {Rgb(scene.Light1.Color), Rgb(scene.Light2.Color)};
    program.Set("uLightDir", directions, 2);
    program.Set("uLightColor", colors, 2);
}

// The size is that of the whole picture, even when the framebuffer holds just a band of it; band
// is the picture's row, counted from the bottom, that lands on the framebuffer's row 0.
void SceneRenderer::Render(const SceneModel& scene, QSize pixelSize, Argb background, bool transparent, int band) {
    if (!ready_)
        return;
    // Moves the picture down: with a band of 262, row 262 falls on row 0 and the rows below it
    // fall outside. The projection still uses the full size, so the bands fit together.
    glViewport(0, -band, pixelSize.width(), pixelSize.height());
    float bg[3];
    Unpack(background, bg, 3);
    // A transparent picture keeps the background's red, green and blue under an alpha of 0.
    glClearColor(bg[0], bg[1], bg[2], transparent ? 0.0f : 1.0f);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (uploadedScene_ != &scene || uploadedRevision_ != scene.Revision()) {
        Upload(scene);
        // The complement never equals the number itself, so the outlines are sent again in the
        // next step even if their own revision stayed the same.
        uploadedOutlines_ = ~scene.OutlinesRevision();
    }
    if (uploadedOutlines_ != scene.OutlinesRevision()) {
        // A copy, since the other two sets are added to it: the layer takes all outlines in one
        // upload that replaces the last.
        std::vector<Outline> all = scene.Outlines(OutlineSet::Comparison);
        for (const OutlineSet set : {OutlineSet::Marks, OutlineSet::Gamut}) {
            const std::vector<Outline>& more = scene.Outlines(set);
            all.insert(all.end(), more.begin(), more.end());
        }
        outlines_->Upload(all);
        uploadedOutlines_ = scene.OutlinesRevision();
    }

    // Set on every call and not taken for granted, as other drawing in the same context may have
    // changed it.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // The cylinders have open ends and the cube's faces differ in winding, so both sides of a
    // triangle must be drawn.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);

    const QMatrix4x4 projection = ProjectionMatrix(scene.Camera1, pixelSize);
    const QMatrix4x4 view = ViewMatrix(scene.Camera1);
    // Places all the drawn parts together: turning Dummy1 turns shapes, axes and lines alike.
    const QMatrix4x4 node = view * PlaceMatrix(scene.Dummy1.Position, scene.Dummy1.RotationAngle);

    flatProgram_->Bind();
    flatProgram_->Set("uProjection", projection);
    // Pointers into the scene, used only within this call. The three RGB axes are optional, and
    // the scene's own axes follow them.
    std::vector<const AxisCylinder*> axes;
    if (scene.RgbAxes)
        axes = {&scene.Cylinder1, &scene.Cylinder2, &scene.Cylinder3};
    for (const AxisCylinder& c : scene.SpaceAxes)
        axes.push_back(&c);
    for (const AxisCylinder* c : axes) {
        QMatrix4x4 place = node * PlaceMatrix(c->Position, c->RotationAngle);
        flatProgram_->Set("uColor", Rgb(c->Color));
        QMatrix4x4 tube = place;
        // The mesh has radius 0.5, so Thickness is a diameter: 2 gives a tube of radius 1. Its
        // length runs along Y.
        tube.scale(c->Thickness, c->Length, c->Thickness);
        flatProgram_->Set("uModelView", tube);
        glBindVertexArray(cylinderVao_);
        glDrawArrays(GL_TRIANGLES, 0, cylinderVertices_);
        // A thin cylinder far away is narrower than a pixel; its axis keeps it seen.
        QMatrix4x4 axis = place;
        // Only Y matters here, as the line lies at zero on the other two axes.
        axis.scale(1.0f, c->Length, 1.0f);
        flatProgram_->Set("uModelView", axis);
        glBindVertexArray(lineVao_);
        glDrawArrays(GL_LINES, 0, 2);
    }

    // Must come while flatProgram_ is bound with its projection set, because DrawLines sets just
    // the colour and the model view.
    DrawLines(scene.Frame, node);

    if (sphereCount_ > 0) {
        sphereProgram_->Bind();
        sphereProgram_->Set("uProjection", projection);
        sphereProgram_->Set("uModelView", node);
        SetLights(*sphereProgram_, scene, view);
        glBindVertexArray(sphereVao_);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, sphereCount_);
    }
    // Binds programs of its own, so the cubes and the gamut below each bind theirs again.
    outlines_->Draw(projection, node);
    if (cubeCount_ > 0) {
        cubeProgram_->Bind();
        cubeProgram_->Set("uProjection", projection);
        cubeProgram_->Set("uModelView", node);
        SetLights(*cubeProgram_, scene, view);
        glBindVertexArray(cubeVao_);
        // Six faces of two triangles make the 36 vertices of CubeMesh.
        glDrawArraysInstanced(GL_TRIANGLES, 0, 36, cubeCount_);
    }
    if (!scene.Gamut.empty()) {
        // In front of the shapes, whatever lies nearer.
        flatProgram_->Bind();
        flatProgram_->Set("uProjection", projection);
        // Without the depth test nothing drawn earlier can hide these lines, which is also why
        // they come last.
        glDisable(GL_DEPTH_TEST);
        for (const LineSet& lines : scene.Gamut)
            DrawLines(lines, node);
        glEnable(GL_DEPTH_TEST);
    }
    glBindVertexArray(0);
    glUseProgram(0);
}

// Ends holds pairs of points, one pair a line. The frame and every gamut set share one buffer;
// OpenGL keeps commands in order, so refilling it does not disturb the lines drawn before.
void SceneRenderer::DrawLines(const LineSet& lines, const QMatrix4x4& node) {
    if (lines.Ends.empty())
        return;
    static_assert(sizeof(Vec3f) == 3 * sizeof(float), "the ends go to OpenGL as they are");
    glBindVertexArray(frameVao_);
    glBindBuffer(GL_ARRAY_BUFFER, frameBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(lines.Ends.size() * sizeof(Vec3f)), lines.Ends.data(), GL_STREAM_DRAW);
    flatProgram_->Set("uColor", Rgb(lines.Color));
    flatProgram_->Set("uModelView", node);
    glDrawArrays(GL_LINES, 0, GLsizei(lines.Ends.size()));
}

// Needs a current context, since it asks OpenGL for its limits. Takes the smallest of the
// viewport's two limits and the renderbuffer's: 16384, 16384 and 8192 allow 8192 a side. An empty
// size is refused too, which RenderImage needs before it divides by the width.
bool SceneRenderer::Drawable(QSize pixelSize) {
    GLint limit[2] = {0, 0}, renderbufferLimit = 0;
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, limit);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbufferLimit);
    const int most = std::min({limit[0], limit[1], int(renderbufferLimit)});
    if (!pixelSize.isEmpty() && pixelSize.width() <= most && pixelSize.height() <= most)
        return true;
    error_ = QStringLiteral("An image of %1 x %2 pixels cannot be drawn: this OpenGL draws at most %3 x %3.")
                 .arg(pixelSize.width())
                 .arg(pixelSize.height())
                 .arg(most);
    return false;
}

// On success the new framebuffer stays bound for drawing and reading. The target must not hold one
// already, as its names are overwritten here.
bool SceneRenderer::MakeFramebuffer(QSize pixelSize, Offscreen& target) {
    if (!ready_ || !Drawable(pixelSize))
        return false;
    // Remembered so that FreeFramebuffer can put them back; the earlier framebuffer need not be 0.
    GLint draw = 0, read = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    target.drawBefore = unsigned(draw);
    target.readBefore = unsigned(read);
    glGenFramebuffers(1, &target.framebuffer);
    glGenRenderbuffers(2, target.buffers);
    // The first buffer takes the colour, the second the depth.
    glBindRenderbuffer(GL_RENDERBUFFER, target.buffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, pixelSize.width(), pixelSize.height());
    glBindRenderbuffer(GL_RENDERBUFFER, target.buffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, pixelSize.width(), pixelSize.height());
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target.buffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.buffers[1]);
    target.size = pixelSize;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Also restores the earlier bindings, so a failed attempt leaves the caller's target as it
        // was.
        FreeFramebuffer(target);
        error_ = QStringLiteral("An off-screen image of %1 x %2 pixels could not be made.")
                     .arg(pixelSize.width())
                     .arg(pixelSize.height());
        return false;
    }
    return true;
}

// Does nothing for an empty target, so it may be called again. With no current context the names
// cannot be deleted and are only forgotten.
void SceneRenderer::FreeFramebuffer(Offscreen& target) {
    if (!target.framebuffer)
        return;
    if (glGetString(GL_VERSION)) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.drawBefore);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target.readBefore);
        glDeleteRenderbuffers(2, target.buffers);
        glDeleteFramebuffers(1, &target.framebuffer);
    }
    target = Offscreen();
}

bool SceneRenderer::BeginOffscreen(QSize pixelSize) {
    // Goes first, so that the bindings remembered for the new framebuffer are the original ones
    // and not those of the framebuffer about to be deleted.
    EndOffscreen();
    return MakeFramebuffer(pixelSize, offscreen_);
}

// Returns what was last drawn, without drawing again; null when there is no framebuffer, or with
// error_ set when memory runs out.
QImage SceneRenderer::ReadOffscreen() {
    if (!offscreen_.framebuffer)
        return QImage();
    QImage image = NewPicture(offscreen_.size);
    if (image.isNull())
        return image;
    ReadRows(offscreen_, 0, offscreen_.size.height(), image);
    image.mirror();  // OpenGL's rows run from the bottom up
    return image;
}

void SceneRenderer::EndOffscreen() { FreeFramebuffer(offscreen_); }

void SceneRenderer::Finish() {
    if (ready_)
        glFinish();
}

QImage SceneRenderer::NewPicture(QSize size) {
    // Turns a failed allocation into a null image with a reason, so callers test for null and need
    // not catch anything.
    try {
        // Fresh small pages cost a fault each: most of reading a large picture.
        return HugePageImage(size.width(), size.height());
    } catch (const std::bad_alloc&) {
        error_ = QStringLiteral("There is not enough memory for an image of %1 x %2 pixels.")
                     .arg(size.width())
                     .arg(size.height());
        return QImage();
    }
}

// The first row counts in the image, not in the framebuffer, which is read from its row 0 each
// time. The source stays bound for reading afterwards.
void SceneRenderer::ReadRows(const Offscreen& source, int first, int rows, QImage& image) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source.framebuffer);
    // Pixels of four bytes always end on this alignment, so no padding comes between rows; a row
    // length of 0 means the width being read.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // Packed as 0xAARRGGBB words, QImage's ARGB32 on any byte order.
    glReadPixels(0, 0, image.width(), rows, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, image.scanLine(first));
}

QImage SceneRenderer::RenderImage(const SceneModel& scene, QSize pixelSize, Argb background, bool transparent) {
    // The full size is checked although the framebuffer is smaller, because the viewport still
    // spans the whole picture.
    if (!ready_ || !Drawable(pixelSize))
        return QImage();
    // A framebuffer the size of a large picture costs more to make (a page
    // fault for every 4 KiB of colour and depth) than the picture to draw:
    // one of about a megapixel is drawn into band by band.
    constexpr int BandPixels = 1 << 20;
    // A width of 4000 gives 1048576 / 4000 = 262 rows. An 800 x 600 picture would allow 1310, so
    // it is cut to 600 and drawn in one go. At least one row is kept however wide the picture is.
    const int band = std::min(pixelSize.height(), std::max(1, BandPixels / pixelSize.width()));
    Offscreen bands;
    if (!MakeFramebuffer(QSize(pixelSize.width(), band), bands))
        return QImage();
    QImage image = NewPicture(pixelSize);
    // At 4000 x 3000 there are twelve bands, the last starting at row 2882. A null image skips the
    // loop but still reaches the freeing of the framebuffer below.
    for (int bottom = 0; bottom < pixelSize.height() && !image.isNull(); bottom += band) {
        // Clears colour and depth each time, so nothing of the band before remains; the shapes are
        // uploaded at most once, as the scene does not change in between.
        Render(scene, pixelSize, background, transparent, bottom);
        // The last band may be shorter: 3000 - 2882 leaves 118 rows, and reading more would run
        // past the image's end.
        ReadRows(bands, bottom, std::min(band, pixelSize.height() - bottom), image);
    }
    // Gives back the framebuffer that was bound before, such as the one BeginOffscreen made.
    FreeFramebuffer(bands);
    image.mirror();  // OpenGL's rows run from the bottom up
    return image;
}

// Returns to the state before Initialize, which may then be called again. It copes with a
// half-finished start, as handles not yet made are 0 and OpenGL ignores those when deleting.
void SceneRenderer::Release() {
    EndOffscreen();
    // The layer deletes its objects with no check of its own, so without a context it is only
    // dropped.
    if (outlines_ && glGetString(GL_VERSION))
        outlines_->Release();
    outlines_.reset();
    if (glGetString(GL_VERSION)) {
        const GLuint arrays[] = {sphereVao_, cubeVao_, cylinderVao_, lineVao_, frameVao_};
        const GLuint buffers[] = {quadBuffer_, cubeBuffer_, cylinderBuffer_, lineBuffer_, frameBuffer_, sphereInstances_, cubeInstances_};
        if (ready_ || sphereVao_) {
            glDeleteVertexArrays(GLsizei(std::size(arrays)), arrays);
            glDeleteBuffers(GLsizei(std::size(buffers)), buffers);
        }
    }
    // Cleared even when there was no context to delete them in, so stale names cannot be used or
    // deleted later.
    sphereVao_ = cubeVao_ = cylinderVao_ = lineVao_ = frameVao_ = 0;
    quadBuffer_ = cubeBuffer_ = cylinderBuffer_ = lineBuffer_ = frameBuffer_ = sphereInstances_ = cubeInstances_ = 0;
    // Each program checks for a living context itself before it deletes anything.
    sphereProgram_.reset();
    cubeProgram_.reset();
    flatProgram_.reset();
    uploadedScene_ = nullptr;
    ready_ = false;
}
