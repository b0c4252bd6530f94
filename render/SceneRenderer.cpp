#include "SceneRenderer.h"

#include <cmath>
#include <vector>

#include <QFile>
#include <QOpenGLShaderProgram>

#include "ViewMath.h"

struct SceneRenderer::Instance {
    float center[3];
    float scale[3];
    float ambient[4];
    float diffuse[3];
    float specular[4];  // rgb, shininess
};

namespace {

QByteArray ShaderSource(const char* name, bool lit) {
    auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QByteArray source("#version 330 core\n");
    if (lit)
        source += read(QStringLiteral(":/shaders/lighting.glsl"));
    return source + read(QStringLiteral(":/shaders/") + QLatin1String(name));
}

void Unpack(Argb c, float* out, int n) {
    out[0] = float((c >> 16) & 0xFF) / 255.0f;
    out[1] = float((c >> 8) & 0xFF) / 255.0f;
    out[2] = float(c & 0xFF) / 255.0f;
    if (n == 4)
        out[3] = float((c >> 24) & 0xFF) / 255.0f;
}

QVector3D Rgb(Argb c) {
    return QVector3D(float((c >> 16) & 0xFF), float((c >> 8) & 0xFF), float(c & 0xFF)) / 255.0f;
}

// A unit cube, -0.5 to 0.5, as 12 triangles with face normals.
std::vector<float> CubeMesh() {
    std::vector<float> v;
    const float faces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& n : faces) {
        // Two axes across the face.
        const int axis = n[0] != 0 ? 0 : (n[1] != 0 ? 1 : 2);
        const int a = (axis + 1) % 3, b = (axis + 2) % 3;
        const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            float p[3];
            p[axis] = 0.5f * (n[0] + n[1] + n[2]);
            p[a] = 0.5f * c[0];
            p[b] = 0.5f * c[1];
            v.insert(v.end(), {p[0], p[1], p[2], n[0], n[1], n[2]});
        }
    }
    return v;
}

// A unit cylinder along Y: radius 0.5, from -0.5 to 0.5, open ends.
std::vector<float> CylinderMesh(int segments) {
    std::vector<float> v;
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2.0f * float(M_PI) * float(i) / float(segments);
        const float a1 = 2.0f * float(M_PI) * float(i + 1) / float(segments);
        const float x0 = 0.5f * std::cos(a0), z0 = 0.5f * std::sin(a0);
        const float x1 = 0.5f * std::cos(a1), z1 = 0.5f * std::sin(a1);
        v.insert(v.end(), {x0, -0.5f, z0, x1, -0.5f, z1, x1, 0.5f, z1, x0, -0.5f, z0, x1, 0.5f, z1, x0, 0.5f, z0});
    }
    return v;
}

}  // namespace

SceneRenderer::SceneRenderer() = default;

SceneRenderer::~SceneRenderer() = default;

std::unique_ptr<QOpenGLShaderProgram> SceneRenderer::Build(const char* vertex, const char* fragment, bool lit) {
    auto program = std::make_unique<QOpenGLShaderProgram>();
    if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, ShaderSource(vertex, false)) ||
        !program->addShaderFromSourceCode(QOpenGLShader::Fragment, ShaderSource(fragment, lit)) ||
        !program->link()) {
        error_ = QStringLiteral("The 3D view cannot be drawn: the shaders %1 and %2 failed to build.\n%3")
                     .arg(QLatin1String(vertex), QLatin1String(fragment), program->log().trimmed());
        return nullptr;
    }
    return program;
}

bool SceneRenderer::Initialize() {
    ready_ = false;
    error_.clear();
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context || !context->isValid()) {
        error_ = QStringLiteral("The 3D view cannot be drawn: no OpenGL context could be created.");
        return false;
    }
    const QSurfaceFormat format = context->format();
    if (format.majorVersion() * 10 + format.minorVersion() < 33 || context->isOpenGLES()) {
        error_ = QStringLiteral("The 3D view needs OpenGL 3.3; this system offers %1 %2.%3.")
                     .arg(context->isOpenGLES() ? QStringLiteral("OpenGL ES") : QStringLiteral("OpenGL"))
                     .arg(format.majorVersion())
                     .arg(format.minorVersion());
        return false;
    }
    initializeOpenGLFunctions();
    sphereProgram_ = Build("sphere.vert", "sphere.frag", true);
    if (sphereProgram_)
        cubeProgram_ = Build("cube.vert", "cube.frag", true);
    if (cubeProgram_)
        flatProgram_ = Build("flat.vert", "flat.frag", false);
    if (!flatProgram_) {
        qWarning("%s", qPrintable(error_));
        Release();
        return false;
    }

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

    const float line[] = {0, -0.5f, 0, 0, 0.5f, 0};
    glGenVertexArrays(1, &lineVao_);
    glBindVertexArray(lineVao_);
    glGenBuffers(1, &lineBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof line, line, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);

    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    uploadedScene_ = nullptr;
    ready_ = true;
    return true;
}

