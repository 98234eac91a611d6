/*
 * On a key press, scans the world's Hitables for the nearest living one and damages it through the
 * normal Hit path, so death callbacks run as in combat.
 */
#include "combat/DebugHitKey.h"

#include <limits>
#include <vector>

#include "combat/Hitable.h"
#include "platform/core/GameObject.h"
#include "platform/core/HardwareInput.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"

namespace ew {

EW_REGISTER_COMPONENT(DebugHitKey)

bool DebugHitKey::enabled = false;

void DebugHitKey::Update() {
    if (!enabled || !HardwareInput::GetKeyDown(key)) return;
    Vec3 from = transform().position();
    if (fromCamera) {
        // Without a main camera the search still starts from this object.
        if (Camera* cam = Camera::main()) from = cam->transform().position();
    }
    std::vector<Hitable*> all;
    world().FindObjectsOfType<Hitable>(all);
    Hitable* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (Hitable* h : all) {
        // Never the one pressing the key (on a character, the key's object is the attacker).
        if (h->Dead || transform().IsChildOf(&h->transform())) continue;
        // Squared distances rank the same as real ones, so no square root is needed; on a tie the
        // first found stays.
        float d = (h->transform().position() - from).sqrMagnitude();
        if (d < best) {
            best = d;
            nearest = h;
        }
    }
    if (nearest) nearest->Hit(damage, &gameObject());
}

}  // namespace ew
