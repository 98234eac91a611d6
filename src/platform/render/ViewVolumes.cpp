#include "platform/render/ViewVolumes.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/math/Mat4.h"
#include "platform/math/Vec4.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Screen.h"

namespace ew {

namespace {

// The renderer's sun when the scene has none.
const Vec3 kDefaultSunDir = Vec3(0.4f, -0.6f, 0.7f).normalized();
// Below this height of the sun (sine of its elevation) shadows are followed as far as
// they are drawn.
constexpr float kLowSun = 0.05f;

}  // namespace

void ViewVolumes::addCamera(const Camera& camera, float drawDistance) {
    const float aspect = static_cast<float>(std::max(Screen::width(), 1)) /
                         static_cast<float>(std::max(Screen::height(), 1));
    const float far = std::max(std::min(camera.farClipPlane, drawDistance), camera.nearClipPlane + 1);
    const Mat4 m = Mat4::Perspective(camera.fieldOfView, aspect, camera.nearClipPlane, far) * camera.viewMatrix();
    auto row = [&](int r) { return Vec4(m(r, 0), m(r, 1), m(r, 2), m(r, 3)); };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    const Vec4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    Frustum f{};
    for (int i = 0; i < 6; ++i) {
        Vec3 n = p[i].xyz();
        float len = n.magnitude();
        if (len < 1e-12f) len = 1;
        f[static_cast<std::size_t>(i)] = {n / len, p[i].w / len};
    }
    frusta_.push_back(f);
}

void ViewVolumes::gather(const World& world) {
    frusta_.clear();
    cameras_.clear();
    Camera::enabledCameras(world, cameras_);
    const QualityLevel& quality = QualitySettings::current();
    // The main camera as Camera::main() chooses it: tagged, on the object made first.
    Camera* main = nullptr;
    for (Camera* c : cameras_) {
        if (!c->gameObject().CompareTag("MainCamera")) continue;
        if (!main) {
            main = c;
            continue;
        }
        const GameObject& o = c->gameObject();
        const GameObject& b = main->gameObject();
        if (o.serial() < b.serial() || (&o == &b && c->serial() < main->serial())) main = c;
    }
    if (main) {
        addCamera(*main, quality.drawDistance);
    } else {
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
    shadowDir_ = sun ? sun->transform().forward().normalized() : kDefaultSunDir;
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
