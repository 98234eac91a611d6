#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/render/Screen.h"

namespace ew {

EW_REGISTER_COMPONENT(Camera)

namespace {

// Every enabled camera on an active object, of every world (main thread only). The
// renderer and the game ask for the main camera many times a frame; searching these
// few instead of every object by its tag keeps that cheap.
std::vector<Camera*>& liveCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}

void forget(Camera* c) { std::erase(liveCameras(), c); }

}  // namespace

Camera* Camera::main() {
    World* world = World::currentOrNull();
    return world ? main(*world) : nullptr;
}

Camera* Camera::main(const World& world) {
    Camera* best = nullptr;
    for (Camera* c : liveCameras()) {
        if (!c->isActiveAndEnabled() || &c->world() != &world) continue;
        const GameObject& o = c->gameObject();
        if (!o.CompareTag("MainCamera")) continue;
        if (!best) {
            best = c;
            continue;
        }
        const GameObject& b = best->gameObject();
        // The object made first; of two cameras on one object, the one added first.
        if (o.serial() < b.serial() || (&o == &b && c->serial() < best->serial())) best = c;
    }
    return best;
}

void Camera::enabledCameras(const World& world, std::vector<Camera*>& out) {
    for (Camera* c : liveCameras()) {
        if (c->isActiveAndEnabled() && &c->world() == &world) out.push_back(c);
    }
}

Camera::~Camera() { forget(this); }

void Camera::OnEnable() {
    if (std::find(liveCameras().begin(), liveCameras().end(), this) == liveCameras().end())
        liveCameras().push_back(this);
}

void Camera::OnDisable() { forget(this); }

float Camera::aspect() const {
    return static_cast<float>(Screen::width()) / static_cast<float>(std::max(Screen::height(), 1));
}

Mat4 Camera::viewMatrix() const {
    return Mat4::View(transform().position(), transform().rotation());
}

Mat4 Camera::projectionMatrix() const {
    return Mat4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const Vec3 view = viewMatrix().MultiplyPoint3x4(world);
    const Vec4 clip = projectionMatrix() * Vec4(view, 1);
    // Behind the camera w is negative; dividing still gives the mirrored point, as
    // callers expect, and z < 0 tells them it is behind.
    const float w = std::fabs(clip.w) > 1e-7f ? clip.w : 1e-7f;
    const float nx = clip.x / w, ny = clip.y / w;
    return {(nx * 0.5f + 0.5f) * static_cast<float>(Screen::width()),
            (ny * 0.5f + 0.5f) * static_cast<float>(Screen::height()), view.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    const float tanHalf = std::tan(fieldOfView * 0.5f * 3.14159265358979f / 180.0f);
    const float nx = screen.x / static_cast<float>(Screen::width()) * 2 - 1;
    const float ny = screen.y / static_cast<float>(Screen::height()) * 2 - 1;
    const Vec3 view(nx * tanHalf * aspect() * screen.z, ny * tanHalf * screen.z, screen.z);
    return transform().position() + transform().rotation() * view;
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
    const Vec3 origin = transform().position();
    const Vec3 through = ScreenToWorldPoint(Vec3(screen.x, screen.y, 1));
    return Ray{origin, (through - origin).normalized()};
}

}  // namespace ew

namespace ew {

void Camera::keepInView(int slot, GameObject* object, const Vec3& centre, float radius) {
    if (slot < 0 || slot >= OccluderFade::kMaxSubjects) return;
    Kept& k = kept_[static_cast<std::size_t>(slot)];
    k.object = object;
    k.centre = centre;
    k.radius = std::isfinite(radius) ? std::max(radius, 0.0f) : 0.0f;
}

int Camera::keptInView(ViewSubject* out) const {
    int n = 0;
    for (const Kept& k : kept_) {
        const GameObject* o = k.object.get();
        if (!o || !o->activeInHierarchy()) continue;
        out[n++] = {o, k.centre, k.radius};
    }
    return n;
}

}  // namespace ew
