/*
 * Carries a cast from request to hit, joined by the name in lskill_. Awake indexes the skills by
 * name and gives them their levels and places. Cast or MAttack then goes through request, which
 * stores the name and sets the animator's parameters. When the animation raises attack, find turns
 * that name back into an entry, and the damage goes to makeEffect if the skill has an obj,
 * otherwise to shootRay. Both take the source of the hit from attacker.
 */
#include "skills/PlayerSkills.h"

#include <iterator>
#include <string>

#include "combat/Hitable.h"
#include "combat/Player.h"
#include "platform/anim/AnimationEvents.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/Prefs.h"
#include "skills/GSkill.h"
#include "ui/GameGUI.h"

namespace ew {

EW_REGISTER_COMPONENT(PlayerSkills)
EW_ANIMATION_EVENT(PlayerSkills, attack)

namespace {

std::string boneName(HumanBodyBones bone) {
    const auto i = static_cast<std::size_t>(bone);
    const auto& names = EnumNames<HumanBodyBones>::names;
    return i < std::size(names) ? std::string(names[i]) : "(none)";
}

}  // namespace

int PlayerSkills::skill() {
    static const int hash = Animator::StringToHash("skill");
    return hash;
}

void PlayerSkills::Awake() {
    rigid_ = gameObject().GetComponentInParent<Rigidbody>();
    anim_ = GetComponent<Animator>();
    player = gameObject().GetComponentInParent<Player>();
    const Prefs& store = Prefs::global();
    for (Skill& s : skills) {
        // A repeated name keeps its designed level and pos, and the index stays with the first
        // entry.
        if (skillsx.count(s.name)) continue;
        // A level below 1 would roll negative damage; one beyond the table's top would
        // overflow the cost.
        s.level = store.GetIntInRange("sl" + s.name, 1, 1, Skill::kMaxLevel);
        if (!s.pos) {
            Transform* bone = anim_ ? anim_->GetBoneTransform(s.bone) : nullptr;
            s.pos = bone ? &bone->gameObject() : nullptr;
        }
        if (s.obj && !s.pos) {
            log::warning("PlayerSkills \"" + gameObject().name + "\": the skill \"" + s.name +
                         "\" has an effect but no pos, and the model has no bone " +
                         boneName(s.bone) + " to make it at; its hits make nothing");
        }
        // An index, unlike a pointer, survives a reallocation of the public vector; find still
        // checks it against the current size in case the table has shrunk.
        skillsx.emplace(s.name, static_cast<std::size_t>(&s - skills.data()));
    }
    // Without UI the levels, places and names are still prepared, since MAttack and attack rely on
    // them too.
    if (!UI) return;
    for (std::size_t i = 0; i < skills.size(); ++i) {
        GameGUI::RegisterP(
            "Skill_" + skills[i].name, [this, i](const std::vector<GValue>&) { Cast(i); }, this);
    }
}

Skill* PlayerSkills::find(std::string_view name) {
    auto it = skillsx.find(name);
    return it == skillsx.end() || it->second >= skills.size() ? nullptr : &skills[it->second];
}

// Either sign is enough: the tag of the current state on layer 0 blocks a request even while the
// flag is down.
bool PlayerSkills::playingSkill() const {
    if (wskill) return true;
    Animator* anim = anim_.get();
    return anim && anim->GetCurrentAnimatorStateInfo(0).tagHash == skill();
}

void PlayerSkills::request(const Skill& s) {
    Animator* anim = anim_.get();
    if (!anim) return;
    // This must be stored before the hit event arrives, because attack ignores its argument and
    // has no other way to know which skill was requested.
    lskill_ = s.name;
    anim->SetTrigger("Attack");
    anim->SetInteger("Skill", s.Attack);
}

void PlayerSkills::Cast(std::size_t index) {
    if (index >= skills.size()) return;
    const Skill& s = skills[index];
    Player* p = player.get();
    if (!p || p->MP < static_cast<float>(s.cost()) || p->Dead) return;
    if (playingSkill()) return;
    request(s);
}

void PlayerSkills::MAttack(int index) {
    if (playingSkill()) return;
    // A mate asks by index; one past its table would read beyond it.
    if (index < 0 || static_cast<std::size_t>(index) >= skills.size()) return;
    request(skills[static_cast<std::size_t>(index)]);
}

void PlayerSkills::attack(std::string_view) {
    Skill* found = find(lskill_);
    Player* p = player.get();
    if (!found || !p) return;
    const Skill& s = *found;
    const float cost = static_cast<float>(s.cost());
    // Mana and death are tested at the hit as well: MAttack tests neither, and after Cast both may
    // have changed while the animation ran up to this event.
    if (p->MP < cost || p->Dead) return;
    // An effect with nowhere to go is refused before anything is paid for it.
    if (s.obj && !s.pos) return;
    const float damage = Random::global().Range(s.minDamage(), s.maxDamage());
    p->MP -= cost;
    if (s.obj) {
        makeEffect(s, damage);
    } else {
        shootRay(s, damage);
    }
}

GameObject* PlayerSkills::attacker() const {
    // The character's root names every hit, so a kill is credited to whoever owns the table.
    if (Rigidbody* body = rigid_.get()) return &body->gameObject();
    if (Player* p = player.get()) return &p->gameObject();
    return &gameObject();
}

void PlayerSkills::shootRay(const Skill& s, float damage) {
    Vec3 origin, direction;
    if (GameObject* pos = s.pos.get()) {
        origin = pos->transform().position();
        direction = pos->transform().TransformDirection(s.axis);
    } else {
        // Without pos the ray follows the body's forward and axis is not used. The player is not
        // null here because attack has checked it.
        const Transform& body = player->transform();
        origin = body.position();
        direction = body.forward();
    }
    RaycastHit hit;
    // Only the Enemy layer is in the mask, so colliders on other layers do not stop the ray.
    if (!Physics::Raycast(origin, direction, kRayLength, LayerMask::GetMask({"Enemy"}), hit)) {
        return;
    }
    GameObject* struck = hit.gameObject();
    Hitable* target = struck ? struck->GetComponent<Hitable>() : nullptr;
    if (target) target->Hit(damage, attacker());
}

void PlayerSkills::makeEffect(const Skill& s, float damage) {
    GameObject* effect = world().Instantiate(*s.obj.get());
    if (auto* g = effect->GetComponent<GSkill>()) {
        g->sender = attacker();
        g->layermask = static_cast<int>(LayerMask::GetMask({"Enemy"}));
        // The cast truncates: a roll of 17 gives 8.5 and leaves 8.
        g->multipler = static_cast<int>(damage * 0.5f);
    }
    Transform& place = s.pos->transform();
    Transform& t = effect->transform();
    t.SetParent(&place, false);
    t.setLocalPosition(Vec3::zero());
    const Vec3 forward = place.TransformDirection(s.axis);
    // A zero axis gives no direction to face, so the effect then keeps its own rotation relative
    // to pos.
    if (forward.sqrMagnitude() > 0) t.setForward(forward);
    t.setLocalScale(Vec3::one());
    if (s.rigid) {
        // Detached only after it is placed, and with its world placement kept, the effect starts
        // at pos but no longer moves with it.
        t.SetParent(nullptr, true);
        Rigidbody* own = rigid_.get();
        Rigidbody* flies = effect->GetComponentInChildren<Rigidbody>();
        if (own && flies) flies->setVelocity(own->velocity());
    }
    // After the rigid branch this changes nothing, as the effect already has no parent.
    if (s.unparent) t.SetParent(nullptr, true);
}

}  // namespace ew
