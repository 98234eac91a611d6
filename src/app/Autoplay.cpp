#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "combat/Hitable.h"
#include "combat/Player.h"
#include "creatures/BasicPlayerController.h"
#include "input/CrossInput.h"
#include "platform/core/GameObject.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/World.h"
#include "platform/math/Mathf.h"
#include "platform/ui/RectTransform.h"
#include "skills/PlayerSkills.h"
#include "ui/GGUI_Button.h"

namespace ew {

namespace {

// Fingers the bot uses: one holds the joystick, the other taps.
constexpr int kStickFinger = 6;
constexpr int kTapFinger = 7;

constexpr float kThinkPeriod = 0.25f;  // seconds between taps, as a quick player taps
constexpr float kFleeBelow = 0.3f;     // of full health: break off and recover
constexpr float kFightAbove = 0.8f;    // of full health: go back to fighting
constexpr float kStrikeReach = 5.5f;   // close enough for a bite or a claw
constexpr float kBreathReach = 9.0f;   // close enough for fire
constexpr float kSceneTripSeconds = 240;

// The signed angle in degrees from `forward` to `to`, about the vertical; positive is to the right.
float headingTo(Vec3 forward, Vec3 to) {
    forward.y = 0;
    to.y = 0;
    if (forward.sqrMagnitude() < 1e-8f || to.sqrMagnitude() < 1e-8f) return 0;
    const float cross = forward.z * to.x - forward.x * to.z;
    const float dot = forward.x * to.x + forward.z * to.z;
    return std::atan2(cross, dot) * Mathf::Rad2Deg;
}

}  // namespace

Autoplay::Autoplay(World& world, std::uint32_t seed) : world_(world), random_(seed ^ 0xB07B07u) {}

void Autoplay::feedInput() {
    for (const PointerSample& up : pendingUps_) PointerInput::push(up);
    pendingUps_.clear();

    if (world_.sceneIndex() != lastScene_) {
        // A new scene: whatever the fingers were on is gone.
        lastScene_ = world_.sceneIndex();
        releaseJoystick();
        mode_ = Mode::Fight;
        nextThink_ = world_.clock().unscaledTime + 1.0;
        nextSceneTrip_ = world_.clock().unscaledTime + kSceneTripSeconds;
        stuckSince_ = world_.clock().unscaledTime;
        lastLevel_ = 0;
    }
    Player* me = BasicPlayerController::pl.get();
    if (me && me->gameObject().activeInHierarchy()) {
        play(*me);
    } else {
        steer(0, 0);
        menu();
    }
}

void Autoplay::play(Player& me) {
    const double now = world_.clock().unscaledTime;
    const bool mayTap = now >= nextThink_;
    if (mayTap) nextThink_ = now + kThinkPeriod;

    if (me.Dead) {
        steer(0, 0);
        if (mayTap && (tapNamed("Retry") || tapNamed("btnRetry"))) ++stats_.retries;
        return;
    }
    if (mayTap) {
        // What a player does between fights: accept a mate, spend points, take to the air.
        if (tap("mate")) {
            ++stats_.matesAccepted;
            return;
        }
        if (spendPoints(me)) return;
        if (me.level >= 10 && lastLevel_ < 10 && tap("Fly")) ++stats_.takeOffs;
        lastLevel_ = me.level;
        if (now >= nextSceneTrip_) {
            nextSceneTrip_ = now + kSceneTripSeconds;
            if (tapNamed("btnPause") || tapNamed("Pause")) return;
        }
    }

    const float health = me.maxhp > 0 ? me.HP / static_cast<float>(me.maxhp) : 1.0f;
    if (mode_ == Mode::Fight && health < kFleeBelow) {
        mode_ = Mode::Flee;
        ++stats_.flees;
    } else if (mode_ == Mode::Flee && health > kFightAbove) {
        mode_ = Mode::Fight;
    }

    float distance = 0;
    Hitable* enemy = nearestEnemy(me, distance);
    const Vec3 at = me.transform().position();
    const Vec3 forward = me.transform().forward();

    // Caught on a tree or a rock: turn away for a moment.
    if ((at - stuckFrom_).sqrMagnitude() > 4.0f) {
        stuckFrom_ = at;
        stuckSince_ = now;
    } else if (now - stuckSince_ > 3.0 && now >= wanderUntil_ &&
               (!enemy || distance > kBreathReach)) {
        wanderUntil_ = now + 1.2;
        wanderTurn_ = random_.value() < 0.5f ? -1.0f : 1.0f;
        stuckSince_ = now;
    }
    if (now < wanderUntil_) {
        steer(wanderTurn_, 0.6f);
        return;
    }

    if (!enemy) {
        // Nothing in sight: roam in long arcs.
        steer(0.25f, 0.8f);
        return;
    }
    const Vec3 toEnemy = enemy->transform().position() - at;
    const float angle = headingTo(forward, toEnemy);
    if (mode_ == Mode::Flee) {
        // Away from the nearest monster, at full speed, until health is back.
        const float away = headingTo(forward, Vec3(-toEnemy.x, 0, -toEnemy.z));
        steer(std::clamp(away / 45.0f, -1.0f, 1.0f), distance < 40 ? 1.0f : 0.0f);
        return;
    }
    const float turn = std::clamp(angle / 30.0f, -1.0f, 1.0f);
    const bool facing = std::abs(angle) < 20;
    const float forwardSpeed = distance > kStrikeReach ? (std::abs(angle) < 60 ? 1.0f : 0.3f) : 0;
    steer(turn, forwardSpeed);
    if (!mayTap || !facing) return;

    // The strongest skill the mana pays for, at the range it works at.
    auto* skills = me.gameObject().GetComponentInChildren<PlayerSkills>();
    auto affordable = [&](std::string_view name) {
        const Skill* s = skills ? skills->find(name) : nullptr;
        return s && me.MP >= static_cast<float>(s->cost());
    };
    const char* pick = nullptr;
    if (distance < kBreathReach && affordable("Fire") && random_.value() < 0.5f) {
        pick = "Skill_Fire";
    } else if (distance < kStrikeReach && affordable("Claw")) {
        pick = "Skill_Claw";
    } else if (distance < kStrikeReach && affordable("Bite")) {
        pick = "Skill_Bite";
    }
    if (pick && tap(pick)) ++stats_.casts;
}

void Autoplay::menu() {
    if (world_.clock().unscaledTime < nextThink_) return;
    nextThink_ = world_.clock().unscaledTime + 0.5;
    // The pause screen back to the menu, the menu into a play scene: whichever is showing.
    for (const char* name : {"btnMenu", "Menu", "btnPlay", "Play", "Level1", "Level2"}) {
        if (tapNamed(name)) {
            if (std::string_view(name).rfind("Level", 0) == 0) ++stats_.scenesLoaded;
            return;
        }
    }
}

void Autoplay::steer(float h, float v) {
    CrossInput::SetAxis(Axis::Horizontal, h);
    CrossInput::SetAxis(Axis::Vertical, v);
}

void Autoplay::releaseJoystick() {
    steer(0, 0);
    joystick_ = nullptr;
}

bool Autoplay::press(GameObject* target) {
    auto* rect = target ? target->GetComponent<ui::RectTransform>() : nullptr;
    if (!rect || !target->activeInHierarchy()) return false;
    const Vec2 centre = rect->screenRect().center();
    PointerInput::push({PointerSample::Kind::Down, kTapFinger, centre});
    pendingUps_.push_back({PointerSample::Kind::Up, kTapFinger, centre});
    ++stats_.taps;
    return true;
}

bool Autoplay::tap(std::string_view key) {
    static std::vector<GGUI_Button*> buttons;
    world_.FindObjectsOfType<GGUI_Button>(buttons);
    for (GGUI_Button* b : buttons) {
        if (b->key == key && b->isActiveAndEnabled()) return press(&b->gameObject());
    }
    return false;
}

bool Autoplay::tapNamed(std::string_view name) { return press(world_.Find(name)); }

Hitable* Autoplay::nearestEnemy(const Player& me, float& distance) {
    static const int enemyLayer = LayerMask::NameToLayer("Enemy");
    world_.FindObjectsOfType<Hitable>(found_);
    const Vec3 at = me.transform().position();
    Hitable* best = nullptr;
    float bestSq = std::numeric_limits<float>::max();
    for (Hitable* h : found_) {
        if (h->Dead || h->gameObject().layer() != enemyLayer) continue;
        const float d = (h->transform().position() - at).sqrMagnitude();
        if (d < bestSq) {
            bestSq = d;
            best = h;
        }
    }
    distance = best ? std::sqrt(bestSq) : 0;
    // Beyond this the monster is not a fight the player is in.
    if (distance > 120) return nullptr;
    return best;
}

bool Autoplay::spendPoints(Player&) { return false; }

}  // namespace ew
