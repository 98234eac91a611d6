#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ContentLoader.h"
#include "combat/Player.h"
#include "creatures/BasicPlayerController.h"
#include "creatures/MobController.h"
#include "platform/core/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"

namespace ew {

/// Holds its rigid body still on the ground in every physics step, as the player's
/// dragon does while no key is held: pushed, it does not slide away.
class StandStill : public Component {
    EW_COMPONENT(StandStill, Component)
  public:
    void FixedUpdate() override {
        if (auto* body = GetComponent<Rigidbody>()) {
            body->setVelocity({0, body->velocity().y - 1, 0});
        }
    }
};
EW_REGISTER_COMPONENT(StandStill)

namespace test {
namespace {

/// The game's own monster templates on a flat field with ordinary ground friction,
/// going after a target that stands still: a pack must end up around it, not on it.
class MonsterCrowd : public ::testing::Test {
  protected:
    void SetUp() override {
        log::setSink([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error) errors.emplace_back(text);
        });
        BasicPlayerController::pl = nullptr;
    }
    void TearDown() override {
        EXPECT_TRUE(errors.empty()) << errors.front();
        world.reset();
        log::setSink(nullptr);
    }
    /// A fresh world with the game's content and a field whose friction is the terrain's.
    void freshField() {
        world.reset();
        world = std::make_unique<World>();
        loadGameContent(content, *world);
        world->clock().fixedDeltaTime = ProjectSettings::current().fixedTimestep;
        Random::InitState(3);
        GameObject* field = world->CreateGameObject("Field");
        field->transform().setPosition({0, -1, 0});
        field->AddComponent<BoxCollider>()->size = {400, 2, 400};
    }
    void seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 60); ++i) world->Tick(1.0f / 60);
    }
    /// A target shaped and weighted like the player's dragon (its capsule and mass,
    /// on layer Player), standing at the origin as the dragon stands.
    Player* target() {
        GameObject* o = world->CreateGameObject("Target");
        o->setLayer(LayerMask::NameToLayer("Player"));
        auto* body = o->AddComponent<Rigidbody>();
        body->mass = 20;
        body->constraints = RigidbodyConstraints::FreezeRotation;
        o->AddComponent<StandStill>();
        auto* capsule = o->AddComponent<CapsuleCollider>();
        capsule->center = {0, 0.75f, 0.1f};
        capsule->radius = 0.75f;
        capsule->height = 2.8f;
        capsule->direction = CapsuleCollider::Direction::Z;
        auto* p = o->AddComponent<Player>();
        p->HP = 1e6f;
        return p;
    }

    Content content{EW_SOURCE_CONTENT_DIR};
    std::unique_ptr<World> world;
    std::vector<std::string> errors;
};

struct Pack {
    const char* templ;
    int count;
    float spacing;  // between neighbours in the two rows they start in
    float apart;    // no two closer than this at the end (centre to centre, seen from above)
};

TEST_F(MonsterCrowd, APackChasingAStandingTargetSpreadsAroundItInsteadOfPilingUp) {
    const Pack packs[] = {
        {"Boar", 8, 2.4f, 1.2f},
        {"Wolf", 8, 2.0f, 1.0f},
        {"Troll", 6, 3.0f, 1.8f},
    };
    for (const Pack& pack : packs) {
        SCOPED_TRACE(pack.templ);
        freshField();
        Player* quarry = target();
        GameObject* templ = world->findTemplate(pack.templ);
        ASSERT_NE(templ, nullptr);

        // Two tight rows 16 units off, all coming from the same side: the ones behind run
        // into the ones in front.
        std::vector<MobController*> mobs;
        for (int i = 0; i < pack.count; ++i) {
            const float x = (static_cast<float>(i % (pack.count / 2)) -
                             0.5f * static_cast<float>(pack.count / 2 - 1)) *
                            pack.spacing;
            const float z = -16.0f - static_cast<float>(i / (pack.count / 2)) * pack.spacing;
            GameObject* m = world->Instantiate(*templ, Vec3(x, 0.05f, z), Quat::identity());
            mobs.push_back(m->GetComponent<MobController>());
            ASSERT_NE(mobs.back(), nullptr);
        }
        world->Tick(1.0f / 60);
        for (MobController* m : mobs) m->SetTarget(quarry);
        seconds(8);

        const Vec3 q = quarry->transform().position();
        EXPECT_NEAR(q.y, 0, 0.25f) << "the target stands on the ground, not on the pack";
        int inReach = 0;
        for (std::size_t i = 0; i < mobs.size(); ++i) {
            const Vec3 p = mobs[i]->transform().position();
            EXPECT_LT(p.y, 0.25f) << "monster " << i << " stands on the ground, not on another";
            EXPECT_GT(p.y, -0.25f) << "monster " << i;
            inReach += Vec3::Distance(p, quarry->transform().position()) < mobs[i]->range;
            for (std::size_t j = 0; j < i; ++j) {
                Vec3 d = p - mobs[j]->transform().position();
                d.y = 0;
                EXPECT_GT(d.magnitude(), pack.apart) << "monsters " << j << " and " << i;
            }
        }
        EXPECT_GE(inReach, pack.count - 2) << "most of the pack reaches striking range";
    }
}

}  // namespace
}  // namespace test
}  // namespace ew
