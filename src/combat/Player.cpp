#include "combat/Player.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "assets/AssetManager.h"
#include "combat/MateLink.h"
#include "creatures/PlayerController.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Register.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/math/Mathf.h"
#include "platform/math/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/services/Analytics.h"
#include "platform/services/Prefs.h"
#include "platform/ui/Text.h"
#include "ui/GameGUI.h"
#include "ui/NavigationManager.h"
#include "ui/NavigationObject.h"
#include "ui/XLocalization.h"

namespace ew {

EW_REGISTER_COMPONENT(Player)

Callback<void(Player&)> Player::panelUpdateSliders;
Callback<void(Player&)> Player::panelLevelGained;

namespace {

constexpr float kWalkSpeed = 5;   // world units per second at v = 1
constexpr float kTurnSpeed = 60;  // degrees per second at h = 1
constexpr float kBaseMPRegenerate = 5;

void playFlat(std::string_view sound) {
    AssetManager::playSound(sound, Vec3::zero(), false, 0, 1);
}

// Summed in 64 bits, so that a kill worth an int's worth of experience cannot wrap the total, and
// held to what the store reads back.
int heldExperience(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, Player::kMaxExperience));
}

}  // namespace

void Player::Awake() {
    attracktlayer = LayerMask::GetMask(attractlayers);
    for (const std::string& name : attractlayers) {
        if (LayerMask::NameToLayer(name) < 0) {
            log::warning("Player \"" + gameObject().name +
                         "\": attractlayers names the unknown layer \"" + name +
                         "\"; it attracts nothing on it");
        }
    }
}

void Player::RegisterEvents() {
    ui = true;
    Prefs& store = Prefs::global();
    level = store.GetIntInRange("level", 1, 1, kMaxLevel);
    experience = store.GetIntInRange("EXP", 0, 0, kMaxExperience);
    for (auto& [key, value] : stats) value = store.GetIntInRange(key, 0, 0, kMaxPoints);
    UpdateStats();
    HP = static_cast<float>(maxhp);
    MP = static_cast<float>(maxmp);
    for (std::string_view key : {"btnmate", "gover", "blnk"}) {
        if (!NavigationManager::Get(key)) {
            log::warning("Player \"" + gameObject().name + "\": the scene has no screen \"" +
                         std::string(key) + "\" for the player's character");
        }
    }
    NavigationObject* button = NavigationManager::Get("btnmate");
    btnmate_ = button ? &button->gameObject() : nullptr;
    GameGUI::RegisterP(
        "mate", [this](const std::vector<GValue>& args) { mate(args); }, this);
}

void Player::UpdateStats() {
    const Prefs& store = Prefs::global();
    const auto points = [&store](const char* key) {
        return static_cast<float>(store.GetIntInRange(key, 0, 0, kMaxPoints));
    };
    const float hp = points("hp");
    const float mp = points("mp");
    const float agility = points("agility");
    // Single precision throughout, as the levelling table was balanced with:
    // level 2 with no points gives 205, not 206. The level is held to the range it is
    // loaded in, so that no value set in code either can take the maxima past an int.
    const int grown = std::clamp(level, 1, kMaxLevel) - 1;
    const float growth = std::pow(1.03f, static_cast<float>(grown));
    maxhp = Mathf::ToIntSaturated(growth * (hp + 20.0f) * 10.0f);
    maxmp = Mathf::ToIntSaturated(growth * (mp + 20.0f) * 10.0f);
    // Recomputed from the points every time, so spending points or reloading
    // the scene cannot make it drift.
    MPRegenerate = kBaseMPRegenerate + (std::min(mp * 0.1f, 2.0f) + 5.0f);
    speed = Mathf::ToIntSaturated(agility * 0.2f + 1.0f);
    panelUpdateSliders(*this);
}

void Player::AddExperience(int e) {
    // A fallen character gains nothing: a kill landing after its death (a burning monster, the
    // debug key) must not level it up and refill its health under the game-over screen.
    if (!ui || Dead) return;
    Prefs& store = Prefs::global();
    experience = heldExperience(std::int64_t{experience} + e);
    if (level < kMaxLevel && experience > levelThreshold()) {
        levelup();
        experience = heldExperience(std::int64_t{experience} - levelThreshold());
        store.SetInt("EXP", experience);
        const auto award = [&store](const char* key, int gained) {
            store.SetInt(key,
                         std::min(store.GetIntInRange(key, 0, 0, kMaxPoints) + gained, kMaxPoints));
        };
        award("stats", 2);
        award("skill", 3);
        level += 1;
        store.SetInt("level", level);
        panelLevelGained(*this);
        if (GameObject* effect = Resources::LoadTemplate("levelup")) {
            world().Instantiate(*effect, transform().position(), Quat::identity());
        } else {
            log::warning(
                "Player: the resource template \"levelup\" is missing; the level gain shows no "
                "effect");
        }
        Analytics::CustomEvent("levelup", {{"level", level}});
        playFlat("levelup");
        NavigationManager::SetActive("blnk", true);
        HP = static_cast<float>(maxhp);
        MP = static_cast<float>(maxmp);
    } else {
        store.SetInt("EXP", experience);
    }
    store.Save();
}

