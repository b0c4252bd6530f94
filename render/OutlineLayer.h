#pragma once
#include <memory>
#include <vector>

#include <QString>

#include "SceneModel.h"

class GlProgram;
class QMatrix4x4;

// The wire shapes of a scene (SceneModel::Outlines): cubes' edges, in one
// instanced call of lines, and spheres' great circles, found per pixel on
// one quad each in a second call.
class OutlineLayer {
public:
    OutlineLayer();
    ~OutlineLayer();
    // Needs a current context; false with the reason in error.
    bool Initialize(QString& error);
    void Upload(const std::vector<Outline>& outlines);
    void Draw(const QMatrix4x4& projection, const QMatrix4x4& modelView);
    void Release();

private:
    struct Kind {
        unsigned vao = 0, mesh = 0, instances = 0;
        int vertices = 0, count = 0;
    };
    void Make(Kind& kind, const std::vector<float>& mesh, int components);

    std::unique_ptr<GlProgram> program_;
    std::unique_ptr<GlProgram> sphereProgram_;
    Kind spheres_, cubes_;
};
