#include "platform/render/Water.h"

#include <algorithm>

#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/Renderer.h"

namespace ew {

EW_REGISTER_COMPONENT(Water)

void Water::OnEnable() {
    world().service<Renderer>().add(this);
}

void Water::OnDisable() {
    if (auto* r = world().findService<Renderer>()) r->remove(this);
}

const std::shared_ptr<Mesh>& Water::mesh() {
    if (!mesh_ || builtSize_ != size || builtSegments_ != segments) {
        mesh_ = std::make_shared<Mesh>(
            MeshBuilder::Plane(Vec3(size.x, 0, size.y), std::clamp(segments, 1, 256)));
        builtSize_ = size;
        builtSegments_ = segments;
    }
    return mesh_;
}

}  // namespace ew
