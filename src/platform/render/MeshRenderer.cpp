/*
 * Registers enabled renderers with the Renderer service and resolves the mesh each one draws.
 * Shapes come from a cache shared by all renderers, so changing a mesh obtained from one affects
 * every other that holds it.
 */
#include "platform/render/MeshRenderer.h"

#include <map>
#include <tuple>

#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/render/Renderer.h"

namespace ew {

EW_REGISTER_COMPONENT(MeshRenderer)

namespace {

using ShapeKey = std::tuple<int, float, float, float, int, int>;

/// Shapes built once and shared while any renderer uses them.
std::shared_ptr<Mesh> sharedShape(MeshShape shape, const Vec3& size, int segments, int seed) {
    // Weak pointers let a mesh die with its last user; an expired entry stays until its key is
    // requested again and then gets a new mesh.
    static std::map<ShapeKey, std::weak_ptr<Mesh>> cache;
    ShapeKey key{static_cast<int>(shape), size.x, size.y, size.z, segments, seed};
    auto it = cache.find(key);
    if (it != cache.end()) {
        if (auto live = it->second.lock()) return live;
    }
    auto mesh = std::make_shared<Mesh>(MeshBuilder::Make(
        shape, size, segments, Color32(255, 255, 255), static_cast<std::uint32_t>(seed)));
    cache[key] = mesh;
    return mesh;
}

}  // namespace

void MeshRenderer::OnEnable() {
    world().service<Renderer>().add(this);
}

void MeshRenderer::OnDisable() {
    if (auto* r = world().findService<Renderer>()) r->remove(this);
}

const std::shared_ptr<Mesh>& MeshRenderer::mesh() {
    if (!custom_ && (!mesh_ || builtShape_ != shape || builtSize_ != size ||
                     builtSegments_ != segments || builtSeed_ != seed)) {
        mesh_ = sharedShape(shape, size, segments, seed);
        builtShape_ = shape;
        builtSize_ = size;
        builtSegments_ = segments;
        builtSeed_ = seed;
    }
    return mesh_;
}

void MeshRenderer::setMesh(std::shared_ptr<Mesh> mesh) {
    // Passing null also empties `mesh_`, which forces the next mesh() call to fetch the shape even
    // if its fields are unchanged.
    custom_ = mesh != nullptr;
    mesh_ = std::move(mesh);
}

}  // namespace ew
