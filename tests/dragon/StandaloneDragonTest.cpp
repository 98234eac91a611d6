/*
 * Checks the Free Flight dragon by itself: taking off, landing, skills, steering, gliding,
 * crashing and dying. The fixture builds a world with the real content and stand-alone screens,
 * spawn() puts a dragon into it, and frames() or seconds() moves time on in steps of 1/32 s. Tests
 * drive the dragon through GameGUI commands, CrossInput or direct calls, then read its state, its
 * animator, the screens and the log. Table tests run SetUp and TearDown around each row, inside
 * the pair that the test framework calls, so both must cope with being repeated on one fixture
 * object.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ContentLoader.h"
#include "dragon/Dragon.h"
#include "dragon/DragonButton.h"
#include "input/CrossInput.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/math/Quat.h"
#include "platform/math/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/PointerEventData.h"
#include "ui/GameGUI.h"
#include "ui/NavigationManager.h"
#include "ui/NavigationObject.h"

namespace ew::test {
namespace {

// One fixed step per frame; every game time is exact in binary.
constexpr float kStep = 1.0f / 32;

/// The Free Flight dragon (the game's FFDragon template, its animator and
/// ragdoll) in a headless world with the six screens it switches and,
/// when asked, a flat floor whose top is at y = 0. Errors fail the test.
class StandaloneDragon : public ::testing::Test {
  protected:
    void SetUp() override {
        log::setSink([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error) errors.emplace_back(text);
            if (level == LogLevel::Info) infos.emplace_back(text);
        });
        // GameGUI and CrossInput are static, so commands and buttons left by an earlier world are
        // dropped before the new one registers its own.
        GameGUI::Clear();
        CrossInput::Clear();
        world_ = std::make_unique<World>();
        loadGameContent(content, *world_);
        world().clock().fixedDeltaTime = kStep;
        Random::InitState(5);
        for (const char* key : {"Grounded", "Flying", "ingame", "gameover", "GameOver", "Game"}) {
            GameObject* s = world().CreateGameObject(std::string("Screen ") + key);
            s->AddComponent<NavigationObject>()->key = key;
        }
        world().CreateGameObject("UI")->AddComponent<NavigationManager>();
        // screen() finds its object through NavigationManager::Get, so hiding comes after the
        // screens and the manager exist. What remains visible is the ground state: "Grounded",
        // "ingame" and "Game".
        screen("Flying").SetActive(false);
        screen("gameover").SetActive(false);
        screen("GameOver").SetActive(false);
    }
    // Cases of a table call SetUp and TearDown around each row, so both may run twice.
    void TearDown() override {
        for (const std::string& e : errors) ADD_FAILURE() << e;
        // Both lists are emptied because the next table row uses the same fixture; otherwise
        // logged() would count lines from an earlier row and old errors would be reported twice.
        errors.clear();
        infos.clear();
        CrossInput::SetAxis(Axis::Vertical, 0);
        CrossInput::SetAxis(Axis::Horizontal, 0);
        CrossInput::Clear();
        GameGUI::Clear();
        // In a table test the framework's final TearDown finds the pointer already null, and
        // reset() on null does nothing.
        world_.reset();
        log::setSink(nullptr);
    }
    World& world() { return *world_; }
    const World& world() const { return *world_; }

    GameObject& screen(const char* key) {
        NavigationObject* s = NavigationManager::Get(key);
        EXPECT_NE(s, nullptr) << key;
        return s->gameObject();
    }
    bool shown(const char* key) { return screen(key).activeSelf(); }

    void floor() {
        GameObject* f = world().CreateGameObject("Floor");
        f->transform().setPosition({0, -1, 0});
        f->AddComponent<BoxCollider>()->size = {4000, 2, 4000};
    }
    /// The dragon at `position`, facing +Z; `edit` changes its designer values
    /// before it is created.
    Dragon& spawn(const Vec3& position, const std::function<void(Dragon&)>& edit = {}) {
        GameObject* holder = world().CreateGameObject("holder");
        // Under an inactive holder the copy is not active in the hierarchy, so `edit` can change
        // speeds, curves and skills before the dragon starts. Moving it out to the top level below
        // makes it live, and the `true` keeps its world position.
        holder->SetActive(false);
        GameObject* templ = world().findTemplate("FFDragon");
        EXPECT_NE(templ, nullptr);
        GameObject* d = world().Instantiate(*templ, &holder->transform());
        d->transform().setPosition(position);
        Dragon* dragon = d->GetComponent<Dragon>();
        if (edit) edit(*dragon);
        d->transform().SetParent(nullptr, true);
        dragonObject = d;
        return *dragon;
    }
    Animator& animator() { return *dragonObject->GetComponent<Animator>(); }
    /// The first skill's mount point.
    Transform& mouth() { return dragonObject->GetComponent<Dragon>()->skills.front().pos->transform(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world().Tick(kStep);
    }
    // Rounds to the nearest whole step: 0.3 s is 9.6 steps, so 10 frames run and 0.3125 s pass.
    // Multiples of 1/32 such as 1.875 (60 frames) come out exact.
    void seconds(float s) { frames(static_cast<int>(s / kStep + 0.5f)); }
    float now() const { return static_cast<float>(world().clock().time); }
    // Counts the information lines that equal `line` as a whole; a line that merely contains it
    // does not count.
    int logged(std::string_view line) const {
        int n = 0;
        for (const std::string& i : infos) n += i == line;
        return n;
    }
    int count(std::string_view name) const {
        int n = 0;
        // Templates carry the same names as their copies, and destroyed objects may still be
        // listed until the frame ends, so both are left out of the count.
        for (const auto& o : world().objects()) n += o->name == name && !o->destroying() && !o->isTemplate();
        return n;
    }

    Content content{EW_SOURCE_CONTENT_DIR};
    std::unique_ptr<World> world_;
    Ref<GameObject> dragonObject;
    std::vector<std::string> errors;
    std::vector<std::string> infos;
};

/// A one-entry skill table with a known effect, mount point and timing.
std::function<void(Dragon&)> oneSkill(float time, float delay, bool rigid) {
    return [=](Dragon& d) {
        // Starts from a copy of the template's first skill, so the effect object and the mount
        // point stay valid and only the tested values change. Replacing the whole table leaves
        // "Skill_Test" as its one entry.
        Dragon::Skill s = d.skills.front();
        s.name = "Test";
        s.Attack = 7;
        s.time = time;
        s.delay = delay;
        s.rigid = rigid;
        d.skills = {s};
    };
}

TEST_F(StandaloneDragon, TakesOffWhenItFindsMoreThanTenUnitsOfAirBelowAGroundState) {
    struct Case {
        float above;  // the probe starts 2 units over the dragon
        bool takesOff;
    };
    // With the probe 2 units up, a dragon at 10 has 12 units of air below the probe and takes off;
    // one at 6 has 8 and stays down.
    for (const Case c : {Case{10, true}, Case{6, false}}) {
        SCOPED_TRACE(c.above);
        SetUp();
        floor();
        Dragon& d = spawn({0, c.above, 0});
        frames(3);
        EXPECT_EQ(d.isFlying(), c.takesOff);
        EXPECT_EQ(shown("Flying"), c.takesOff);
        EXPECT_EQ(shown("Grounded"), !c.takesOff);
        EXPECT_EQ(animator().GetBool("Flying"), c.takesOff);
        TearDown();
    }
}

TEST_F(StandaloneDragon, LandsOnlyBelowTwoHundredUnitsAndPutsTheScreensBackWhenRefused) {
    struct Case {
        float height;
        bool lands;
    };
    for (const Case c : {Case{250, false}, Case{150, true}}) {
        SCOPED_TRACE(c.height);
        SetUp();
        floor();
        // The 2 units taken off are the probe's offset, so groundHeight() reads about 250 or 150,
        // one on each side of the limit of 200.
        Dragon& d = spawn({0, c.height - 2, 0});
        // Took off by itself; a second later the animator has left its ground
        // state too (until then a landing would take off again at once).
        seconds(1);
        ASSERT_TRUE(d.isFlying());
        EXPECT_NEAR(d.groundHeight(), c.height, 1);
        // The "Land" button switched to the ground screen as it was pressed.
        screen("Flying").SetActive(false);
        screen("Grounded").SetActive(true);
        GameGUI::Call("Fly");
        EXPECT_EQ(d.isFlying(), !c.lands);
        // A refusal is not corrected at once: after 8 frames (0.25 s) the wrong ground screen is
        // still up, and 3 frames later "opps2" has been logged and the flying screen is back.
        seconds(0.25f);
        EXPECT_TRUE(shown("Grounded"));
        seconds(0.1f);
        EXPECT_EQ(logged("opps2"), c.lands ? 0 : 1);
        EXPECT_EQ(shown("Grounded"), c.lands);
        EXPECT_EQ(shown("Flying"), !c.lands);
        TearDown();
    }
}

TEST_F(StandaloneDragon, WithNothingBelowItCannotLandAndTheAmbienceIsSilent) {
    Dragon& d = spawn({0, 50, 0});
    auto* amb = dragonObject->AddComponent<AudioSource>();
    d.ambience = amb;
    frames(3);
    EXPECT_EQ(d.groundHeight(), Dragon::kNoGround);
    EXPECT_TRUE(d.isFlying());
    // The probe hit nothing, so the request to land is refused and the dragon stays in flight.
    d.Fly();
    EXPECT_TRUE(d.isFlying());
    EXPECT_EQ(amb->volume(), 0.0f);
}

TEST_F(StandaloneDragon, WaterBelowCountsAsNoGround) {
    GameObject* lake = world().CreateGameObject("Lake");
    // The lake has its top at y = 0 like the test floor, right under the dragon; only its layer
    // makes the probe pass it by.
    lake->setLayer(Dragon::kWaterLayer);
    lake->transform().setPosition({0, -1, 0});
    lake->AddComponent<BoxCollider>()->size = {400, 2, 400};
    Dragon& d = spawn({0, 0, 0});
    frames(2);
    EXPECT_EQ(d.groundHeight(), Dragon::kNoGround);
}

TEST_F(StandaloneDragon, FlyTakesOffFromTheGroundAndHoldsBackEverySkillForItsCooldown) {
    floor();
    Dragon& d = spawn({0, 0, 0}, oneSkill(2, 0, false));
    seconds(1);
    ASSERT_FALSE(d.isFlying());
    EXPECT_LT(d.groundHeight(), 3);
    GameGUI::Call("Fly");
    EXPECT_TRUE(d.isFlying());
    // Taking off stamps the last skill time, so a skill with a cooldown of 2 s is refused now and
    // accepted 2 s later although none was used before.
    EXPECT_EQ(d.lastSkillTime(), now());
    GameGUI::Call("Skill_Test");
    EXPECT_EQ(mouth().childCount(), 0) << "refused just after the take-off";
    seconds(2);
    GameGUI::Call("Skill_Test");
    EXPECT_EQ(mouth().childCount(), 1);
}

TEST_F(StandaloneDragon, ASkillIsRefusedUntilItsWholeCooldownHasPassed) {
    floor();
    Dragon& d = spawn({0, 0, 0}, oneSkill(2, 0, false));
    seconds(10);
    ASSERT_EQ(now(), 10.0f);
    GameGUI::Call("Skill_Test");
    ASSERT_EQ(mouth().childCount(), 1);
    EXPECT_EQ(animator().GetInteger("Skill"), 7);
    EXPECT_EQ(d.lastSkillTime(), 10.0f);
    // The parameter is put back to 0 by hand, so that a refused call can be told from an accepted
    // one, which would write 7 again.
    animator().SetInteger("Skill", 0);
    seconds(1.875f);  // game time 11.875; the first flame has burnt out
    ASSERT_EQ(mouth().childCount(), 0);
    GameGUI::Call("Skill_Test");
    EXPECT_EQ(mouth().childCount(), 0) << "refused at " << now();
    EXPECT_EQ(animator().GetInteger("Skill"), 0);
    EXPECT_EQ(d.lastSkillTime(), 10.0f);
    // The limit itself is accepted: at 11.875 only 1.875 s of the 2 s have passed, at 12 exactly 2
    // have. Exact binary times make this comparison reliable.
    seconds(0.125f);  // game time 12
    GameGUI::Call("Skill_Test");
    EXPECT_EQ(mouth().childCount(), 1) << "accepted at " << now();
    EXPECT_EQ(animator().GetInteger("Skill"), 7);
    EXPECT_EQ(d.lastSkillTime(), 12.0f);
}

TEST_F(StandaloneDragon, AHitDuringTheDelayCancelsTheEffectButNotTheAnimation) {
    struct Case {
        const char* what;
        bool hit;
        int effects;
    };
    for (const Case c : {Case{"hit at 0.3 s", true, 0}, Case{"left alone", false, 1}}) {
        SCOPED_TRACE(c.what);
        SetUp();
        floor();
        // The cooldown is 0 and the effect comes 0.5 s after the call. The hit falls after 10
        // frames (0.3125 s), before the effect is due, and the second check after 20 frames (0.625
        // s), when it would have appeared.
        Dragon& d = spawn({0, 0, 0}, oneSkill(0, 0.5f, false));
        frames(2);
        GameGUI::Call("Skill_Test");
        EXPECT_EQ(animator().GetInteger("Skill"), 7);
        seconds(0.3f);
        if (c.hit) d.Hit(1, nullptr);
        EXPECT_EQ(mouth().childCount(), 0);
        seconds(0.3f);
        EXPECT_EQ(mouth().childCount(), c.effects);
        TearDown();
    }
}

TEST_F(StandaloneDragon, OnlyADelayedEffectIsLetGoWithTheDragonsVelocity) {
    struct Case {
        float delay;
        bool attached;
    };
    for (const Case c : {Case{0, true}, Case{0.25f, false}}) {
        SCOPED_TRACE(c.delay);
        SetUp();
        Dragon& d = spawn({0, 100, 0}, [&](Dragon& dr) {
            // oneSkill replaces the table, so the fireball has to be set after it or it would be
            // lost.
            oneSkill(0, c.delay, true)(dr);
            dr.skills.front().obj = world().findTemplate("FFFireball");
        });
        seconds(1);  // in the air, gathering speed
        ASSERT_TRUE(d.isFlying());
        GameGUI::Call("Skill_Test");
        // For a delay of 0 this runs no frame at all, so the effect must already be there when the
        // command returns; for 0.25 it runs 8 frames, just up to the release.
        seconds(c.delay);
        if (c.attached) {
            ASSERT_EQ(mouth().childCount(), 1);
            EXPECT_EQ(mouth().GetChild(0)->localPosition(), Vec3::zero());
        } else {
            EXPECT_EQ(mouth().childCount(), 0);
            GameObject* ball = world().Find("FFFireball");
            ASSERT_NE(ball, nullptr);
            EXPECT_EQ(ball->transform().parent(), nullptr);
            const Vec3 thrown = ball->GetComponent<Rigidbody>()->velocity();
            const Vec3 own = dragonObject->GetComponent<Rigidbody>()->velocity();
            // The two velocities are compared with some room because the dragon is still gathering
            // speed around the moment of release.
            EXPECT_LT((thrown - own).magnitude(), 0.5f);
        }
        TearDown();
    }
}

TEST_F(StandaloneDragon, ClimbsWithTheCurveAndDivesAtTen) {
    struct Case {
        const char* held;
        float vertical;
    };
    for (const Case c : {Case{"FlyUp", 15}, Case{"FlyDown", -10}, Case{"", 0}}) {
        SCOPED_TRACE(c.held);
        SetUp();
        // The curve is flat, so the result does not depend on where it is read: 1.5 gives a climb
        // of 15, ten times the curve's value. The dive stays at 10 whatever the curve says.
        Dragon& d = spawn({0, 100, 0}, [](Dragon& dr) { dr.flyup = AnimationCurve::Linear(0, 1.5f, 1, 1.5f); });
        frames(3);
        ASSERT_TRUE(d.isFlying());
        if (*c.held) CrossInput::SetButtonDown(c.held);
        frames(1);
        // The animation's own vertical motion is added to the climb or dive, so it is added to the
        // expected value as well.
        EXPECT_NEAR(d.builtVelocity().y, c.vertical + animator().velocity().y, 1e-4f);
        TearDown();
    }
}

TEST_F(StandaloneDragon, WalksByRootMotionOrByCode) {
    for (const bool code : {false, true}) {
        SCOPED_TRACE(code ? "nomecan" : "root motion");
        SetUp();
        floor();
        Dragon& d = spawn({0, 0, 0}, [=](Dragon& dr) { dr.nomecan = code; });
        frames(2);
        CrossInput::SetAxis(Axis::Vertical, 1);
        seconds(2);
        EXPECT_TRUE(d.walking());
        EXPECT_FALSE(d.isFlying());
        const Vec3 built = d.builtVelocity();
        // Walking by code goes along the dragon's forward at up to 15 units a second, scaled by
        // the smoothed input; otherwise the animator's root motion is the velocity.
        const Vec3 expected = code ? dragonObject->transform().forward() * (d.smoothedInput() * 15)
                                   : animator().velocity();
        // The velocity was built in the frame's physics step, before the
        // animator smoothed the input once more.
        EXPECT_NEAR(built.x, expected.x, 0.05f);
        EXPECT_NEAR(built.z, expected.z, 0.05f);
        EXPECT_GT(dragonObject->transform().position().z, 3) << "it walked forward";
        TearDown();
    }
}

TEST_F(StandaloneDragon, AGlideRollsAndPitchesWithTheInput) {
    struct Case {
        float v, h;
        float roll, pitch;  // degrees per second
    };
    // Roll is 60 degrees a second against the sign of the horizontal axis, and pitch 95 with the
    // sign of the vertical one. The second case shows an exception: with the vertical axis at 1
    // the horizontal input causes no roll.
    const Case cases[] = {{-1, 1, -60, -95}, {1, 1, 0, 95}, {0, -1, 60, 0}};
    Dragon& d = spawn({0, 100, 0});
    frames(3);
    d.Glide();
    ASSERT_TRUE(d.isFlying());
    ASSERT_TRUE(d.isGliding());
    const float dt = Time::deltaTime();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v << ", " << c.h);
        CrossInput::SetAxis(Axis::Vertical, c.v);
        CrossInput::SetAxis(Axis::Horizontal, c.h);
        // Each case starts from the identity, so turns do not add up. Calling OnAnimatorMove
        // directly then applies one step alone: over 1/32 s the first case rolls by -1.875 degrees
        // and pitches by about -2.97.
        dragonObject->transform().setRotation(Quat::identity());
        d.OnAnimatorMove(animator());
        // The order of the product matters when both angles are nonzero, as in the first case.
        const Quat expected = Quat::Euler(0, 0, c.roll * dt) * Quat::Euler(c.pitch * dt, 0, 0);
        EXPECT_LT(Quat::Angle(dragonObject->transform().rotation(), expected), 0.01f);
    }
}

TEST_F(StandaloneDragon, TheWindGrowsWithSpeedUpToAHundred) {
    for (const float speed : {50.0f, 150.0f}) {
        SCOPED_TRACE(speed);
        SetUp();
        Dragon& d = spawn({0, 500, 0}, [=](Dragon& dr) { dr.speed = speed; });
        frames(3);
        d.Glide();
        seconds(4);
        // Speed 50 gives a volume of 0.5, while 150 would give 1.5 and is capped at 1. The 4
        // seconds before let the glide come close to its full speed.
        EXPECT_NEAR(dragonObject->GetComponent<AudioSource>()->volume(), std::min(speed / 100, 1.0f), 0.02f);
        TearDown();
    }
}

TEST_F(StandaloneDragon, DeathLeavesARagdollInTheDragonsPoseAndShowsGameOver) {
    Dragon& d = spawn({0, 100, 0});
    seconds(1.3f);  // flapping: the wings are somewhere in their beat
    ASSERT_TRUE(d.isFlying());
    const Vec3 velocity = dragonObject->GetComponent<Rigidbody>()->velocity();
    // The path below the root names each part, so the same part can be looked up in the ragdoll.
    // The pointers are good only until the dragon is destroyed, so the comparison happens before
    // the next frame.
    std::vector<std::pair<std::string, Transform*>> parts;
    std::function<void(Transform&, const std::string&)> collect = [&](Transform& t, const std::string& path) {
        for (Transform* c : t.children()) {
            const std::string p = path.empty() ? c->gameObject().name : path + "/" + c->gameObject().name;
            parts.emplace_back(p, c);
            collect(*c, p);
        }
    };
    collect(dragonObject->transform(), "");

    // The velocity was noted before this blow, since the ragdoll must take over the motion the
    // dragon had when it died.
    d.Hit(d.HP + 1, nullptr);
    d.Hit(50, nullptr);  // a second blow in the same frame
    EXPECT_TRUE(d.Dead);
    EXPECT_TRUE(d.hasDied());
    ASSERT_EQ(count("FFDragonRagdoll"), 1) << "one body, however many blows";
    GameObject* body = world().Find("FFDragonRagdoll");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->transform().position(), dragonObject->transform().position());
    for (const auto& [path, part] : parts) {
        SCOPED_TRACE(path);
        Transform* copy = body->transform().Find(path);
        ASSERT_NE(copy, nullptr);
        EXPECT_LT((copy->position() - part->position()).magnitude(), 1e-4f);
        EXPECT_LT(Quat::Angle(copy->rotation(), part->rotation()), 0.01f);
    }
    EXPECT_EQ(body->GetComponent<Rigidbody>()->velocity(), velocity);
    EXPECT_FALSE(shown("ingame"));
    EXPECT_TRUE(shown("gameover"));
    EXPECT_TRUE(shown("GameOver"));
    EXPECT_FALSE(shown("Game"));
    frames(1);
    EXPECT_FALSE(dragonObject) << "the dragon itself is gone";
}

TEST_F(StandaloneDragon, OnlyAHeadFirstCrashWhileGlidingIsFatal) {
    for (const bool glide : {true, false}) {
        SCOPED_TRACE(glide ? "gliding" : "flying");
        SetUp();
        GameObject* wall = world().CreateGameObject("Wall");
        // The wall is 2 thick, so its near face is at z = 29. Both rows fly at it with the same
        // speed and input and differ only in the glide.
        wall->transform().setPosition({0, 100, 30});
        wall->AddComponent<BoxCollider>()->size = {200, 200, 2};
        Dragon& d = spawn({0, 100, 0}, [](Dragon& dr) { dr.speed = 30; });
        frames(3);
        ASSERT_TRUE(d.isFlying());
        if (glide) d.Glide();
        CrossInput::SetAxis(Axis::Vertical, 1);
        seconds(6);
        EXPECT_EQ(count("FFDragonRagdoll"), glide ? 1 : 0);
        // The Ref is empty once the dragon has been destroyed, so this tells a fatal crash from a
        // survived one without touching `d`, which would dangle in the fatal case.
        EXPECT_EQ(static_cast<bool>(dragonObject), !glide);
        EXPECT_EQ(shown("GameOver"), glide);
        if (!glide) {
            EXPECT_GT(dragonObject->transform().position().z, 20) << "it did reach the wall";
        }
        TearDown();
    }
}

TEST_F(StandaloneDragon, AFireballLoosedWhileGlidingDoesNotKnockItsOwnDragon) {
    Dragon& d = spawn({0, 200, 0});
    seconds(1);
    d.Glide();
    seconds(3);  // past the glide toggle's cooldown
    GameGUI::Call("Skill_Fireball");
    seconds(1);
    EXPECT_EQ(count("FFFireball"), 1);
    EXPECT_EQ(count("FFDragonRagdoll"), 0);
    // This has to stop the test when it fails, because `d` in the next line refers to the same
    // dragon and would be dangling.
    ASSERT_TRUE(dragonObject) << "still flying";
    EXPECT_FALSE(d.hasDied());
}

TEST_F(StandaloneDragon, CopyTransformsRecursePairsPartsByNameAndLeavesTheRest) {
    GameObject* a = world().CreateGameObject("A");
    GameObject* arm = world().CreateGameObject("Arm");
    arm->transform().SetParent(&a->transform(), false);
    GameObject* hand = world().CreateGameObject("Hand");
    hand->transform().SetParent(&arm->transform(), false);
    a->transform().setPosition({1, 2, 3});
    a->transform().setLocalScale({2, 2, 2});
    arm->transform().setLocalRotation(Quat::Euler(0, 0, 40));
    // With the root scaled by 2, the hand ends up 2 units from the arm in world space, so the
    // check on its world position covers scale, rotation and offset together.
    hand->transform().setLocalPosition({0, 1, 0});

    GameObject* b = world().CreateGameObject("B");
    GameObject* arm2 = world().CreateGameObject("Arm");
    arm2->transform().SetParent(&b->transform(), false);
    GameObject* hand2 = world().CreateGameObject("Hand");
    hand2->transform().SetParent(&arm2->transform(), false);
    GameObject* tail = world().CreateGameObject("Tail");
    tail->transform().SetParent(&b->transform(), false);
    tail->transform().setLocalPosition({0, 0, -3});

    // The two roots are paired although their names differ; names count only for the parts below
    // them, here Arm and Hand.
    Dragon::CopyTransformsRecurse(a->transform(), b->transform());
    EXPECT_EQ(b->transform().position(), Vec3(1, 2, 3));
    EXPECT_EQ(b->transform().localScale(), Vec3(2, 2, 2));
    EXPECT_LT((hand2->transform().position() - hand->transform().position()).magnitude(), 1e-5f);
    EXPECT_LT(Quat::Angle(arm2->transform().rotation(), arm->transform().rotation()), 0.01f);
    EXPECT_EQ(tail->transform().localPosition(), Vec3(0, 0, -3)) << "no counterpart: kept as it was";
}

}  // namespace
}  // namespace ew::test

namespace ew::test {
namespace {

TEST(StandaloneDragonControls, AHeldClimbButtonLetsGoWhenReleasedOrWhenItsScreenIsHidden) {
    World world;
    CrossInput::Clear();
    GameObject* screen = world.CreateGameObject("Flying");
    GameObject* widget = world.CreateGameObject("btnClimb");
    // The button sits below the screen object, so hiding the screen deactivates it too.
    widget->transform().SetParent(&screen->transform(), false);
    auto* climb = widget->AddComponent<DragonButton>();
    climb->button = "FlyUp";
    ui::PointerEventData finger;

    climb->OnPointerDown(finger);
    EXPECT_TRUE(CrossInput::GetButton("FlyUp"));
    climb->OnPointerUp(finger);
    EXPECT_FALSE(CrossInput::GetButton("FlyUp"));

    climb->OnPointerDown(finger);
    // No OnPointerUp follows here: hiding the parent alone has to release the button, or "FlyUp"
    // would stay held in the static CrossInput.
    screen->SetActive(false);  // the dragon landed and the ground screen took over
    EXPECT_FALSE(CrossInput::GetButton("FlyUp")) << "no endless climb after the screen went";
    CrossInput::Clear();
}

}  // namespace
}  // namespace ew::test
