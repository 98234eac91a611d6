#pragma once

#include "platform/core/Callback.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/math/Vec3.h"

namespace ew {

class GameObject;

/// Everything that has health and can be hit: health and mana, damage, an
/// optional floating damage number, an optional world-space health bar (a
/// child named "HP") and the death, announced by `OnDead` and then the death event.
class Hitable : public Component {
    EW_COMPONENT(Hitable, Component)
public:
    float HP = 100;
    float MP = 100;
    int maxhp = 0;
    int maxmp = 0;
    bool Dead = false;
    bool showdamage = false;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("HP", &Hitable::HP, Range{0, 1000000});
        f("MP", &Hitable::MP, Range{0, 1000000});
        f("maxhp", &Hitable::maxhp, Range{0, 1000000});
        f("maxmp", &Hitable::maxmp, Range{0, 1000000});
        f("Dead", &Hitable::Dead);
        f("showdamage", &Hitable::showdamage);
    }

    /// Set up the health bar from the "HP" child, if there is one.
    void Start() override;
    /// Take `val` points of damage dealt by `attacker` (may be none). Nothing
    /// happens once dead. The hit that brings health to 0 or below kills.
    virtual void Hit(float val, GameObject* attacker);
    /// Called by Hit at the moment of death, before the death event.
    virtual void OnDead(GameObject* attacker) { (void)attacker; }

    /// Subscribe to the death; callbacks run in subscription order, once.
    template <class Owner>
    Event<Hitable*>::Id addDeadTrigger(Owner* owner, std::function<void(Hitable*)> fn) {
        return deadtrigger_.add(owner, std::move(fn));
    }
    void removeDeadTrigger(Event<Hitable*>::Id id) { deadtrigger_.remove(id); }

    /// The health bar's current local scale (x is 10 at full health).
    const Vec3& hpscale() const { return hpscale_; }

protected:
    /// Give the bar the x scale of the current health.
    void updateBar();

private:
    Event<Hitable*> deadtrigger_;
    Ref<GameObject> hppan_;
    Vec3 hpscale_;
};

}  // namespace ew
