/*
 * Draws the wire shapes of a scene with two instanced calls, one for cubes and one for spheres.
 * Initialize builds both programs and the fixed meshes, Upload sorts the outlines into the two
 * instance buffers and keeps their counts, and Draw uses whatever was uploaded last. Initialize,
 * Upload, Draw and Release need the same OpenGL context to be current, and depth testing and
 * blending stay as the caller set them.
 */
#include "OutlineLayer.h"

#include <cstddef>

#include "GlSupport.h"

namespace {

// One outline as the vertex shaders read it, 28 bytes. A change here needs the same change in the
// table of fields in Make.
struct Instance {
    float center[3];
    float size;
    float color[3];
};

}  // namespace

// Defined here, where GlProgram is a complete type, as the unique_ptr members need.
OutlineLayer::OutlineLayer() = default;
OutlineLayer::~OutlineLayer() = default;

void OutlineLayer::Make(Kind& kind, const std::vector<float>& mesh, int components) {
    glGenVertexArrays(1, &kind.vao);
    glBindVertexArray(kind.vao);
    glGenBuffers(1, &kind.mesh);
    glBindBuffer(GL_ARRAY_BUFFER, kind.mesh);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.size() * sizeof(float)), mesh.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // The attribute remembers the buffer bound at this moment, so the mesh must still be bound
    // here and the instance buffer only afterwards.
    glVertexAttribPointer(0, components, GL_FLOAT, GL_FALSE, 0, nullptr);
    // The quad's 8 floats at 2 each give 4 vertices, the wire cube's 72 at 3 each give 24.
    kind.vertices = int(mesh.size()) / components;
    glGenBuffers(1, &kind.instances);
    glBindBuffer(GL_ARRAY_BUFFER, kind.instances);
    const struct {
        GLuint location;
        GLint size;
        std::size_t offset;
    } fields[] = {{1, 3, offsetof(Instance, center)}, {2, 1, offsetof(Instance, size)}, {3, 3, offsetof(Instance, color)}};
    for (const auto& f : fields) {
        glEnableVertexAttribArray(f.location);
        glVertexAttribPointer(f.location, f.size, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(f.offset));
        // Steps once per instance, while location 0 steps once per vertex.
        glVertexAttribDivisor(f.location, 1);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

bool OutlineLayer::Initialize(QString& error) {
    QString log;
    program_ = BuildProgram("outline.vert", "outline.frag", false, log);
    // Tried only after the first program was built, so the log belongs to the one that failed.
    if (program_)
        sphereProgram_ = BuildProgram("wiresphere.vert", "wiresphere.frag", false, log);
    if (!program_ || !sphereProgram_) {
        error = QStringLiteral("The 3D view cannot be drawn: the outline shaders failed to build.\n%1").arg(log.trimmed());
        return false;
    }
    Make(spheres_, {-1, -1, 1, -1, -1, 1, 1, 1}, 2);
    Make(cubes_, WireCube(), 3);
    return true;
}

void OutlineLayer::Upload(const std::vector<Outline>& outlines) {
    std::vector<Instance> spheres, cubes;
    for (const Outline& o : outlines) {
        Instance i{{o.Position.X, o.Position.Y, o.Position.Z}, o.Size, {}};
        Unpack(o.Color, i.color, 3);
        (o.Kind == ShapeKind::Sphere ? spheres : cubes).push_back(i);
    }
    for (auto [kind, list] : {std::pair{&spheres_, &spheres}, std::pair{&cubes_, &cubes}}) {
        glBindBuffer(GL_ARRAY_BUFFER, kind->instances);
        // Replaces the whole store under the same buffer name, so the vertex array stays valid. An
        // empty list leaves a count of 0, and Draw skips that kind.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list->size() * sizeof(Instance)), list->data(), GL_DYNAMIC_DRAW);
        kind->count = int(list->size());
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Leaves its last program in use, so a caller must bind its own again before it sets uniforms.
void OutlineLayer::Draw(const QMatrix4x4& projection, const QMatrix4x4& modelView) {
    if (cubes_.count > 0) {
        program_->Bind();
        program_->Set("uProjection", projection);
        program_->Set("uModelView", modelView);
        glBindVertexArray(cubes_.vao);
        glDrawArraysInstanced(GL_LINES, 0, cubes_.vertices, cubes_.count);
    }
    if (spheres_.count > 0) {
        sphereProgram_->Bind();
        sphereProgram_->Set("uProjection", projection);
        sphereProgram_->Set("uModelView", modelView);
        glBindVertexArray(spheres_.vao);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, spheres_.vertices, spheres_.count);
    }
    glBindVertexArray(0);
}

// The names go back to 0, which OpenGL ignores when deleting, so a second call does no harm.
void OutlineLayer::Release() {
    for (Kind* kind : {&spheres_, &cubes_}) {
        glDeleteVertexArrays(1, &kind->vao);
        const GLuint buffers[] = {kind->mesh, kind->instances};
        glDeleteBuffers(2, buffers);
        *kind = Kind();
    }
    program_.reset();
    sphereProgram_.reset();
}