void SceneRenderer::Upload(const SceneModel& scene) {
    std::vector<Instance> spheres, cubes;
    spheres.reserve(std::size_t(scene.ShapeCount()));
    scene.ForEachShape([&](const Shape& shape, const LightMaterial& material) {
        if (!shape.Visible)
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
        Unpack(material.Specular, i.specular, 3);
        i.specular[3] = material.Shininess;
        (shape.Kind == ShapeKind::Sphere ? spheres : cubes).push_back(i);
    });
    glBindBuffer(GL_ARRAY_BUFFER, sphereInstances_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(spheres.size() * sizeof(Instance)), spheres.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, cubeInstances_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(cubes.size() * sizeof(Instance)), cubes.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    sphereCount_ = int(spheres.size());
    cubeCount_ = int(cubes.size());
    uploadedRevision_ = scene.Revision();
    uploadedScene_ = &scene;
}

void SceneRenderer::SetLights(QOpenGLShaderProgram& program, const SceneModel& scene, const QMatrix4x4& view) {
    const QVector3D directions[2] = {view.mapVector(LightDirection(scene.Light1)).normalized(),
                                     view.mapVector(LightDirection(scene.Light2)).normalized()};
    const QVector3D colors[2] = {Rgb(scene.Light1.Color), Rgb(scene.Light2.Color)};
    program.setUniformValueArray("uLightDir", directions, 2);
    program.setUniformValueArray("uLightColor", colors, 2);
}

void SceneRenderer::Render(const SceneModel& scene, QSize pixelSize, Argb background) {
    if (!ready_)
        return;
    glViewport(0, 0, pixelSize.width(), pixelSize.height());
    float bg[3];
    Unpack(background, bg, 3);
    glClearColor(bg[0], bg[1], bg[2], 1.0f);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (uploadedScene_ != &scene || uploadedRevision_ != scene.Revision())
        Upload(scene);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);

    const QMatrix4x4 projection = ProjectionMatrix(scene.Camera1, pixelSize);
    const QMatrix4x4 view = ViewMatrix(scene.Camera1);
    const QMatrix4x4 node = view * PlaceMatrix(scene.Dummy1.Position, scene.Dummy1.RotationAngle);

    flatProgram_->bind();
    flatProgram_->setUniformValue("uProjection", projection);
    for (const AxisCylinder* c : {&scene.Cylinder1, &scene.Cylinder2, &scene.Cylinder3}) {
        QMatrix4x4 place = node * PlaceMatrix(c->Position, c->RotationAngle);
        flatProgram_->setUniformValue("uColor", Rgb(c->Color));
        QMatrix4x4 tube = place;
        tube.scale(c->Thickness, c->Length, c->Thickness);
        flatProgram_->setUniformValue("uModelView", tube);
        glBindVertexArray(cylinderVao_);
        glDrawArrays(GL_TRIANGLES, 0, cylinderVertices_);
        // A thin cylinder far away is narrower than a pixel; its axis keeps it seen.
        QMatrix4x4 axis = place;
        axis.scale(1.0f, c->Length, 1.0f);
        flatProgram_->setUniformValue("uModelView", axis);
        glBindVertexArray(lineVao_);
        glDrawArrays(GL_LINES, 0, 2);
    }

    if (sphereCount_ > 0) {
        sphereProgram_->bind();
        sphereProgram_->setUniformValue("uProjection", projection);
        sphereProgram_->setUniformValue("uModelView", node);
        SetLights(*sphereProgram_, scene, view);
        glBindVertexArray(sphereVao_);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, sphereCount_);
    }
    if (cubeCount_ > 0) {
        cubeProgram_->bind();
        cubeProgram_->setUniformValue("uProjection", projection);
        cubeProgram_->setUniformValue("uModelView", node);
        SetLights(*cubeProgram_, scene, view);
        glBindVertexArray(cubeVao_);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 36, cubeCount_);
    }
    glBindVertexArray(0);
    glUseProgram(0);
}

void SceneRenderer::Release() {
    if (QOpenGLContext::currentContext()) {
        const GLuint arrays[] = {sphereVao_, cubeVao_, cylinderVao_, lineVao_};
        const GLuint buffers[] = {quadBuffer_, cubeBuffer_, cylinderBuffer_, lineBuffer_, sphereInstances_, cubeInstances_};
        if (ready_ || sphereVao_) {
            glDeleteVertexArrays(4, arrays);
            glDeleteBuffers(6, buffers);
        }
    }
    sphereVao_ = cubeVao_ = cylinderVao_ = lineVao_ = 0;
    quadBuffer_ = cubeBuffer_ = cylinderBuffer_ = lineBuffer_ = sphereInstances_ = cubeInstances_ = 0;
    sphereProgram_.reset();
    cubeProgram_.reset();
    flatProgram_.reset();
    uploadedScene_ = nullptr;
    ready_ = false;
}
