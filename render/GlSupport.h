#pragma once
// What the renderer's parts share: shader programs, colours as OpenGL takes
// them, and the meshes of the shapes. OpenGL through libepoxy; render/ only.
#include <epoxy/gl.h>

#include <memory>
#include <vector>

#include <QByteArray>
#include <QMatrix4x4>
#include <QString>
#include <QVector3D>

#include "PixelView.h"

// A linked vertex and fragment shader pair.
class GlProgram {
public:
    GlProgram() : id_(glCreateProgram()) {}
    ~GlProgram() {
        if (id_ && CurrentContextLives())
            glDeleteProgram(id_);
    }
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    bool Add(GLenum type, const QByteArray& source) {
        const GLuint shader = glCreateShader(type);
        const char* text = source.constData();
        const GLint length = GLint(source.size());
        glShaderSource(shader, 1, &text, &length);
        glCompileShader(shader);
        GLint ok = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        log_ += InfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
        if (ok)
            glAttachShader(id_, shader);
        glDeleteShader(shader);  // kept alive by the program while attached
        return ok == GL_TRUE;
    }
    bool Link() {
        glLinkProgram(id_);
        GLint ok = GL_FALSE;
        glGetProgramiv(id_, GL_LINK_STATUS, &ok);
        log_ += InfoLog(id_, glGetProgramiv, glGetProgramInfoLog);
        return ok == GL_TRUE;
    }
    const QString& Log() const { return log_; }
    void Bind() { glUseProgram(id_); }
    void Set(const char* name, const QMatrix4x4& m) { glUniformMatrix4fv(At(name), 1, GL_FALSE, m.constData()); }
    void Set(const char* name, const QVector3D& v) { glUniform3f(At(name), v.x(), v.y(), v.z()); }
    void Set(const char* name, const QVector3D* v, int count) {
        std::vector<float> flat;
        for (int i = 0; i < count; ++i)
            flat.insert(flat.end(), {v[i].x(), v[i].y(), v[i].z()});
        glUniform3fv(At(name), count, flat.data());
    }

private:
    static bool CurrentContextLives() { return glGetString(GL_VERSION) != nullptr; }
    GLint At(const char* name) { return glGetUniformLocation(id_, name); }
    template <class Get, class Log>
    static QString InfoLog(GLuint object, Get get, Log read) {
        GLint length = 0;
        get(object, GL_INFO_LOG_LENGTH, &length);
        if (length <= 1)
            return QString();
        QByteArray text(length, '\0');
        read(object, length, nullptr, text.data());
        return QString::fromUtf8(text.constData()).trimmed() + QLatin1Char('\n');
    }

    GLuint id_;
    QString log_;
};

// A shader file of the resources, after the version line and, for lit
// shapes, the lighting functions.
QByteArray ShaderSource(const char* name, bool lit);
// A program of a vertex and a fragment shader of the resources; null, with
// the compiler's log in log, when it does not build.
std::unique_ptr<GlProgram> BuildProgram(const char* vertex, const char* fragment, bool lit, QString& log);

void Unpack(Argb c, float* out, int n);
QVector3D Rgb(Argb c);
// A unit cube, -0.5 to 0.5, as 12 triangles with face normals.
std::vector<float> CubeMesh();
// A unit cylinder along Y: radius 0.5, from -0.5 to 0.5, open ends.
std::vector<float> CylinderMesh(int segments);
// A cube's twelve edges, of unit size, as line segments (pairs of points).
std::vector<float> WireCube();
