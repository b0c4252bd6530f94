/*
 * Supplies the drawing code with shader programs read from Qt resources, packed colours turned
 * into floats from 0 to 1, and vertex lists of unit shapes centred on the origin. The meshes are
 * plain float arrays, so whoever uploads one must set vertex attributes that match its layout.
 */
#include "GlSupport.h"

#include <cmath>

#include <QFile>

// GLSL wants the version line first, so it is put in front here. A file that cannot be opened adds
// no text and raises no error at this point.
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

// Alpha is written only when n is 4: 0xFFFF8000 gives 1, 0.502, 0 and then 1.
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

std::vector<float> CubeMesh() {
    std::vector<float> v;
    const float faces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& n : faces) {
        // Two axes across the face.
        const int axis = n[0] != 0 ? 0 : (n[1] != 0 ? 1 : 2);
        const int a = (axis + 1) % 3, b = (axis + 2) % 3;
        // Both faces of an axis get the same winding, so one of each pair is seen from its back:
        // the cubes need face culling off.
        const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            float p[3];
            // Only one component of the normal is not zero, so the sum is its sign and puts the
            // face at 0.5 or -0.5.
            p[axis] = 0.5f * (n[0] + n[1] + n[2]);
            p[a] = 0.5f * c[0];
            p[b] = 0.5f * c[1];
            // Position, then normal: six floats a vertex, 36 vertices in all.
            v.insert(v.end(), {p[0], p[1], p[2], n[0], n[1], n[2]});
        }
    }
    return v;
}

// Each segment is a quad of two triangles, positions only: 16 segments give 96 vertices.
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

// Needs a current context. The steps stop at the first failure, so the log ends with the step that
// failed; only the fragment shader gets the lighting functions.
std::unique_ptr<GlProgram> BuildProgram(const char* vertex, const char* fragment, bool lit, QString& log) {
    auto program = std::make_unique<GlProgram>();
    const bool built = program->Add(GL_VERTEX_SHADER, ShaderSource(vertex, false)) &&
                       program->Add(GL_FRAGMENT_SHADER, ShaderSource(fragment, lit)) && program->Link();
    log = program->Log();
    return built ? std::move(program) : nullptr;
}

std::vector<float> WireCube() {
    std::vector<float> v;
    for (int axis = 0; axis < 3; ++axis)
        for (const float u : {-0.5f, 0.5f})
            for (const float w : {-0.5f, 0.5f})
                for (const float along : {-0.5f, 0.5f}) {
                    // The innermost loop adds an edge's two ends one after the other, as GL_LINES
                    // pairs them: 3 axes by 4 edges make 24 points.
                    float p[3];
                    p[axis] = along;
                    p[(axis + 1) % 3] = u;
                    p[(axis + 2) % 3] = w;
                    v.insert(v.end(), {p[0], p[1], p[2]});
                }
    return v;
}
