#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../flow/TempStore.h"
#include "combat/MateLink.h"
#include "creatures/BasicPlayerController.h"
#include "creatures/PlayerController.h"
#include "dragon/DragonCont.h"
#include "platform/anim/AnimationLibrary.h"
#include "platform/anim/Animator.h"
#include "platform/anim/SkinnedMeshRenderer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/Prefs.h"
#include "ui/GameGUI.h"
#include "ui/NavigationManager.h"
#include "ui/NavigationObject.h"

namespace ew::test {

/// A mate's controller as the dragon's take-off sees it: something that steers a character
/// (`player`) and can be told whom to fight.
class TestMateLink : public PlayerController, public MateLink {
    EW_COMPONENT(TestMateLink, PlayerController)
  public:
    void SetEnemy(Hitable*) override {}
    bool hasMated() const override { return true; }
    Player* ownCharacter() const override { return player.get(); }
    void makemate() override {}
};

/// Fixed steps of 1/32 s, one per frame: game times are exact in binary.
constexpr float kDragonStep = 1.0f / 32;

/// A headless, seeded world with the game's layers (4 Water, 8 Target, 9 Player), a fresh
/// store, the fixture animator "testdragon" (every parameter the dragon writes) and the
/// screens "flylvl", "Fly" and "Ground". Dragons are built in code: a capsule body without
/// gravity, the hips, and a hidden skinned body whose bones are Root, Neck1 … Neck5, Head.
/// Errors logged during a test fail it.
class DragonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = ProjectSettings::current();
        auto& layers = ProjectSettings::current().layers;
        layers.fill("");
        layers[0] = "Default";
        layers[2] = "Ignore Raycast";
        layers[4] = "Water";
        layers[8] = "Target";
        layers[9] = "Player";
        layers[11] = "Enemy";
        layers[12] = "Mate";
        ProjectSettings::current().physics = nlohmann::json::object();
        log::setSink([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error) errors.emplace_back(text);
        });
        Random::InitState(5);
        GameGUI::Clear();
        BasicPlayerController::pl = nullptr;
        DragonCont::tmp = nullptr;
        store_ = std::make_unique<TempStore>();
        world_ = std::make_unique<World>();
        world_->clock().fixedDeltaTime = kDragonStep;
        AnimationLibrary::loadContent(std::filesystem::path(EW_TEST_FIXTURES) / "dragon");
        for (const char* key : {"flylvl", "Fly", "Ground"}) {
            GameObject* o = world_->CreateGameObject(key);
            auto* s = o->AddComponent<NavigationObject>();
            s->key = key;
            screens_.push_back(o);
        }
        world_->CreateGameObject("UI")->AddComponent<NavigationManager>();
        for (GameObject* o : screens_) o->SetActive(false);
        screen("Ground")->SetActive(true);
    }
    void TearDown() override {
        EXPECT_TRUE(errors.empty()) << errors.front();
        world_.reset();
        store_.reset();
        GameGUI::Clear();
        BasicPlayerController::pl = nullptr;
        DragonCont::tmp = nullptr;
        log::setSink(nullptr);
        ProjectSettings::current() = saved_;
    }

    World& world() { return *world_; }
    void steps(int n) {
        for (int i = 0; i < n; ++i) world_->Tick(kDragonStep);
    }
    void seconds(float s) { steps(static_cast<int>(s / kDragonStep + 0.5f)); }
    double now() const { return world_->clock().time; }
    GameObject* screen(const std::string& key) {
        for (GameObject* o : screens_) {
            if (o->name == key) return o;
        }
        return nullptr;
    }
    bool shown(const std::string& key) { return screen(key)->activeSelf(); }

    /// A static box whose top is at `top`, 2000 units square, on `layer`.
    GameObject* floor(float top, int layer = 0) {
        GameObject* f = world_->CreateGameObject("Floor");
        f->setLayer(layer);
        f->transform().setPosition({0, top - 1, 0});
        auto* box = f->AddComponent<BoxCollider>();
        box->size = {2000, 2, 2000};
        box->friction = 0;
        return f;
    }

    /// A dragon at `position` with `rotation`. `human`: it gets the walking controller,
    /// which makes it the human player's (its level then comes from the store).
    DragonCont* dragon(const Vec3& position, int level = 1, bool human = false,
                       const Quat& rotation = Quat::identity(), bool gravity = false) {
        GameObject* o = world_->CreateGameObject("Dragon");
        o->setLayer(9);
        o->transform().SetPositionAndRotation(position, rotation);
        auto* body = o->AddComponent<Rigidbody>();
        body->useGravity = gravity;
        body->mass = 20;
        body->angularDrag = 0;
        auto* capsule = o->AddComponent<CapsuleCollider>();
        capsule->center = {0, 0.75f, 0};
        capsule->radius = 0.7f;
        capsule->height = 2.8f;
        capsule->direction = CapsuleCollider::Direction::Z;
        capsule->friction = 0;  // velocities read back as the dragon sets them
        auto* anim = o->AddComponent<Animator>();
        anim->controller = AnimationLibrary::findController("testdragon");
        GameObject* hips = world_->CreateGameObject("Hips", &o->transform());
        hips->transform().setLocalPosition({0, 1, 0});

        GameObject* big = world_->CreateGameObject("Big Body", &o->transform());
        std::vector<Transform*> bones;
        Transform* parent = &big->transform();
        for (const char* name : {"Root", "Neck1", "Neck2", "Neck3", "Neck4", "Neck5", "Head"}) {
            GameObject* b = world_->CreateGameObject(name, parent);
            b->transform().setLocalPosition({0, 0.2f, 0.4f});
            bones.push_back(&b->transform());
            parent = &b->transform();
        }
        auto* skin = big->AddComponent<SkinnedMeshRenderer>();
        skin->setBones(bones);
        big->SetActive(false);

        auto* d = o->AddComponent<DragonCont>();
        d->level = level;
        d->hips = hips;
        d->rend = skin;
        d->rota = AnimationCurve::Linear(-1, 1, 1, 1);
        d->neckanim = AnimationCurve({{0, -1}, {0.5f, 1}, {1, -1}});
        d->neckanim.postWrapMode = WrapMode::Loop;
        if (human) o->AddComponent<BasicPlayerController>();
        return d;
    }

    /// A dragon mate following `leader` at `level`.
    DragonCont* mate(DragonCont& leader, int level, const Vec3& position) {
        DragonCont* d = dragon(position, level);
        auto* link = d->gameObject().AddComponent<TestMateLink>();
        leader.mates.emplace_back(link);
        return d;
    }

    /// A 2-unit box on layer 8 (Target) at `position`.
    GameObject* lockable(const Vec3& position) {
        GameObject* o = world_->CreateGameObject("Lockable");
        o->setLayer(8);
        o->transform().setPosition(position);
        o->AddComponent<BoxCollider>()->size = {2, 2, 2};
        return o;
    }

    static Animator& anim(DragonCont& d) { return *d.gameObject().GetComponentInChildren<Animator>(); }
    static Rigidbody& body(DragonCont& d) { return *d.gameObject().GetComponent<Rigidbody>(); }

    std::vector<std::string> errors;

  private:
    ProjectSettings saved_;
    std::unique_ptr<TempStore> store_;
    std::unique_ptr<World> world_;
    std::vector<GameObject*> screens_;
};

}  // namespace ew::test
