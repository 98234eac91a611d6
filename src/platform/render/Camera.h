#pragma once

#include <cstdint>
#include <string_view>

#include <array>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/math/Color.h"
#include "platform/math/Mat4.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/render/OccluderFade.h"
#include "platform/render/Ray.h"

namespace ew {

/// What a camera draws behind the scene.
enum class CameraClear : std::uint8_t { Sky, SolidColor };
template <>
struct EnumNames<CameraClear> {
    static constexpr std::string_view names[] = {"Sky", "SolidColor"};
};

/// A perspective camera looking along its object's +Z. The renderer draws the
/// scene through Camera::main() (or the first enabled camera if none is tagged).
/// Screen points are window pixels with the origin at the bottom left; their z is
/// the distance in world units in front of the camera.
class Camera : public Component {
    EW_COMPONENT(Camera, Component)
  public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    CameraClear clearFlags = CameraClear::Sky;
    Color backgroundColor = Color(0.19f, 0.30f, 0.47f, 1);

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("fieldOfView", &Camera::fieldOfView, Range{1, 179});
        f("nearClipPlane", &Camera::nearClipPlane, Range{0.001, 100000});
        f("farClipPlane", &Camera::farClipPlane, Range{0.01, 1000000});
        f("clearFlags", &Camera::clearFlags);
        f("backgroundColor", &Camera::backgroundColor);
    }

    /// The enabled camera on an active object tagged "MainCamera", or nullptr. Of
    /// several, the one on the object made first. Only the live cameras are looked
    /// at (a handful), so a camera enabled or retagged is found at once.
    static Camera* main();
    /// The same in `world` (the current world or not).
    static Camera* main(const World& world);
    /// Appends every enabled camera on an active object of `world` to `out`, in the
    /// order they were enabled.
    static void enabledCameras(const World& world, std::vector<Camera*>& out);

    ~Camera() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Width over height of the window.
    float aspect() const;
    Mat4 viewMatrix() const;
    /// Projection for the window's aspect, with the camera's own near and far planes.
    Mat4 projectionMatrix() const;

    /// World point → (x, y) window pixels from the bottom left, z = depth in front of the camera.
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    /// The inverse: (x, y) pixels from the bottom left, z the depth → a world point.
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    /// The ray from the camera through a screen point (pixels from the bottom left).
    Ray ScreenPointToRay(const Vec2& screen) const;

    /// Keep `object` in view: while this camera draws, whatever stands between it
    /// and the sphere of `radius` around `centre` (world units), or crowds its lens,
    /// is drawn faded; the object and everything under it never fade. Two slots
    /// (0: the player's character, 1: what it fights); a null object empties the
    /// slot. Set it again whenever the subject moves.
    void keepInView(int slot, GameObject* object, const Vec3& centre, float radius);
    /// The subjects kept in view, into `out` (room for OccluderFade::kMaxSubjects);
    /// returns how many.
    int keptInView(ViewSubject* out) const;

  private:
    struct Kept {
        Ref<GameObject> object;
        Vec3 centre;
        float radius = 0;
    };
    std::array<Kept, OccluderFade::kMaxSubjects> kept_{};
};

}  // namespace ew
