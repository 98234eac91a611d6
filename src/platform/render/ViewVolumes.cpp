#include "platform/render/ViewVolumes.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/math/Mat4.h"
#include "platform/render/Camera.h"
#include "platform/render/Frustum.h"
#include "platform/render/Light.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Screen.h"

namespace ew {

namespace {

// Below this height of the sun (sine of its elevation) shadows are followed as far as
// they are drawn.
constexpr float kLowSun = 0.05f;

}  // namespace

void ViewVolumes::addCamera(const Camera& camera, float drawDistance) {
    const float aspect = static_cast<float>(std::max(Screen::width(), 1)) /
                         static_cast<float>(std::max(Screen::height(), 1));
    const float far = std::max(std::min(camera.farClipPlane, drawDistance), camera.nearClipPlane + 1);
    const auto planes = FrustumPlanes(
        Mat4::Perspective(camera.fieldOfView, aspect, camera.nearClipPlane, far) * camera.viewMatrix());
    Frustum f{};
    for (std::size_t i = 0; i < planes.size(); ++i) f[i] = {planes[i].n, planes[i].d};
    frusta_.push_back(f);
}

void ViewVolumes::gather(const World& world) {
    frusta_.clear();
    cameras_.clear();
    const QualityLevel& quality = QualitySettings::current();
    if (Camera* main = Camera::main(world)) {
        addCamera(*main, quality.drawDistance);
    } else {
        Camera::enabledCameras(world, cameras_);
        for (Camera* c : cameras_) addCamera(*c, quality.drawDistance);
    }

    // The sun the renderer lights with: the first enabled light on an active object. The
    // one found last time is kept while it stays so; only a scene without one pays the search.
    Light* sun = sun_.get();
    if (!sun || !sun->isActiveAndEnabled() || &sun->world() != &world) {
        sun = world.FindObjectOfType<Light>();
        if (sun && !sun->isActiveAndEnabled()) {
            sun = nullptr;
            std::vector<Light*> lights;
            world.FindObjectsOfType<Light>(lights);
            for (Light* l : lights) {
                if (l->isActiveAndEnabled()) {
                    sun = l;
                    break;
                }
            }
        }
        sun_ = sun;
    }
    shadows_ = quality.shadows && sun && sun->shadows;
    shadowCap_ = quality.shadowDistance;
    shadowDir_ = sun ? sun->transform().forward().normalized() : Light::DefaultDirection();
    const float down = -shadowDir_.y;
    perHeight_ = down > kLowSun ? 1 / down : 0;
    for (Frustum& f : frusta_) {
        for (Plane& p : f) p.alongRays = Vec3::Dot(p.n, shadowDir_);
    }
}

float ViewVolumes::shadowReach(float radius) const {
    if (!shadows_) return 0;
    // From the top of the sphere down to ground as far below its bottom as the sphere is tall.
    if (perHeight_ <= 0) return shadowCap_;
    return std::min(4 * radius * perHeight_, shadowCap_);
}

bool ViewVolumes::seen(const Vec3& centre, float radius) const {
    const float reach = shadowReach(radius);
    for (const Frustum& f : frusta_) {
        bool inside = true;
        for (const Plane& p : f) {
            // The sphere swept along the sun's rays is outside a plane when both ends are.
            const float a = Vec3::Dot(p.n, centre) + p.d;
            if (a + std::max(0.0f, reach * p.alongRays) < -radius) {
                inside = false;
                break;
            }
        }
        if (inside) return true;
    }
    return false;
}

}  // namespace ew
