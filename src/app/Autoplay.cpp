#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "combat/Hitable.h"
#include "combat/Player.h"
#include "creatures/BasicPlayerController.h"
#include "dragon/DragonCont.h"
#include "input/CrossInput.h"
#include "input/TouchPad.h"
#include "platform/core/GameObject.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/World.h"
#include "platform/math/Mathf.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/services/Prefs.h"
#include "platform/ui/Button.h"
#include "skills/PlayerSkills.h"
#include "ui/NavigationManager.h"
#include "ui/NavigationObject.h"
#include "ui/SkillPanel.h"
#include "ui/StatButton.h"
#include "ui/GGUI_Button.h"

namespace ew {

namespace {

// Fingers the bot uses: one for each stick it holds, one that taps.
constexpr int kFirstStickFinger = 4;
constexpr int kTapFinger = 9;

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
        releaseSticks();
        mode_ = Mode::Fight;
        nextThink_ = world_.clock().unscaledTime + 1.0;
        sceneStart_ = world_.clock().unscaledTime;
        nextSceneTrip_ = world_.clock().unscaledTime + kSceneTripSeconds;
        stuckSince_ = world_.clock().unscaledTime;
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

    // An advert over the game: close it as soon as it lets us.
    if (GameObject* close = world_.Find("btnAdvertClose")) {
        steer(0, 0);
        auto* button = close->GetComponent<ui::Button>();
        if (mayTap && button && button->interactable) press(close);
        return;
    }
    if (me.Dead) {
        steer(0, 0);
        if (mayTap && tapNamed("btnRetry")) ++stats_.retries;
        return;
    }
    if (mayTap) {
        // What a player does between fights: accept a mate, spend points, take to the air.
        // A mate on offer: take it (the button says so when the level is not yet enough; then
        // the bot, like a player, tries again later rather than tapping on and on).
        if (me.mates.size() > matesBefore_ && now - lastMateTap_ < 5)
            ++stats_.matesAccepted;  // soon after its tap: won, not rejoined after a load
        matesBefore_ = me.mates.size();
        if (now >= lastMateTap_ + 30 && tap("mate")) {
            lastMateTap_ = now;
            return;
        }
        if (spendPoints()) return;
        // From level 10 the fight goes up into the air; a try that the dragon refuses (a bad
        // spot, a fight in progress) is tried again a little later.
        const DragonCont* dragon = me.gameObject().GetComponent<DragonCont>();
        const bool flying = dragon && dragon->flying;
        if (flying && !wasFlying_) ++stats_.takeOffs;
        wasFlying_ = flying;
        if (dragon && !flying && me.level >= 10 && now >= nextFlyTry_) {
            nextFlyTry_ = now + 20;
            if (tap("Fly")) return;
        }
        // Now and then back to the menu for another map, through the pause screen.
        if (showing("Paused")) {
            if (now >= nextSceneTrip_ && tapNamed("Menu Button")) {
                nextSceneTrip_ = now + kSceneTripSeconds;
                ++stats_.scenesLoaded;
            } else {
                tapNamed("Resume Button");
            }
            return;
        }
        if (now >= nextSceneTrip_ && tapNamed("Pause Button")) return;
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
    const DragonCont* dragon = me.gameObject().GetComponent<DragonCont>();
    if (dragon && dragon->flying) {
        // In the air: turn towards the monster, keep a little above it and breathe fire.
        float climb = std::clamp((toEnemy.y + 6.0f) / 8.0f, -1.0f, 1.0f);
        // Never past a steep climb or dive, and nothing while rolled over: a player flies level
        // and lets the dragon right itself rather than looping.
        const Vec3 nose = me.transform().forward();
        if ((climb < 0 && nose.y < -0.4f) || (climb > 0 && nose.y > 0.4f)) climb = 0;
        if (me.transform().up().y < 0.2f) climb = 0;
        steer(std::clamp(angle / 30.0f, -1.0f, 1.0f), 1.0f, climb);
        if (mayTap && std::abs(angle) < 25 && distance < 16) {
            auto* skills = me.gameObject().GetComponentInChildren<PlayerSkills>();
            const Skill* fire = skills ? skills->find("Fire") : nullptr;
            if (fire && me.MP >= static_cast<float>(fire->cost()) && tap("Skill_Fire")) ++stats_.casts;
        }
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
    // The menu: close the advert once it lets us, then Play and a map, the two maps in turn.
    if (GameObject* close = world_.Find("btnAdvertClose")) {
        auto* button = close->GetComponent<ui::Button>();
        if (button && button->interactable) press(close);
        return;
    }
    const char* map = (mapTurn_ % 2 == 0) ? "btnValley" : "btnHighlands";
    if (tapNamed(map)) {
        ++mapTurn_;
        nextThink_ = world_.clock().unscaledTime + 3;  // the load takes a moment
        return;
    }
    tapNamed("btnPlay");
}

void Autoplay::steer(float h, float v, float pitch) {
    static std::vector<TouchPad*> all;
    all.clear();
    world_.FindObjectsOfType<TouchPad>(all);
    pads_.clear();
    for (TouchPad* pad : all) {
        if (pad->isActiveAndEnabled()) pads_.push_back(pad);
    }
    // Lift the fingers from pads that went away (a screen switched) or need no push now.
    const auto wanted = [&](const TouchPad& pad) {
        const auto value = [&](Axis a) {
            return a == Axis::Horizontal ? h : a == Axis::Vertical ? v : a == Axis::Pitch ? pitch
                                                                                      : 0.0f;
        };
        return Vec2(pad.upward ? 0.0f : value(pad.hor), pad.sideway ? 0.0f : value(pad.ver));
    };
    const double now = world_.clock().unscaledTime;
    for (auto it = sticks_.begin(); it != sticks_.end();) {
        const bool showing = std::find(pads_.begin(), pads_.end(), it->pad) != pads_.end();
        // A press the pad did not take (it landed before the screen was laid out, say) moves
        // nothing: lift the finger and put it down again, as a player would.
        const Vec2 push = showing ? wanted(*it->pad) : Vec2();
        const bool ignored =
            showing && now - it->since > 0.5 && push.magnitude() > 0.3f &&
            std::abs(CrossInput::GetAxis(it->pad->hor)) + std::abs(CrossInput::GetAxis(it->pad->ver)) <
                0.05f;
        if (!showing || push.magnitude() < 0.05f || ignored) {
            PointerInput::push({PointerSample::Kind::Up, it->finger, it->at});
            it = sticks_.erase(it);
        } else {
            ++it;
        }
    }
    if (now - sceneStart_ < 0.5) return;  // the new screen settles first
    if (pads_.empty()) {
        // A scene without a joystick on screen: the axes a joystick would write.
        CrossInput::SetAxis(Axis::Horizontal, h);
        CrossInput::SetAxis(Axis::Vertical, v);
        CrossInput::SetAxis(Axis::Pitch, pitch);
        wroteAxes_ = h != 0 || v != 0 || pitch != 0;
        return;
    }
    if (wroteAxes_) {
        CrossInput::SetAxis(Axis::Horizontal, 0);
        CrossInput::SetAxis(Axis::Vertical, 0);
        CrossInput::SetAxis(Axis::Pitch, 0);
        wroteAxes_ = false;
    }
    for (TouchPad* pad : pads_) {
        const Vec2 push = wanted(*pad);
        auto held = std::find_if(sticks_.begin(), sticks_.end(),
                                 [pad](const Stick& s) { return s.pad == pad; });
        if (held == sticks_.end()) {
            if (push.magnitude() < 0.05f) continue;
            auto* rect = pad->gameObject().GetComponent<ui::RectTransform>();
            if (!rect) continue;
            int finger = kFirstStickFinger;
            while (std::any_of(sticks_.begin(), sticks_.end(),
                               [finger](const Stick& s) { return s.finger == finger; }))
                ++finger;
            Stick s{pad, finger, rect->screenRect().center(), rect->screenRect().center(), now};
            PointerInput::push({PointerSample::Kind::Down, s.finger, s.origin});
            sticks_.push_back(s);
            continue;  // the drag starts next frame, as a thumb's does
        }
        // Window pixels run downwards; the canvas scales its units to pixels.
        auto* canvas = pad->gameObject().GetComponentInParent<ui::Canvas>();
        const float scale = canvas ? canvas->scaleFactor() : 1.0f;
        const Vec2 to = held->origin + Vec2(push.x, -push.y) * (pad->max * scale);
        if ((to - held->at).magnitude() > 0.5f) {
            held->at = to;
            PointerInput::push({PointerSample::Kind::Move, held->finger, to});
        }
    }
}

void Autoplay::releaseSticks() {
    for (const Stick& s : sticks_) PointerInput::push({PointerSample::Kind::Up, s.finger, s.at});
    sticks_.clear();
    if (wroteAxes_) {
        CrossInput::SetAxis(Axis::Horizontal, 0);
        CrossInput::SetAxis(Axis::Vertical, 0);
        CrossInput::SetAxis(Axis::Pitch, 0);
        wroteAxes_ = false;
    }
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
    buttons.clear();
    world_.FindObjectsOfType<GGUI_Button>(buttons);
    for (GGUI_Button* b : buttons) {
        if (b->key == key && b->isActiveAndEnabled()) return press(&b->gameObject());
    }
    return false;
}

bool Autoplay::tapNamed(std::string_view name) { return press(world_.Find(name)); }

Hitable* Autoplay::nearestEnemy(const Player& me, float& distance) {
    static const int enemyLayer = LayerMask::NameToLayer("Enemy");
    found_.clear();
    world_.FindObjectsOfType<Hitable>(found_);
    const Vec3 at = me.transform().position();
    Hitable* best = nullptr;
    float bestSq = std::numeric_limits<float>::max();
    const double now = world_.clock().unscaledTime;
    for (Hitable* h : found_) {
        if (h->Dead || h->gameObject().layer() != enemyLayer) continue;
        // One it has been striking for a while without hurting (out of reach across water,
        // behind a rock) is left alone for a minute, as a player gives up on it.
        if (std::any_of(ignored_.begin(), ignored_.end(), [h, now](const Ignored& i) {
                return i.until > now && i.target.get() == h;
            }))
            continue;
        const float d = (h->transform().position() - at).sqrMagnitude();
        if (d < bestSq) {
            bestSq = d;
            best = h;
        }
    }
    distance = best ? std::sqrt(bestSq) : 0;
    // Beyond this the monster is not a fight the player is in.
    if (!best || distance > 120) return nullptr;
    // Progress on the target: its health must fall now and then while the bot is at it.
    if (best != target_.get() || best->HP < targetHP_ || distance > 15) {
        target_ = best;
        targetHP_ = best->HP;
        targetSince_ = now;
    } else if (now - targetSince_ > 15) {
        ignored_[nextIgnored_++ % ignored_.size()] = {target_, now + 60};
        target_ = nullptr;
    }
    return best;
}

bool Autoplay::showing(std::string_view screen) {
    NavigationObject* nav = NavigationManager::Get(screen);
    return nav && nav->gameObject().activeInHierarchy();
}

bool Autoplay::spendPoints() {
    Prefs& store = Prefs::global();
    const int statPoints = store.GetInt("stats", 0);
    const int skillPoints = store.GetInt("skill", 0);
    const double now = world_.clock().unscaledTime;
    if (showing("stats")) {
        static std::vector<StatButton*> plus;
        plus.clear();
        world_.FindObjectsOfType<StatButton>(plus);
        // Health first, then agility, mana and defence in turn: a fighter's build.
        static constexpr std::string_view order[] = {"hp", "agility", "hp", "mp", "defance"};
        if (statPoints > 0) {
            const std::string_view want = order[static_cast<std::size_t>(stats_.pointsSpent) %
                                                std::size(order)];
            for (StatButton* b : plus) {
                if (b->key == want && b->isActiveAndEnabled() && press(&b->gameObject())) {
                    ++stats_.pointsSpent;
                    return true;
                }
            }
        }
        return tapNamed("Done Button");
    }
    if (showing("skills")) {
        if (skillPoints > 0) {
            static std::vector<SkillPanel*> panels;
            panels.clear();
            world_.FindObjectsOfType<SkillPanel>(panels);
            // The first skill that can rise, in the table's order: the cheap ones are used most.
            static std::vector<ui::Button*> buttons;
            for (SkillPanel* panel : panels) {
                buttons.clear();
                panel->gameObject().GetComponentsInChildren<ui::Button>(buttons);
                for (ui::Button* b : buttons) {
                    if (b->interactable && b->isActiveAndEnabled() &&
                        b->gameObject().name != "Done Button" && press(&b->gameObject())) {
                        ++stats_.pointsSpent;
                        return true;
                    }
                }
            }
        }
        nextSkillLook_ = now + 30;
        return tapNamed("Done Button");
    }
    if (statPoints > 0) return tapNamed("Stats Button");
    if (skillPoints > 0 && now >= nextSkillLook_) return tapNamed("Skills Button");
    return false;
}

}  // namespace ew

