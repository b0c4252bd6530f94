/*
 * Keeps the scene's shapes and materials in two pools of records, each with a list of alive flags
 * and a list of free handles. A handle is an index into its pool: creating takes a freed one
 * before growing the pool, and destroying only clears the flag and queues the handle for reuse.
 * Reads and edits go through MaterialAt and ShapeAt, which throw on a handle that is out of range
 * or dead. Creating, destroying and asking for an editable record raise one revision, while
 * outlines have their own.
 */
#include "SceneModel.h"

#include <algorithm>

#include "Error.h"

namespace {
[[noreturn]] void BadHandle(const char* what, SceneHandle h) {
    throw KelvaroError(QStringLiteral("No %1 with handle %2 in the scene.").arg(QLatin1String(what)).arg(h));
}

// Makes room for one more record in a pool and its flags before either
// changes, so that a failed allocation leaves the two alike.
template <class T>
void GrowTogether(std::vector<T>& records, std::vector<char>& alive) {
    // Capacity goes 64, 128, 256 and so on. Growth moves the records, so references from earlier
    // calls end here.
    if (records.size() == records.capacity())
        records.reserve(std::max<std::size_t>(64, records.capacity() * 2));
    // Tested on its own, since an earlier call may have grown the records and then failed on the
    // flags.
    if (alive.capacity() < records.capacity())
        alive.reserve(records.capacity());
}
}  // namespace

SceneModel::SceneModel() {
    Light1.Color = 0xFFFFFF9Cu;
    Light1.Position = {-100, -100, 0};
    Light1.RotationAngle = {331.8357f, 0, 0};
    Light2.Color = 0xFFFFFFFFu;
    Light2.Position = {100, 100, 0};
    Light2.RotationAngle = {331.3559f, 0, 0};
    // The three cylinders lie along X, Y and Z and meet at the corner (-128, -128, -128), where
    // RGB's cell (0, 0, 0) stands.
    Cylinder1 = {0xFFFF0000u, {0, -128, -128}, {0, 0, 90}};
    Cylinder2 = {0xFF00FF00u, {-128, 0, -128}, {0, 0, 0}};
    Cylinder3 = {0xFF0000FFu, {-128, -128, 0}, {90, 0, 0}};
}

void SceneModel::SetOutlines(OutlineSet set, std::vector<Outline> outlines) {
    // The enumerator is the array index, so a new set needs OutlineSets raised with it.
    outlines_[int(set)] = std::move(outlines);
    ++outlinesRevision_;
}

SceneHandle SceneModel::CreateMaterial() {
    SceneHandle h;
    if (!freeMaterials_.empty()) {
        h = freeMaterials_.back();
        freeMaterials_.pop_back();
        // A reused record still holds its former values until this reset.
        materials_[h] = LightMaterial();
        materialAlive_[h] = 1;
    } else {
        GrowTogether(materials_, materialAlive_);
        materials_.emplace_back();
        materialAlive_.push_back(1);
        h = static_cast<SceneHandle>(materials_.size() - 1);
    }
    ++liveMaterials_;
    ++revision_;
    return h;
}

void SceneModel::DestroyMaterial(SceneHandle material) {
    // Called only for its check: a handle released twice would enter the free list twice and later
    // go to two owners.
    MaterialAt(material);
    materialAlive_[material] = 0;
    freeMaterials_.push_back(material);
    --liveMaterials_;
    ++revision_;
}

const LightMaterial& SceneModel::MaterialAt(SceneHandle material) const {
    if (material < 0 || static_cast<std::size_t>(material) >= materials_.size() || !materialAlive_[material])
        BadHandle("material", material);
    return materials_[material];
}

LightMaterial& SceneModel::EditMaterial(SceneHandle material) {
    MaterialAt(material);
    // The revision rises when the reference is handed out, not when it is written through, so a
    // later change needs a new call.
    ++revision_;
    return materials_[material];
}

SceneHandle SceneModel::CreateShape(ShapeKind kind) {
    SceneHandle h;
    if (!freeShapes_.empty()) {
        h = freeShapes_.back();
        freeShapes_.pop_back();
        shapes_[h] = Shape();
        shapeAlive_[h] = 1;
    } else {
        GrowTogether(shapes_, shapeAlive_);
        shapes_.emplace_back();
        shapeAlive_.push_back(1);
        h = static_cast<SceneHandle>(shapes_.size() - 1);
    }
    shapes_[h].Kind = kind;
    ++liveShapes_;
    ++revision_;
    return h;
}

void SceneModel::DestroyShape(SceneHandle shape) {
    ShapeAt(shape);
    shapeAlive_[shape] = 0;
    freeShapes_.push_back(shape);
    --liveShapes_;
    ++revision_;
}

const Shape& SceneModel::ShapeAt(SceneHandle shape) const {
    if (shape < 0 || static_cast<std::size_t>(shape) >= shapes_.size() || !shapeAlive_[shape])
        BadHandle("shape", shape);
    return shapes_[shape];
}

Shape& SceneModel::EditShape(SceneHandle shape) {
    ShapeAt(shape);
    ++revision_;
    return shapes_[shape];
}

int SceneModel::ShapeCount(ShapeKind kind) const {
    int n = 0;
    // Dead records keep their Kind, so the flag must be tested too.
    for (std::size_t i = 0; i < shapes_.size(); ++i)
        n += shapeAlive_[i] && shapes_[i].Kind == kind;
    return n;
}
