/*
 * Start runs one search for a dead Hitable near the object and keeps its game object in `targ_`;
 * Update then moves it along each frame. Only a successful search binds "drop", whose action
 * destroys the grab's own object and leaves the body alone.
 */
#include "skills/SkillGrab.h"

#include <cstdint>

#include "combat/Hitable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "ui/GameGUI.h"

namespace ew {

EW_REGISTER_COMPONENT(SkillGrab)

void SkillGrab::Start() {
    std::vector<Collider*> found;
    Physics::OverlapBox(transform().position(), Vec3{kReach, kReach, kReach}, Quat::identity(),
                        static_cast<std::uint32_t>(layermask), found);
    for (Collider* c : found) {
        auto* body = c->gameObject().GetComponent<Hitable>();
        // The first dead match in the order of the overlap list wins, which need not be the
        // nearest one.
        if (!body || !body->Dead) continue;
        targ_ = &c->gameObject();
        // The owner argument keeps the captured `this` from being used once the grab is destroyed.
        GameGUI::RegisterP(
            "drop", [this](const std::vector<GValue>& v) { drop(v); }, this);
        return;
    }
}

void SkillGrab::Update() {
    if (GameObject* body = targ_.get()) body->transform().setPosition(transform().position());
}

void SkillGrab::drop(const std::vector<GValue>&) { world().Destroy(&gameObject()); }

}  // namespace ew
