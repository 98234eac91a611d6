#include <cmath>
#include <string>
#include <vector>

#include "DragonFixture.h"
#include "platform/core/Register.h"
#include "platform/math/Mathf.h"
#include "platform/render/Terrain.h"
#include "platform/ui/SpriteRegistry.h"
#include "platform/ui/Text.h"
#include "dragon/DragonContHud.h"
#include "flow/PlayerSettings.h"
#include "input/CrossInput.h"
#include "skills/SkillGrab.h"

namespace ew::test {

EW_REGISTER_COMPONENT(TestMateLink)

namespace {

// A rotation whose forward axis has y = fwdY and whose up axis has y = upY (left-handed:
// a positive pitch lowers the nose, the roll turns about the forward axis).
Quat attitude(float upY, float fwdY) {
    const float pitch = -std::asin(fwdY) * Mathf::Rad2Deg;
    const float roll = std::acos(upY / std::cos(std::asin(fwdY))) * Mathf::Rad2Deg;
    return Quat::Euler(pitch, 0, roll);
}

}  // namespace

TEST_F(DragonTest, PitchRulesOverrideTheCommand) {
    struct Case {
        float upY, fwdY, p;
        bool flying;
        float effect;
    } cases[] = {
        {1.0f, 0.0f, 1.0f, true, 1.0f},     // upright: the command as given
        {0.34f, 0.0f, 0.2f, true, 1.5f},    // tipped 70 degrees: righted harder
        {0.34f, 0.0f, -1.0f, false, 1.5f},  // also on the ground
        {0.6f, 0.1f, -1.0f, true, 0.0f},    // tilted, nose low: a dive is dropped
        {0.75f, 0.1f, -1.0f, true, -1.0f},  // less tilted: kept
        {0.6f, 0.35f, -1.0f, true, -1.0f},  // nose raised: kept
        {1.0f, 0.0f, -1.0f, false, 0.0f},   // walking: p is not read, the last value stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "up.y " << c.upY << " fwd.y " << c.fwdY << " p " << c.p);
        DragonCont* d = dragon({0, 50, 0}, 10, false, attitude(c.upY, c.fwdY));
        body(*d).constraints = RigidbodyConstraints::FreezeRotation;
        d->flying = c.flying;
        d->p = c.p;
        steps(1);
        EXPECT_NEAR(d->transform().up().y, c.upY, 1e-3f);
        EXPECT_FLOAT_EQ(d->pitchCommand(), c.effect);
        world().Destroy(&d->gameObject());
        steps(1);
    }
}

TEST_F(DragonTest, BackwardsIsClampedToACreep) {
    floor(0);
    DragonCont* d = dragon({0, 0.1f, 0}, 1, false, Quat::identity(), true);
    for (int i = 0; i < 64; ++i) {
        d->v = -1;
        steps(1);
    }
    EXPECT_FLOAT_EQ(d->v, -0.3f);
    const Vec3 vel = body(*d).velocity();
    // 0.3 × (speed 1 + 15) units a second, backwards.
    EXPECT_NEAR(vel.z, -4.8f, 0.05f);
    EXPECT_NEAR(vel.x, 0, 0.01f);

    // No upper clamp: a mate pushed to 1.3 goes 30 % faster.
    for (int i = 0; i < 64; ++i) {
        d->v = 1.3f;
        steps(1);
    }
    EXPECT_FLOAT_EQ(d->v, 1.3f);
    EXPECT_NEAR(body(*d).velocity().z, 1.3f * 16, 0.05f);
}

TEST_F(DragonTest, IsMovingFollowsTheRawControls) {
    struct Case {
        float v, h;
        bool moving;
    } cases[] = {{0.04f, 0.1f, false}, {0.04f, 0.11f, true}, {0.06f, 0, true},
                 {-0.06f, 0, true},    {0, -0.11f, true},    {0, 0, false}};
    floor(0);
    DragonCont* d = dragon({0, 0.1f, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "v " << c.v << " h " << c.h);
        d->v = c.v;
        d->h = c.h;
        steps(1);
        EXPECT_EQ(anim(*d).GetBool("isMoving"), c.moving);
    }
}

TEST_F(DragonTest, LiftOnlyBelowFiveUnits) {
    floor(0);
    struct Case {
        float y;  // the probe starts 2 units above the dragon
        bool lift;
    } cases[] = {{2.9f, true}, {3.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.y + 2);
        DragonCont* d = dragon({0, c.y, 0}, 10);
        d->flying = true;
        steps(1);
        EXPECT_NEAR(d->measuredHeight(), c.y + 2, 1e-4f);
        EXPECT_NEAR(body(*d).velocity().y, c.lift ? 100 * kDragonStep : 0, 1e-3f);
        world().Destroy(&d->gameObject());
        steps(1);
    }
}

TEST_F(DragonTest, WaterUnderTheProbeReadsFourHundred) {
    floor(0, 4);
    DragonCont* d = dragon({0, 3, 0}, 10);
    d->flying = true;
    steps(1);
    EXPECT_EQ(d->measuredHeight(), 400);
    EXPECT_EQ(anim(*d).GetFloat("height"), 400);
    // No lift over water, however low.
    EXPECT_NEAR(body(*d).velocity().y, 0, 1e-4f);
}

TEST_F(DragonTest, NoGroundKeepsTheLastHeight) {
    GameObject* f = floor(0);
    DragonCont* d = dragon({0, 10, 0}, 10);
    d->flying = true;  // and still: the velocity stays 0
    steps(1);
    EXPECT_NEAR(d->measuredHeight(), 12, 1e-4f);
    world().Destroy(f);
    steps(2);
    EXPECT_NEAR(d->measuredHeight(), 12, 1e-4f);
}

TEST_F(DragonTest, LockOnReleasedPastAbout29DegreesAndTakenAgainOnlyBySweep) {
    floor(-50);
    DragonCont* d = dragon({0, 0, 0}, 10);
    d->flying = true;
    GameObject* first = lockable({0, 0, 30});
    steps(1);
    ASSERT_EQ(d->target.get(), first);

    // 28 degrees off the nose is kept.
    const auto off = [](float degrees) {
        const float r = degrees * Mathf::Deg2Rad;
        return Vec3(30 * std::sin(r), 0, 30 * std::cos(r));
    };
    first->transform().setPosition(off(28));
    steps(1);
    EXPECT_EQ(d->target.get(), first);

    // 30 degrees is let go in the next step, and nothing is taken in that same step even
    // with another target dead ahead.
    first->transform().setPosition(off(30));
    GameObject* second = lockable({0, 0, 40});
    steps(1);
    EXPECT_EQ(d->target.get(), nullptr);
    steps(1);
    EXPECT_EQ(d->target.get(), second);
}

// Monsters carry their lock-on volume as a trigger on a child: the sweep finds it and the
// target is the monster itself.
TEST_F(DragonTest, LockOnFindsAMonstersTriggerAndTakesTheMonster) {
    floor(-50);
    DragonCont* d = dragon({0, 0, 0}, 10);
    d->flying = true;
    GameObject* monster = world().CreateGameObject("Monster");
    monster->setLayer(11);
    monster->transform().setPosition({0, 0, 40});
    monster->AddComponent<Rigidbody>()->useGravity = false;
    monster->AddComponent<CapsuleCollider>();
    GameObject* volume = world().CreateGameObject("LockOn", &monster->transform());
    volume->setLayer(8);
    auto* sphere = volume->AddComponent<BoxCollider>();
    sphere->size = {2, 2, 2};
    sphere->isTrigger = true;
    steps(2);
    EXPECT_EQ(d->target.get(), monster);
}

TEST_F(DragonTest, LockOnOnlyInFlight) {
    floor(-50);
    DragonCont* d = dragon({0, 0, 0}, 10);
    GameObject* ahead = lockable({0, 0, 30});
    steps(2);
    EXPECT_EQ(d->target.get(), nullptr);
    d->flying = true;
    steps(1);
    EXPECT_EQ(d->target.get(), ahead);
    // Back on the ground the target stays, wherever it goes.
    d->flying = false;
    ahead->transform().setPosition({30, 0, 0});
    steps(1);
    EXPECT_EQ(d->target.get(), ahead);
}

TEST_F(DragonTest, FlyBelowLevelTenShowsTheLockAndTheGroundControls) {
    Prefs::global().SetInt("level", 9);
    DragonCont* d = dragon({0, 0, 0}, 1, true);
    DragonCont* m = mate(*d, 10, {5, 0, 0});
    steps(1);
    ASSERT_EQ(d->level, 9);
    // The flight button's own navigation put up the flight controls.
    screen("Fly")->SetActive(true);
    screen("Ground")->SetActive(false);
    GameGUI::Call("Fly");
    EXPECT_TRUE(shown("flylvl"));
    EXPECT_FALSE(d->flying);
    EXPECT_FALSE(anim(*d).GetBool("Flying"));
    steps(2);  // 1/16 s
    EXPECT_TRUE(shown("Fly"));
    steps(2);  // past 0.1 s
    EXPECT_FALSE(shown("Fly"));
    EXPECT_TRUE(shown("Ground"));
    seconds(4);
    EXPECT_FALSE(d->flying);
    EXPECT_FALSE(m->flying);
}

TEST_F(DragonTest, FlyAtLevelTenTogglesTheLeaderThenEachMateInTurn) {
    Prefs::global().SetInt("level", 10);
    DragonCont* d = dragon({0, 0, 0}, 1, true);
    std::vector<DragonCont*> mates{mate(*d, 10, {5, 0, 0}), mate(*d, 12, {10, 0, 0}),
                                   mate(*d, 10, {15, 0, 0})};
    steps(1);
    const double pressed = now();
    GameGUI::Call("Fly");
    EXPECT_TRUE(d->flying);
    EXPECT_TRUE(anim(*d).GetBool("Flying"));
    EXPECT_FALSE(shown("flylvl"));

    std::vector<double> took(mates.size(), -1);
    for (int i = 0; i < 6 * 32; ++i) {
        steps(1);
        for (std::size_t k = 0; k < mates.size(); ++k) {
            if (took[k] < 0 && mates[k]->flying) took[k] = now();
        }
    }
    for (double t : took) ASSERT_GE(t, 0);
    // A sequence resumes in the first frame after its wait: one step of slack.
    EXPECT_GE(took[0] - pressed, 0.5 - 1e-9);
    EXPECT_LE(took[0] - pressed, 2.0 + kDragonStep + 1e-9);
    for (std::size_t k = 1; k < took.size(); ++k) {
        EXPECT_GE(took[k] - took[k - 1], 0.2 - 1e-9);
        EXPECT_LE(took[k] - took[k - 1], 1.0 + kDragonStep + 1e-9);
    }
    for (DragonCont* m : mates) EXPECT_TRUE(anim(*m).GetBool("Flying"));

    // Landing is granted at any height.
    GameGUI::Call("Fly");
    EXPECT_FALSE(d->flying);
    seconds(6);
    for (DragonCont* m : mates) EXPECT_FALSE(m->flying);
}

TEST_F(DragonTest, DoublePressWithinHalfASecondTogglesEveryMateTwice) {
    Prefs::global().SetInt("level", 10);
    DragonCont* d = dragon({0, 0, 0}, 1, true);
    std::vector<DragonCont*> mates{mate(*d, 10, {5, 0, 0}), mate(*d, 10, {10, 0, 0})};
    steps(1);
    GameGUI::Call("Fly");
    seconds(0.25f);
    GameGUI::Call("Fly");
    EXPECT_FALSE(d->flying);
    std::vector<int> toggles(mates.size(), 0);
    std::vector<bool> last(mates.size(), false);
    for (int i = 0; i < 8 * 32; ++i) {
        steps(1);
        for (std::size_t k = 0; k < mates.size(); ++k) {
            if (mates[k]->flying != last[k]) {
                ++toggles[k];
                last[k] = mates[k]->flying;
            }
        }
    }
    for (std::size_t k = 0; k < mates.size(); ++k) {
        EXPECT_FALSE(mates[k]->flying);
        EXPECT_GE(toggles[k], 1);  // two toggles in one frame read as none
        EXPECT_LE(toggles[k], 2);
    }
}

// A mate that is too young to fly stays on the ground, and says nothing: the human player's
// flight controls stay on screen while the leader flies.
TEST_F(DragonTest, YoungMateStaysOnTheGroundWithoutTouchingTheLeadersScreens) {
    Prefs::global().SetInt("level", 10);
    DragonCont* d = dragon({0, 0, 0}, 1, true);
    DragonCont* young = mate(*d, 1, {5, 0, 0});
    DragonCont* grown = mate(*d, 10, {10, 0, 0});
    steps(1);
    GameGUI::Call("Fly");
    screen("Fly")->SetActive(true);
    screen("Ground")->SetActive(false);
    seconds(5);
    EXPECT_TRUE(d->flying);
    EXPECT_FALSE(young->flying);
    EXPECT_TRUE(grown->flying);  // the sequence goes on past the young one
    EXPECT_FALSE(shown("flylvl"));
    EXPECT_TRUE(shown("Fly"));
    EXPECT_FALSE(shown("Ground"));
}

TEST_F(DragonTest, MatesSequenceEndsAtAMateThatIsNoDragonOrWhenTheListChanges) {
    Prefs::global().SetInt("level", 10);
    DragonCont* d = dragon({0, 0, 0}, 1, true);
    DragonCont* a = mate(*d, 10, {5, 0, 0});
    GameObject* walker = world().CreateGameObject("Walker");
    walker->AddComponent<Player>();
    d->mates.emplace_back(walker->AddComponent<TestMateLink>());
    DragonCont* b = mate(*d, 10, {15, 0, 0});
    steps(1);
    GameGUI::Call("Fly");
    seconds(6);
    EXPECT_TRUE(a->flying);
    EXPECT_FALSE(b->flying);

    // A mate joining while the sequence waits ends it before anyone is toggled.
    d->mates.erase(d->mates.begin() + 1);
    GameGUI::Call("Fly");  // lands; the sequence waits at least 0.5 s
    steps(1);
    DragonCont* c = mate(*d, 10, {20, 0, 0});
    seconds(6);
    EXPECT_TRUE(a->flying);
    EXPECT_FALSE(b->flying);
    EXPECT_FALSE(c->flying);
}

TEST_F(DragonTest, MatesSequencePassesOverAMateThatIsGone) {
    Prefs::global().SetInt("level", 10);
    DragonCont* d = dragon({0, 0, 0}, 1, true);
    DragonCont* a = mate(*d, 10, {5, 0, 0});
    DragonCont* gone = mate(*d, 10, {10, 0, 0});
    DragonCont* b = mate(*d, 10, {15, 0, 0});
    steps(1);
    world().Destroy(&gone->gameObject());
    steps(1);
    GameGUI::Call("Fly");
    seconds(6);
    EXPECT_TRUE(a->flying);
    EXPECT_TRUE(b->flying);
}

TEST_F(DragonTest, BodyAndFiveJointsAreMadeOnceAtTheGainToLevelTen) {
    Prefs::global().SetInt("level", 9);
    DragonCont* d = dragon({0, 0, 0}, 1, true);
    steps(1);
    SkinnedMeshRenderer& skin = *d->rend;
    const std::vector<Transform*> before = skin.bones();
    EXPECT_FALSE(skin.gameObject().activeSelf());

    d->AddExperience(d->levelThreshold() + 1);
    ASSERT_EQ(d->level, 10);
    EXPECT_TRUE(skin.gameObject().activeSelf());
    const std::vector<Transform*> after = skin.bones();
    ASSERT_EQ(after.size(), before.size());
    int joints = 0;
    for (std::size_t k = 0; k < after.size(); ++k) {
        const bool neck = before[k]->gameObject().name.find("Neck") != std::string::npos;
        if (!neck) {
            EXPECT_EQ(after[k], before[k]);
            continue;
        }
        ASSERT_NE(after[k], before[k]);
        EXPECT_EQ(after[k]->gameObject().name, "bn");
        EXPECT_EQ(after[k]->parent(), before[k]);
        EXPECT_EQ(after[k], &d->neckJoints()[static_cast<std::size_t>(joints)]->transform());
        ++joints;
    }
    EXPECT_EQ(joints, 5);

    // The wave bends every joint about its x axis, each at its own phase.
    steps(3);
    float first = d->neckJoints()[0]->transform().localEulerAngles().x;
    float second = d->neckJoints()[1]->transform().localEulerAngles().x;
    EXPECT_NE(first, second);

    d->AddExperience(d->levelThreshold() + 1);
    ASSERT_EQ(d->level, 11);
    int bn = 0;
    for (Transform* t : before) {
        for (Transform* child : t->children()) bn += child->gameObject().name == "bn";
    }
    EXPECT_EQ(bn, 5);
}

TEST_F(DragonTest, DragonLoadedAtLevelTwelveShowsTheBodyAtItsFirstFrame) {
    DragonCont* grown = dragon({0, 0, 0}, 12);
    DragonCont* young = dragon({5, 0, 0}, 9);
    EXPECT_FALSE(grown->rend->gameObject().activeSelf());
    steps(1);
    EXPECT_TRUE(grown->rend->gameObject().activeSelf());
    EXPECT_NE(grown->neckJoints()[4].get(), nullptr);
    EXPECT_FALSE(young->rend->gameObject().activeSelf());
}

TEST_F(DragonTest, MarkerScaleAndRectangle) {
    struct Case {
        float d, scale;
    } cases[] = {{0, 0.55f}, {500, 0.325f}, {1000, 0.1f}, {1500, 0.1f}};
    for (const Case& c : cases) EXPECT_NEAR(DragonCont::markerScale(c.d), c.scale, 1e-6f) << c.d;
    const ui::Rect r = DragonCont::markerRect({400, 300}, 720, 1000, 40, 40);
    EXPECT_NEAR(r.x, 398, 1e-4f);
    EXPECT_NEAR(r.y, 418, 1e-4f);
    EXPECT_NEAR(r.width, 4, 1e-4f);
    EXPECT_NEAR(r.height, 4, 1e-4f);
}

TEST_F(DragonTest, MarkerPassClearsATargetBehindButAMateNeverLooks) {
    DragonCont* d = dragon({0, 0, 0}, 10, true);
    DragonCont* m = dragon({5, 0, 0}, 10);
    const ui::Sprite* ring = ui::SpriteRegistry::find("ring");
    d->lockedTexture = ring;
    m->lockedTexture = ring;
    steps(1);
    GameObject* behind = lockable({0, 0, -30});
    d->target = behind;
    m->target = behind;
    d->OnGUI();
    m->OnGUI();
    EXPECT_EQ(d->target.get(), nullptr);
    EXPECT_EQ(m->target.get(), behind);
}

TEST_F(DragonTest, HipsBankIntoTheTurnInFlightAndRestOnTheGround) {
    floor(-50);
    DragonCont* d = dragon({0, 0, 0}, 10);
    body(*d).constraints = RigidbodyConstraints::FreezeRotation;
    d->flying = true;
    d->h = 1;
    seconds(3);
    Transform& hips = d->hips->transform();
    // Turning right (h > 0) rolls the hips to the right: a negative roll.
    const float roll = Mathf::DeltaAngle(0, hips.localEulerAngles().z);
    EXPECT_NEAR(roll, -30 * d->smoothedTurn(), 0.05f);
    EXPECT_LT(roll, -25);
    d->flying = false;
    steps(1);
    EXPECT_EQ(hips.localRotation(), Quat::identity());

    // Dead: still held at rest by the after-update step, whatever the animator does.
    d->flying = true;
    d->Dead = true;
    hips.setLocalRotation(Quat::Euler(0, 0, 45));
    steps(1);
    EXPECT_NEAR(Mathf::DeltaAngle(0, hips.localEulerAngles().z), -30 * d->smoothedTurn(), 0.05f);
}

TEST_F(DragonTest, DeadDragonIsNoLongerDrivenNorRegenerates) {
    floor(-50);
    DragonCont* d = dragon({0, 0, 0}, 10);
    d->flying = true;
    d->v = 1;
    seconds(1);
    d->maxhp = 100;
    d->HP = 10;
    d->Dead = true;
    const Vec3 vel = body(*d).velocity();
    d->v = 0;
    seconds(0.5f);
    EXPECT_EQ(d->HP, 10);
    EXPECT_NEAR(body(*d).velocity().z, vel.z, 1e-3f);
}

TEST_F(DragonTest, HudFollowsTakeOffAndLandingAndNamesTheGrabButton) {
    Prefs::global().SetInt("level", 10);
    DragonCont* d = dragon({0, 0, 0}, 1, true);
    GameObject* hud = world().CreateGameObject("Hud");
    auto* label = world().CreateGameObject("Label", &hud->transform())->AddComponent<ui::Text>();
    auto* keeper = hud->AddComponent<DragonContHud>();
    keeper->grabLabel = label;
    steps(1);
    EXPECT_TRUE(shown("Ground"));
    EXPECT_FALSE(shown("Fly"));
    EXPECT_EQ(label->text, "Grab");

    // Taken off by a key, not by the button's navigation: the screens follow all the same.
    d->Fly();
    steps(1);
    EXPECT_TRUE(shown("Fly"));
    EXPECT_FALSE(shown("Ground"));
    d->Fly();
    steps(1);
    EXPECT_FALSE(shown("Fly"));
    EXPECT_TRUE(shown("Ground"));

    // Carrying a body: the grab button reads Drop until it is dropped.
    GameObject* body = world().CreateGameObject("Body");
    body->setLayer(11);
    body->transform().setPosition({0, 0, 2});
    body->AddComponent<BoxCollider>();
    body->AddComponent<Hitable>()->Dead = true;
    GameObject* claw = world().CreateGameObject("Grab", &d->transform());
    claw->AddComponent<SkillGrab>()->layermask = 1 << 11;
    steps(2);
    EXPECT_EQ(label->text, "Drop");
    GameGUI::Call("drop");
    steps(2);
    EXPECT_EQ(label->text, "Grab");
}

// The valley has an edge: walking or flying at it turns the dragon back before it gets there.
class DragonEdgeTest : public DragonTest {
  protected:
    void SetUp() override {
        DragonTest::SetUp();
        GameObject* t = world().CreateGameObject("Terrain");
        terrain_ = t->AddComponent<Terrain>();
        terrain_->size = 400;
        terrain_->resolution = 33;
        terrain_->height = 0;
        terrain_->treeCount = terrain_->bushCount = terrain_->grassCount = 0;
        floor(0);
    }
    Terrain* terrain_ = nullptr;
};

TEST_F(DragonEdgeTest, TurnsBackBeforeTheBorder) {
    struct Case {
        bool flying;
        Quat heading;  // towards +X, +Z, −X, or the corner
    } cases[] = {{false, Quat::Euler(0, 90, 0)}, {true, Quat::Euler(0, 90, 0)},
                 {false, Quat::Euler(0, 0, 0)},  {true, Quat::Euler(0, -90, 0)},
                 {true, Quat::Euler(0, 45, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flying " << c.flying << " heading "
                                        << (c.heading * Vec3::forward()).x << ","
                                        << (c.heading * Vec3::forward()).z);
        DragonCont* d = dragon({200, c.flying ? 30.0f : 0.1f, 200}, 10, false, c.heading, !c.flying);
        d->flying = c.flying;
        float closest = 1e9f;
        for (int i = 0; i < 40 * 32; ++i) {
            d->v = 1;
            steps(1);
            const Vec3 p = d->transform().position();
            closest = std::min({closest, p.x, 400 - p.x, p.z, 400 - p.z});
        }
        EXPECT_GT(closest, 0);
        EXPECT_GE(closest, d->bounds.edgeStop - 1);
        world().Destroy(&d->gameObject());
        steps(1);
    }
}

TEST_F(DragonEdgeTest, FlightCeilingKeepsTheGroundInView) {
    DragonCont* d = dragon({200, 30, 200}, 10, false, Quat::Euler(-30, 0, 0));
    d->rota = AnimationCurve::Linear(0, 0, 1, 1);  // no authority with the nose straight up
    d->flying = true;
    float highest = 0;
    for (int i = 0; i < 30 * 32; ++i) {
        d->v = 1;
        d->p = 1;  // pull up all the way
        d->h = 0.5f;  // circling, to stay away from the edge
        steps(1);
        const Vec3 at = d->transform().position();
        highest = std::max(highest, at.y - terrain_->SampleHeight(at));
    }
    EXPECT_LE(highest, d->bounds.ceiling + 5);  // the ground below is not flat
    EXPECT_GT(highest, d->bounds.ceiling - d->bounds.ceilingBand);
    // Held there nose level, not hanging on its tail.
    EXPECT_LT(d->transform().forward().y, 0.5f);
}

// A wall across the way, walked at down a slope, up it or on the level: the dragon stops at it
// and turns along it, and stays on its feet. Driven on into it, the wall's push turned a body
// that leans with the slope over on its nose (or reared it up); one that slid sideways along it
// rolled over. Something that can be pushed is no wall.
TEST_F(DragonTest, WalkingIntoAWallStopsItAndTurnsItAlongTheWallOnItsFeet) {
    struct Case {
        const char* what;
        float slope;    // degrees, the ground falling towards +z
        float heading;  // degrees of yaw off +z
        float wallZ;    // where the wall's face stands
        bool pushable;
        float turn = 0;  // the turn held meanwhile
    } cases[] = {
        {"down a slope, head on", 20, 0, 10, false},
        {"down a slope, at a slant", 20, 35, 10, false},
        {"down a slope, nearly along the wall, turning into it", 20, 80, 10, false, -0.3f},
        {"up a slope, head on", 20, 180, -10, false},
        {"on the level, at a slant", 0, -30, 10, false},
        {"on the level, a crate", 0, 0, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Quat tilt = Quat::Euler(c.slope, 0, 0);
        GameObject* ground = world().CreateGameObject("Slope");
        ground->transform().SetPositionAndRotation(tilt * Vec3(0, -1, 0), tilt);
        auto* plane = ground->AddComponent<BoxCollider>();
        plane->size = {400, 2, 400};
        // The wall: 6 high over the slope where it stands, 2 thick, its face at wallZ.
        const float side = c.wallZ > 0 ? 1.0f : -1.0f;
        const float foot = -std::tan(c.slope * Mathf::Deg2Rad) * c.wallZ;
        GameObject* wall = world().CreateGameObject("Wall");
        wall->transform().setPosition({0, foot + 2, c.wallZ + side});
        wall->AddComponent<BoxCollider>()->size = {400, c.pushable ? 3.0f : 10.0f, 2};
        if (c.pushable) wall->AddComponent<Rigidbody>()->mass = 5;

        DragonCont* d = dragon({0, 0.2f, 0}, 1, false,
                               Quat::Euler(0, c.heading, 0) * Quat::Euler(c.heading == 180 ? -c.slope : c.slope, 0, 0),
                               true);
        float lowest = 1, nearest = 1e9f;
        for (int i = 0; i < 6 * 32; ++i) {
            d->v = 1;
            d->h = c.turn;
            steps(1);
            lowest = std::min(lowest, d->transform().up().y);
            nearest = std::min(nearest, std::fabs(c.wallZ - d->transform().position().z));
        }
        EXPECT_GT(lowest, 0.8f) << "its up axis tipped that far from the vertical";
        const Vec3 fwd = d->transform().forward();
        if (c.pushable) {
            EXPECT_GT(wall->transform().position().z, c.wallZ + 10) << "it pushed the crate on";
        } else {
            EXPECT_GT(nearest, 0.5f) << "it kept off the wall";
            EXPECT_LT(std::fabs(fwd.z), 0.35f) << "it turned along the wall";
            EXPECT_GT(std::fabs(d->transform().position().x), 10) << "and walked on beside it";
        }
        for (GameObject* o : {ground, wall, &d->gameObject()}) world().Destroy(o);
        steps(1);
    }
}

TEST_F(DragonTest, InvertPitchAndLookSensitivityShapeTheHumanDragonsSteering) {
    struct Case {
        int invert, percent;
        float pitch, turn;  // what the controls give
        float p, h;         // what the dragon is told
    } cases[] = {
        {0, 100, 0.5f, 0.25f, 0.5f, 0.25f},
        {1, 100, 0.5f, 0.25f, -0.5f, 0.25f},   // pushing up dives
        {1, 100, -1.0f, 0.0f, 1.0f, 0.0f},
        {0, 200, 0.5f, -0.25f, 1.0f, -0.5f},   // twice as quick to turn and to climb
        {1, 50, 0.5f, 1.0f, -0.25f, 0.5f},
    };
    DragonCont* d = dragon({0, 50, 0}, 10, true);
    ASSERT_EQ(BasicPlayerController::pl.get(), d);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "invert " << c.invert << " sensitivity " << c.percent);
        PlayerSettings::set(PlayerSettings::kInvertPitch, c.invert);
        PlayerSettings::set(PlayerSettings::kLookSensitivity, c.percent);
        CrossInput::axisn[static_cast<std::size_t>(Axis::Pitch)] = c.pitch;
        CrossInput::axisn[static_cast<std::size_t>(Axis::Horizontal)] = c.turn;
        steps(1);
        EXPECT_FLOAT_EQ(d->p, c.p);
        EXPECT_FLOAT_EQ(d->h, c.h);
    }
    CrossInput::axisn = {};
    Prefs::global().DeleteAll();
    PlayerSettings::apply();
}

}  // namespace ew::test
