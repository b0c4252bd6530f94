#pragma once
#include <QOpenGLExtraFunctions>
#include <QSize>
#include <QString>
#include <memory>

#include "SceneModel.h"

class QOpenGLShaderProgram;

// Draws a SceneModel with OpenGL 3.3 core into the current context: spheres
// as ray-cast impostors and cubes as one mesh, each kind in one instanced
// call, plus the three axis cylinders. The only code that calls OpenGL.
class SceneRenderer : protected QOpenGLExtraFunctions {
public:
    SceneRenderer();
    ~SceneRenderer();

    // Needs a current context; false with the reason in error() on failure.
    bool Initialize();
    bool IsReady() const { return ready_; }
    const QString& error() const { return error_; }
    // Draws the scene over the background colour into the bound framebuffer;
    // nothing at all unless initialized.
    void Render(const SceneModel& scene, QSize pixelSize, Argb background);
    // Frees the GL objects; needs the same context current.
    void Release();

    // Triangles drawn for one shape of each kind.
    static int TrianglesPerSphere() { return 2; }
    static int TrianglesPerCube() { return 12; }

private:
    struct Instance;
    void Upload(const SceneModel& scene);
    std::unique_ptr<QOpenGLShaderProgram> Build(const char* vertex, const char* fragment, bool lit);
    void SetLights(QOpenGLShaderProgram& program, const SceneModel& scene, const QMatrix4x4& view);

    bool ready_ = false;
    QString error_;
    std::unique_ptr<QOpenGLShaderProgram> sphereProgram_, cubeProgram_, flatProgram_;
    GLuint sphereVao_ = 0, cubeVao_ = 0, cylinderVao_ = 0, lineVao_ = 0;
    GLuint quadBuffer_ = 0, cubeBuffer_ = 0, cylinderBuffer_ = 0, lineBuffer_ = 0;
    GLuint sphereInstances_ = 0, cubeInstances_ = 0;
    int sphereCount_ = 0, cubeCount_ = 0, cylinderVertices_ = 0;
    std::uint64_t uploadedRevision_ = ~std::uint64_t(0);
    const SceneModel* uploadedScene_ = nullptr;
};
