/*
 * Works out a wanted point behind and above the character, lifts it clear of the terrain, then
 * eases the camera towards it and aims. velocity_ carries the smoothing from one frame to the
 * next.
 */
#include "creatures/FollowPlayerCamera.h"

#include <algorithm>

#include "creatures/BasicPlayerController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Terrain.h"

namespace ew {

EW_REGISTER_COMPONENT(FollowPlayerCamera)

void FollowPlayerCamera::LateUpdate() {
    const Player* character = BasicPlayerController::pl.get();
    if (!character) return;
    const Transform& followed = character->transform();
    Vec3 back = followed.forward();
    back.y = 0;
    // A character facing straight up or down leaves no horizontal heading to normalize, so a fixed
    // direction stands in.
    back = back.sqrMagnitude() > 0 ? back.normalized() : Vec3::forward();
    const Vec3 feet = followed.position();
    // With the default distances, a character at the origin facing +z gives (0, 5, -11).
    Vec3 wanted = feet - back * distance + Vec3::up() * height;
    if (!ground_) ground_ = Terrain::activeTerrain();
    if (Terrain* ground = ground_.get()) {
        const float floor =
            ground->transform().position().y + ground->SampleHeight(wanted) + groundClearance;
        wanted.y = std::max(wanted.y, floor);
    }
    Transform& t = transform();
    // The first frame jumps there: the scene starts with the character in view.
    const Vec3 at =
        placed_ ? Vec3::SmoothDamp(t.position(), wanted, velocity_, smoothTime, Time::deltaTime())
                : wanted;
    placed_ = true;
    t.setPosition(at);
    t.LookAt(feet + Vec3::up() * lookHeight);
}

}  // namespace ew
