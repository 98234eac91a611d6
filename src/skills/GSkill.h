#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"

namespace ew {

class GameObject;

/// The base of a skill's effect, on the effect's template. The caster sets the
/// three fields right after making the effect, before its first frame.
class GSkill : public Component {
    EW_COMPONENT(GSkill, Component)
  public:
    /// Named as the attacker in every hit the effect deals: the caster's root.
    Ref<GameObject> sender;
    /// The damage base: half the caster's rolled damage, truncated.
    int multipler = 0;
    /// The layers of the creatures the effect touches (the caster's: "Enemy").
    int layermask = 0;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("sender", &GSkill::sender);
        f("multipler", &GSkill::multipler, Range{0, 1'000'000});
        f("layermask", &GSkill::layermask);
    }

    /// Renames `g` to "giv", for events bound in a scene; nothing for none.
    void Drop(GameObject* g);
};

}  // namespace ew