void Player::Hit(float val, GameObject* attacker) {
    Hitable::Hit(val, attacker);
    if (!attacker) return;
    Hitable* enemy = attacker->GetComponent<Hitable>();
    for (const Ref<Component>& m : mates) {
        if (auto* link = dynamic_cast<MateLink*>(m.get())) link->SetEnemy(enemy);
    }
}

int Player::levelThreshold() const {
    return static_cast<int>(std::clamp(std::int64_t{kExperiencePerLevel} * level,
                                       std::int64_t{std::numeric_limits<int>::min()},
                                       std::int64_t{std::numeric_limits<int>::max()}));
}

int Player::kills = 0;

void Player::OnDead(GameObject* attacker) {
    if (attacker) {
        if (Player* killer = attacker->GetComponent<Player>()) {
            if (killer->ui) ++kills;
            const float e = static_cast<float>(experience);
            killer->AddExperience(Mathf::ToIntSaturated(Random::global().Range(e, 1.5f * e)));
        }
    }
    if (Animator* anim = gameObject().GetComponentInChildren<Animator>()) anim->SetTrigger("Die");
    if (ui) {
        NavigationManager::SetActive("gover", true);
        playFlat("dead");
    }
}

void Player::Move() {
    const float dt = Time::deltaTime();
    transform().Translate(Vec3(0, 0, v * kWalkSpeed * dt));
    transform().Rotate(Vec3(0, h * kTurnSpeed * dt, 0));
}

void Player::Update() {
    if (MP < static_cast<float>(maxmp)) MP += MPRegenerate * Time::deltaTime();
    Move();
}

void Player::OnApplicationQuit() {
    // Every character runs this; one write is enough when nothing changed.
    if (ui || Prefs::global().dirty()) Prefs::global().Save();
}

void Player::AttracktEnemy() {
    // A cube, not a sphere: 30 units along each axis from the character.
    constexpr float kAttractHalfExtent = 30;
    // Kept between calls: this runs every second for as long as the game runs.
    static std::vector<Collider*> found;
    const Vec3 half(kAttractHalfExtent, kAttractHalfExtent, kAttractHalfExtent);
    Physics::OverlapBox(transform().position(), half, Quat::identity(), attracktlayer, found);
    for (Collider* c : found) {
        auto* controller = c->gameObject().GetComponent<PlayerController>();
        if (controller) controller->SetTarget(this);
    }
    offerMate();
}

void Player::offerMate() {
    // Offers stop at two mates; one mate still gets them.
    constexpr std::size_t kMostMates = 2;
    constexpr float kOfferHalfExtent = 10;
    if (mates.size() >= kMostMates) return;
    static std::vector<Collider*> found;
    const Vec3 half(kOfferHalfExtent, kOfferHalfExtent, kOfferHalfExtent);
    Physics::OverlapBox(transform().position(), half, Quat::identity(),
                        LayerMask::GetMask({"Mate"}), found);
    GameObject* button = btnmate_.get();
    if (found.empty()) {
        if (button) button->SetActive(false);
        tomate = nullptr;
        return;
    }
    // An offer stands until no candidate at all is near, or the button is pressed.
    if (tomate) return;
    for (Collider* c : found) {
        auto* controller = c->gameObject().GetComponent<PlayerController>();
        auto* candidate = dynamic_cast<MateLink*>(controller);
        if (!candidate || candidate->hasMated()) continue;
        tomate = controller;
        if (!button) return;
        button->SetActive(true);
        Transform& t = button->transform();
        ui::Text* label = t.childCount() > 1 ? t.GetChild(1)->gameObject().GetComponent<ui::Text>()
                                             : nullptr;
        if (label) {
            const Player* own = candidate->ownCharacter();
            label->text = std::string(XLocalization::Label("Requires Level ")) +
                          std::to_string(own ? own->level : 0);
        }
        return;
    }
}

void Player::mate(const std::vector<GValue>& args) {
    (void)args;
    if (GameObject* button = btnmate_.get()) button->SetActive(false);
    if (auto* candidate = dynamic_cast<MateLink*>(tomate.get())) candidate->makemate();
    tomate = nullptr;
}

int* Player::stat(std::string_view key) {
    for (auto& [k, value] : stats) {
        if (k == key) return &value;
    }
    return nullptr;
}

}  // namespace ew
