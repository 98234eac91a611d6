#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "combat/Player.h"
#include "creatures/BasicPlayerController.h"
#include "platform/anim/AnimationLibrary.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/core/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"

namespace ew::test {

/// Fixed steps of 1/32 s, one per frame: every game time is exact in binary, so
/// strikes "exactly 2 seconds apart" really are.
constexpr float kCreatureStep = 1.0f / 32;

/// A headless, seeded world with the game's layers, the fixture templates of
/// tests/fixtures/creatures (TestMonster, TestWalker, HitText), their animator
/// controller and sound, and a flat floor whose top is at y = 0. Errors logged
/// during a test fail it.
class CreatureTest : public ::testing::Test {
  protected:
    static std::filesystem::path fixtures() {
        return std::filesystem::path(EW_TEST_FIXTURES) / "creatures";
    }

    void SetUp() override {
        saved_ = ProjectSettings::current();
        auto& layers = ProjectSettings::current().layers;
        layers.fill("");
        layers[0] = "Default";
        layers[2] = "Ignore Raycast";
        layers[4] = "Water";
        layers[9] = "Player";
        layers[11] = "Enemy";
        layers[12] = "Mate";
        ProjectSettings::current().physics = nlohmann::json::object();
        log::setSink([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error) errors.emplace_back(text);
        });
        Random::InitState(7);
        BasicPlayerController::pl = nullptr;
        world_ = std::make_unique<World>();
        world_->clock().fixedDeltaTime = kCreatureStep;
        AnimationLibrary::loadContent(fixtures());
        SoundLibrary::loadContent(fixtures());
        Content(fixtures()).loadTemplates(*world_);
    }
    void TearDown() override {
        EXPECT_TRUE(errors.empty()) << errors.front();
        world_.reset();
        BasicPlayerController::pl = nullptr;
        log::setSink(nullptr);
        ProjectSettings::current() = saved_;
    }

    World& world() { return *world_; }

    /// Frames of one fixed step each.
    void steps(int n) {
        for (int i = 0; i < n; ++i) world_->Tick(kCreatureStep);
    }
    void seconds(float s) { steps(static_cast<int>(s / kCreatureStep + 0.5f)); }
    float now() const { return static_cast<float>(world_->clock().time); }

    /// A static frictionless floor, 2000 units square, top at y = 0.
    void floor() {
        GameObject* f = world_->CreateGameObject("Floor");
        f->transform().setPosition({0, -1, 0});
        auto* box = f->AddComponent<BoxCollider>();
        box->size = {2000, 2, 2000};
        box->friction = 0;  // velocities read back as the controllers set them
    }
    /// A copy of a fixture template at `position`, facing +Z.
    GameObject* spawn(const std::string& templ, const Vec3& position) {
        GameObject* t = world_->findTemplate(templ);
        EXPECT_NE(t, nullptr) << templ;
        return world_->Instantiate(*t, position, Quat::identity());
    }
    /// A bare character for monsters to go after: a Player with no controller.
    Player* quarry(const Vec3& position, float hp = 1e6f) {
        GameObject* o = world_->CreateGameObject("Quarry");
        o->transform().setPosition(position);
        auto* p = o->AddComponent<Player>();
        p->HP = hp;
        return p;
    }
    /// One-off sound objects alive now.
    int soundsPlaying() const {
        int n = 0;
        for (const auto& o : world_->objects()) n += o->name == "One Shoot" && !o->destroying();
        return n;
    }

    std::vector<std::string> errors;

  private:
    ProjectSettings saved_;
    std::unique_ptr<World> world_;
};

}  // namespace ew::test
