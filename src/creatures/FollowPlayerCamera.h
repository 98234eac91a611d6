#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/math/Vec3.h"

namespace ew {

class Terrain;

/// Keeps its object (the camera) behind and above the human player's character,
/// looking at it, and above the ground. A stand-in until the follow camera's modes exist.
class FollowPlayerCamera : public Component {
    EW_COMPONENT(FollowPlayerCamera, Component)
  public:
    /// Behind the character, in world units.
    float distance = 11;
    /// Above the character's feet.
    float height = 5;
    /// The point looked at, above the character's feet.
    float lookHeight = 1.5f;
    /// Seconds the camera takes to catch up.
    float smoothTime = 0.25f;
    /// Never closer than this to the ground below it.
    float groundClearance = 1.5f;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("distance", &FollowPlayerCamera::distance, Range{0, 10000});
        f("height", &FollowPlayerCamera::height, Range{-10000, 10000});
        f("lookHeight", &FollowPlayerCamera::lookHeight, Range{-10000, 10000});
        f("smoothTime", &FollowPlayerCamera::smoothTime, Range{0, 100});
        f("groundClearance", &FollowPlayerCamera::groundClearance, Range{0, 10000});
    }

    /// After every character has moved this frame.
    void LateUpdate() override;

  private:
    Ref<Terrain> ground_;
    Vec3 velocity_;
    bool placed_ = false;
};

}  // namespace ew
