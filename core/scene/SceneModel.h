#pragma once
#include <cstdint>
#include <vector>

#include "ColorGrid.h"
#include "PixelView.h"

struct Vec3f {
    float X = 0, Y = 0, Z = 0;
};

enum class ShapeKind { Sphere, Cube };

// A light material: ambient, diffuse and specular colours and shininess.
struct LightMaterial {
    Argb Ambient = 0xFF202020u;
    Argb Diffuse = 0xFFFFFFFFu;
    Argb Specular = 0xFF606060u;
    Argb Emissive = 0x00000000u;
    float Shininess = 30.0f;
};

// A sphere (diameter 1) or cube (edge 1) child of Dummy1, sized by its scale.
struct Shape {
    ShapeKind Kind = ShapeKind::Sphere;
    Vec3f Position;
    Vec3f Scale{1, 1, 1};
    bool Visible = true;
    // False: not drawn, only picked; an outline about it stands for it (a
    // cell of the compared photo alone).
    bool Solid = true;
    SceneHandle Material = NoHandle;
    std::int32_t Cell = -1;  // the grid cell it stands for
};

// The scene node whose position and rotation are the view.
struct SceneNode {
    Vec3f Position;
    Vec3f RotationAngle;  // degrees about X, Y, Z
};

struct DirectionalLight {
    Argb Color;
    Vec3f Position;
    Vec3f RotationAngle;  // the light shines along +Z turned by this
};

struct Camera {
    Vec3f Position{0, 0, -400};
    float AngleOfView = 45.0f;  // vertical, degrees
};

// A thin axis cylinder along its own Y, with an unlit colour.
struct AxisCylinder {
    Argb Color;
    Vec3f Position;
    Vec3f RotationAngle;
    float Length = 256.0f;
    float Thickness = 0.5f;
};

// A wire shape of one colour drawn around a place: a cube's twelve edges or
// a sphere's three great circles, of that edge or diameter.
struct Outline {
    ShapeKind Kind = ShapeKind::Sphere;
    Vec3f Position;
    float Size = 1.0f;
    Argb Color = 0xFF000000u;
};

// The outlines of the cells that hold marked colours, and those that stand
// for the compared photo's shares.
enum class OutlineSet { Marks, Comparison, Gamut };
inline constexpr int OutlineSets = 3;

// Thin lines of one colour, each from Ends[2i] to Ends[2i + 1].
struct LineSet {
    Argb Color = 0xFF8C8C8Cu;
    std::vector<Vec3f> Ends;
};

// The retained scene of the 3D window. Shapes and materials are records in
// pools, referenced by handle; creating and releasing them allocates nothing
// once the pools have grown. Every change of a shape or material bumps
// Revision(), so a renderer knows when to upload them again.
class SceneModel {
public:
    SceneModel();

    SceneNode Dummy1;
    Camera Camera1;
    DirectionalLight Light1;
    DirectionalLight Light2;
    AxisCylinder Cylinder1, Cylinder2, Cylinder3;
    // The RGB axes are drawn while the grid is RGB's; another colour space
    // brings its own axes instead.
    bool RgbAxes = true;
    std::vector<AxisCylinder> SpaceAxes;
    // The box's edges, when the view shows its frame: one draw for all.
    LineSet Frame;
    // The outline of the gamut chosen, drawn over the shapes.
    std::vector<LineSet> Gamut;

    // Wire shapes drawn with the shapes, a set for each purpose. They change
    // on their own, with a revision of their own, so that a new mark does not
    // send every shape to the renderer again.
    const std::vector<Outline>& Outlines(OutlineSet set) const { return outlines_[int(set)]; }
    void SetOutlines(OutlineSet set, std::vector<Outline> outlines);
    std::uint64_t OutlinesRevision() const { return outlinesRevision_; }

    SceneHandle CreateMaterial();
    void DestroyMaterial(SceneHandle material);
    const LightMaterial& MaterialAt(SceneHandle material) const;
    LightMaterial& EditMaterial(SceneHandle material);

    SceneHandle CreateShape(ShapeKind kind);
    void DestroyShape(SceneHandle shape);
    const Shape& ShapeAt(SceneHandle shape) const;
    Shape& EditShape(SceneHandle shape);

    // Every live shape with its material, in no particular order.
    template <class F>
    void ForEachShape(F&& f) const {
        for (std::size_t i = 0; i < shapes_.size(); ++i)
            if (shapeAlive_[i])
                f(shapes_[i], MaterialOrDefault(shapes_[i].Material));
    }
    // Every live shape with its handle.
    template <class F>
    void ForEachShapeHandle(F&& f) const {
        for (std::size_t i = 0; i < shapes_.size(); ++i)
            if (shapeAlive_[i])
                f(static_cast<SceneHandle>(i), shapes_[i]);
    }
    int ShapeCount() const { return liveShapes_; }
    int ShapeCount(ShapeKind kind) const;
    int MaterialCount() const { return liveMaterials_; }
    std::uint64_t Revision() const { return revision_; }

private:
    const LightMaterial& MaterialOrDefault(SceneHandle h) const {
        static const LightMaterial fallback;
        return h >= 0 && static_cast<std::size_t>(h) < materials_.size() && materialAlive_[h] ? materials_[h] : fallback;
    }

    std::vector<Outline> outlines_[OutlineSets];
    std::vector<Shape> shapes_;
    std::vector<char> shapeAlive_;
    std::vector<SceneHandle> freeShapes_;
    std::vector<LightMaterial> materials_;
    std::vector<char> materialAlive_;
    std::vector<SceneHandle> freeMaterials_;
    int liveShapes_ = 0;
    int liveMaterials_ = 0;
    std::uint64_t revision_ = 0;
    std::uint64_t outlinesRevision_ = 0;
};
