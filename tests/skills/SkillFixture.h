#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../flow/TempStore.h"
#include "combat/Hitable.h"
#include "combat/Player.h"
#include "platform/anim/AnimationLibrary.h"
#include "platform/core/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/physics/BoxCollider.h"
#include "skills/PlayerSkills.h"
#include "ui/GameGUI.h"

namespace ew::test {

/// Every hit a combatant takes: when, how hard and from whom.
class HitLog : public Hitable {
    EW_COMPONENT(HitLog, Hitable)
  public:
    struct Entry {
        double time;
        float val;
        GameObject* attacker;
    };
    std::vector<Entry> hits;
    void Hit(float val, GameObject* attacker) override;
};

/// Fixed steps of 1/32 s, one per frame, so that game times are exact.
constexpr float kSkillStep = 1.0f / 32;

/// A headless, seeded world with the game's layers, a fresh preference store,
/// the fixture animator "caster" (Idle, and the skill states Bite, Claw, Fire
/// and Grab tagged "skill" with testbehav, each half a second with its hit
/// event at 0.25 s) and the templates of tests/fixtures/skills: Caster (a
/// character at whose feet nothing stands, with the table Bite, Claw, Fire,
/// Grab), TestFire, TestGrab, TestBolt and Target. Errors fail the test.
class SkillTest : public ::testing::Test {
  protected:
    static std::filesystem::path fixtures() {
        return std::filesystem::path(EW_TEST_FIXTURES) / "skills";
    }

    void SetUp() override {
        saved_ = ProjectSettings::current();
        auto& layers = ProjectSettings::current().layers;
        layers.fill("");
        layers[0] = "Default";
        layers[2] = "Ignore Raycast";
        layers[9] = "Player";
        layers[11] = "Enemy";
        layers[12] = "Mate";
        ProjectSettings::current().physics = nlohmann::json::object();
        log::setSink([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error) errors.emplace_back(text);
            if (level == LogLevel::Warning) warnings.emplace_back(text);
        });
        Random::InitState(11);
        GameGUI::Clear();
        store_ = std::make_unique<TempStore>();
        world_ = std::make_unique<World>();
        world_->clock().fixedDeltaTime = kSkillStep;
        AnimationLibrary::loadContent(fixtures());
        Content(fixtures()).loadTemplates(*world_);
    }
    void TearDown() override {
        EXPECT_TRUE(errors.empty()) << errors.front();
        world_.reset();
        store_.reset();
        GameGUI::Clear();
        log::setSink(nullptr);
        ProjectSettings::current() = saved_;
    }

    World& world() { return *world_; }
    void steps(int n) {
        for (int i = 0; i < n; ++i) world_->Tick(kSkillStep);
    }
    void seconds(float s) { steps(static_cast<int>(s / kSkillStep + 0.5f)); }
    double now() const { return world_->clock().time; }

    GameObject* spawn(const std::string& templ, const Vec3& position,
                      const Quat& rotation = Quat::identity()) {
        GameObject* t = world_->findTemplate(templ);
        EXPECT_NE(t, nullptr) << templ;
        return world_->Instantiate(*t, position, rotation);
    }
    /// The fixture character at (0, 1, 0), facing +Z.
    PlayerSkills* caster() { return spawn("Caster", {0, 1, 0})->GetComponent<PlayerSkills>(); }

    /// A combatant on `layer` with a 1-unit box collider at `position`.
    HitLog* target(const Vec3& position, const std::string& layer = "Enemy", float hp = 1000) {
        GameObject* o = world_->CreateGameObject("Target");
        o->setLayer(LayerMask::NameToLayer(layer));
        o->transform().setPosition(position);
        o->AddComponent<BoxCollider>();
        auto* h = o->AddComponent<HitLog>();
        h->HP = hp;
        return h;
    }

    std::vector<std::string> errors;
    std::vector<std::string> warnings;

  private:
    ProjectSettings saved_;
    std::unique_ptr<TempStore> store_;
    std::unique_ptr<World> world_;
};

}  // namespace ew::test
