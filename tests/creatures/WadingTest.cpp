// Creatures in the Valley's water: they wade in the shallows of the lake and in the river,
// standing on the bed with their legs under the surface, and the deep lake is not walked into.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../flow/GameWorld.h"
#include "app/ContentLoader.h"
#include "creatures/BasicPlayerController.h"
#include "creatures/MobController.h"
#include "creatures/TerrainGround.h"
#include "dragon/DragonCont.h"
#include "platform/core/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/World.h"
#include "platform/math/Mathf.h"
#include "platform/math/Random.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Terrain.h"
#include "ui/GameGUI.h"

namespace ew::test {
namespace {

/// Where something stands in the water.
struct Wet {
    float bed;      // the ground under it
    float surface;  // the water over it
};

/// Where a walk into the water starts, and which way it goes.
struct Walk {
    const char* from;
    Vec3 start;
    Vec3 facing;
};

/// The Valley as the game builds it, headless, seeded, at 60 frames a second, with
/// the player's dragon and the lake's middle at hand.
class Wading : public ::testing::Test, protected GameWorld {
  protected:
    void SetUp() override {
        load("Valley");
        seconds(0.2f);
        terrain = Terrain::activeTerrain();
        ASSERT_NE(terrain, nullptr);
        ground = terrain->GetComponent<TerrainGround>();
        ASSERT_NE(ground, nullptr);
        ASSERT_GT(ground->deepWater, 0.3f);
        Player* p = BasicPlayerController::pl.get();
        ASSERT_NE(p, nullptr);
        dragon = dynamic_cast<DragonCont*>(p);
        ASSERT_NE(dragon, nullptr) << "the player is the dragon";
        // Steered by the test, not by the keys or the joystick.
        dragon->GetComponent<BasicPlayerController>()->setEnabled(false);
        // Out of the way of the regions' monsters, which would come and push.
        for (MobController* m : mobs()) m->gameObject().SetActive(false);
    }
    void seconds(float s, float forward = 0) {
        for (int i = 0; i < static_cast<int>(s * 60); ++i) step(forward, 0);
    }
    /// One frame with the dragon's controls at `forward` and `turn`.
    void step(float forward, float turn) {
        if (dragon) {
            dragon->v = forward;
            dragon->h = turn;
        }
        world.Tick(1.0f / 60);
    }
    std::vector<MobController*> mobs() {
        std::vector<MobController*> all;
        world.FindObjectsOfType(all);
        return all;
    }
    Wet wet(const Vec3& p) {
        const Vec3 o = terrain->transform().position();
        return {terrain->SampleHeight(p) + o.y, terrain->waterSurfaceAt(p.x - o.x, p.z - o.z) + o.y};
    }
    float depth(const Vec3& p) {
        const Wet w = wet(p);
        return w.surface - w.bed;
    }
    /// Out from the lake's middle along a compass bearing, the first point whose water is
    /// no deeper than `d`.
    Vec3 shallows(float bearing, float d) {
        const Vec3 dir(std::sin(bearing * Mathf::Deg2Rad), 0, std::cos(bearing * Mathf::Deg2Rad));
        for (float r = 0; r < 200; r += 0.25f) {
            Vec3 p = lake + dir * r;
            if (depth(p) <= d) {
                p.y = wet(p).bed + 0.05f;
                return p;
            }
        }
        ADD_FAILURE() << "no shore at bearing " << bearing;
        return lake;
    }
    /// A point of the river a fraction of the way down its course, just off its middle.
    Vec3 river(float fraction) {
        const std::vector<RiverSection>& course = terrain->riverCourse();
        const float wanted = course.back().distance * fraction;
        const RiverSection* s = &course.back();
        for (const RiverSection& c : course) {
            if (c.distance >= wanted) {
                s = &c;
                break;
            }
        }
        Vec3 p = s->centre + s->side * (s->halfWidth * 0.4f) + terrain->transform().position();
        p.y = wet(p).bed + 0.05f;
        return p;
    }
    /// The deep water's edges as a player meets them: from the lake's shores straight out and
    /// at a slant, from the start down the river's last steep stretch past its mouth, down the
    /// river into the lake, and from the bank at the mouth.
    std::vector<Walk> edgeWalks() {
        std::vector<Walk> walks;
        for (float bearing : {180.0f, 90.0f, 270.0f, 0.0f}) {
            const Vec3 p = shallows(bearing, 0.3f);
            walks.push_back({bearing == 180  ? "the southern shore"
                             : bearing == 90 ? "the eastern shore"
                             : bearing == 0  ? "the northern shore"
                                             : "the western shore",
                             p, lake - p});
        }
        const Vec3 slant = shallows(200, 0.3f);
        walks.push_back({"the south-western shore at a slant", slant,
                         Quat::Euler(0, 40, 0) * (lake - slant)});
        const std::vector<RiverSection>& course = terrain->riverCourse();
        const Transform& start = world.Find("startpos")->transform();
        // The mouth: where the river's water comes down to the lake's.
        const RiverSection* mouth = &course.back();
        for (const RiverSection& c : course) {
            if (c.centre.y <= terrain->waterLevel + 0.01f) {
                mouth = &c;
                break;
            }
        }
        const Vec3 o = terrain->transform().position();
        Vec3 bank = mouth->centre + mouth->side * (mouth->halfWidth + 3) + o;
        bank.y = wet(bank).bed + 0.05f;
        const Vec3 downstream(-mouth->side.z, 0, mouth->side.x);
        const Vec3 down = river(0.8f), below = river(0.81f);
        walks.push_back({"the start, down the river's last stretch", start.position(),
                         start.forward()});
        walks.push_back({"down the river into the lake", down, below - down});
        walks.push_back({"the bank at the river's mouth", bank, downstream - mouth->side * 0.5f});
        return walks;
    }
    /// Puts something at `p`, facing along `facing`, still.
    static void place(GameObject& o, const Vec3& p, const Vec3& facing) {
        o.transform().setPosition(p);
        o.transform().setRotation(Quat::LookRotation(facing, Vec3::up()));
        if (auto* body = o.GetComponent<Rigidbody>()) {
            body->setVelocity(Vec3::zero());
            body->setAngularVelocity(Vec3::zero());
        }
    }
    GameObject* wolf(const Vec3& p) {
        GameObject* t = world.findTemplate("Wolf");
        EXPECT_NE(t, nullptr);
        return world.Instantiate(*t, p, Quat::identity());
    }
    /// Feet (the object's origin) under the water and on, not in, the bed.
    void expectWading(const GameObject& o, const char* who) {
        const Vec3 at = o.transform().position();
        const Wet w = wet(at);
        EXPECT_LT(at.y, w.surface - 0.05f) << who << ": its feet are under the water";
        EXPECT_GT(at.y, w.bed - 0.1f) << who << ": it stands on the bed, not in it";
        EXPECT_LT(at.y, w.bed + 0.3f) << who << ": on the bed, not over it";
    }

    Terrain* terrain = nullptr;
    TerrainGround* ground = nullptr;
    DragonCont* dragon = nullptr;
    const Vec3 lake{500, 0, 500};
};

struct Spot {
    const char* where;
    float bearing;  // the lake's shallows at this bearing from its middle; below 0: the river
    float fraction; // how far down the river
};
void PrintTo(const Spot& s, std::ostream* os) { *os << s.where; }

class WadingSpots : public Wading, public ::testing::WithParamInterface<Spot> {};

TEST_P(WadingSpots, TheDragonAndAWolfStandInTheWaterOnTheBedWithoutSinking) {
    const Spot& s = GetParam();
    Vec3 here, there;
    if (s.bearing >= 0) {
        here = shallows(s.bearing, 0.45f);
        there = shallows(s.bearing + 2, 0.45f);
    } else {
        here = river(s.fraction);
        there = river(s.fraction + 3 / terrain->riverCourse().back().distance);
    }
    ASSERT_GT(depth(here), 0.2f) << "a spot in the water";
    place(dragon->gameObject(), here, there - here);
    // A wolf beside it, going for it.
    GameObject* w = wolf(there);
    w->GetComponent<MobController>()->target = dragon;
    seconds(2);
    expectWading(dragon->gameObject(), "the dragon");
    expectWading(*w, "the wolf");
    // Standing still in the water, it stays where it is: no sinking, no bobbing.
    const Vec3 before = dragon->transform().position();
    float low = before.y, high = before.y;
    for (int i = 0; i < 60; ++i) {
        seconds(1.0f / 60);
        low = std::min(low, dragon->transform().position().y);
        high = std::max(high, dragon->transform().position().y);
    }
    EXPECT_LT(high - low, 0.05f) << "the dragon bobs in the water";
    EXPECT_LT((dragon->transform().position() - before).magnitude(), 0.1f);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

INSTANTIATE_TEST_SUITE_P(Spots, WadingSpots,
                         ::testing::Values(Spot{"the lake's southern shallows", 185, 0},
                                           Spot{"the lake's eastern shallows", 95, 0},
                                           Spot{"the lake's western shallows", 275, 0},
                                           Spot{"the upper river", -1, 0.2f},
                                           Spot{"the middle river", -1, 0.5f},
                                           Spot{"the lower river", -1, 0.85f}));

TEST_F(Wading, TheDragonWalkingOutIntoTheLakeGoesNoFurtherThanTheShallows) {
    const Vec3 start = shallows(180, 0.1f);
    place(dragon->gameObject(), start, lake - start);
    float deepest = 0;
    for (int i = 0; i < 60; ++i) {
        seconds(0.1f, 1);
        const Vec3 at = dragon->transform().position();
        deepest = std::max(deepest, depth(at));
        ASSERT_LT(depth(at), ground->deepWater + 0.15f) << "out into the deep after " << i * 0.1f << " s";
        ASSERT_GT(at.y, wet(at).bed - 0.1f) << "sank into the bed after " << i * 0.1f << " s";
    }
    // It went in up to where the deep water starts (and was turned aside there).
    EXPECT_GT(deepest, ground->deepWater - 0.2f);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(Wading, TheDragonWalkingIntoTheDeepWaterEdgeStaysOnItsFeetAndWalksOutAgain) {
    // Walking on against the edge of the deep lake it is turned aside or walks on, and is
    // never tipped over; then it turns round and walks back out of the water.
    for (const Walk& w : edgeWalks()) {
        SCOPED_TRACE(w.from);
        place(dragon->gameObject(), w.start, w.facing);
        seconds(0.5f);  // the controls let go after the last walk
        place(dragon->gameObject(), w.start, w.facing);
        float lowest = 1, deepest = 0;
        for (int i = 0; i < 10 * 60; ++i) {
            step(1, 0);
            const Vec3 at = dragon->transform().position();
            lowest = std::min(lowest, dragon->transform().up().y);
            deepest = std::max(deepest, terrain->waterLevel + terrain->transform().position().y -
                                            wet(at).bed);
            ASSERT_GT(at.y, wet(at).bed - 0.1f) << "sank into the bed after " << i / 60.0f << " s";
        }
        EXPECT_GT(lowest, 0.8f) << "its up axis tipped that far from the vertical";
        EXPECT_LT(deepest, ground->deepWater + 0.15f) << "it went out into the deep lake";
        // Back the way it came, as a player steers: turning towards the start, walking when
        // facing it well enough.
        bool ashore = false;
        for (int i = 0; i < 12 * 60 && !ashore; ++i) {
            const Vec3 at = dragon->transform().position();
            const Vec3 fwd = dragon->transform().forward();
            const Vec3 back = Vec3(w.start.x - at.x, 0, w.start.z - at.z).normalized();
            const Vec3 flat = Vec3(fwd.x, 0, fwd.z).normalized();
            const float right = Vec3::Cross(flat, back).y, ahead = Vec3::Dot(flat, back);
            step(ahead > 0.7f ? 1.0f : 0.0f, ahead < 0 ? (right < 0 ? -1.0f : 1.0f)
                                                      : std::clamp(right * 3, -1.0f, 1.0f));
            lowest = std::min(lowest, dragon->transform().up().y);
            ashore = depth(dragon->transform().position()) < 0;
        }
        EXPECT_TRUE(ashore) << "it did not get back out of the water";
        EXPECT_GT(lowest, 0.8f) << "it tipped over walking out";
    }
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(Wading, WolvesChasingTheDragonOutIntoTheDeepStopAtItsEdge) {
    // The dragon (say it landed there) stands in the deep lake, a little way past the edge,
    // on the floor that holds whatever gets there at the depth of the edge.
    const Vec3 edge = shallows(180, ground->deepWater);
    const Vec3 out = lake + (edge - lake).normalized() * ((edge - lake).magnitude() - 6);
    place(dragon->gameObject(), out + Vec3(0, 0.5f, 0), lake - out);
    std::vector<GameObject*> pack;
    for (float bearing : {175.0f, 180.0f, 185.0f}) {
        GameObject* w = wolf(shallows(bearing, 0.1f));
        w->GetComponent<MobController>()->target = dragon;
        pack.push_back(w);
    }
    seconds(7);
    // Held at the edge they neither bob nor shake.
    std::vector<float> low(pack.size(), 1e9f), high(pack.size(), -1e9f);
    for (int i = 0; i < 60; ++i) {
        seconds(1.0f / 60);
        for (std::size_t k = 0; k < pack.size(); ++k) {
            low[k] = std::min(low[k], pack[k]->transform().position().y);
            high[k] = std::max(high[k], pack[k]->transform().position().y);
        }
    }
    for (std::size_t k = 0; k < pack.size(); ++k)
        EXPECT_LT(high[k] - low[k], 0.1f) << "wolf " << k << " bobs at the edge";
    const Vec3 d = dragon->transform().position();
    const Wet dw = wet(d);
    EXPECT_NEAR(d.y, dw.surface - ground->deepWater, 0.15f) << "the dragon is not at the bottom";
    for (GameObject* w : pack) {
        const Vec3 at = w->transform().position();
        SCOPED_TRACE(at.x);
        EXPECT_LT(depth(at), ground->deepWater + 0.15f) << "a wolf went out into the deep";
        EXPECT_GT(at.y, wet(at).bed - 0.1f) << "a wolf sank into the bed";
        EXPECT_LT((at - d).magnitude(), 15) << "it came as near as the water allows";
    }
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(Wading, MonstersChasingTheDragonDownToTheRiversMouthStopAtTheDeepWatersEdge) {
    // The dragon stands out in the deep lake past the mouth, straight ahead of the start; each
    // kind of chasing monster comes after it down the river's last stretch and down the bank
    // east of the mouth, and stands in the shallows at the edge: upright, on the bed, still.
    const Vec3 from = world.Find("startpos")->transform().position();
    const Vec3 ahead = Quat::Euler(0, -25, 0) * Vec3::forward();
    const float level = terrain->waterLevel + terrain->transform().position().y;
    Vec3 edge = from;
    while (level - wet(edge).bed < ground->deepWater && (edge - from).magnitude() < 200)
        edge = edge + ahead * 0.25f;
    ASSERT_LT((edge - from).magnitude(), 200) << "no deep water ahead of the start";
    const Vec3 out = edge + ahead * 6;
    place(dragon->gameObject(), Vec3(out.x, level - ground->deepWater + 0.5f, out.z), ahead);
    for (const char* kind : {"Wolf", "Boar", "Troll"}) {
        SCOPED_TRACE(kind);
        GameObject* t = world.findTemplate(kind);
        ASSERT_NE(t, nullptr);
        std::vector<GameObject*> pack;
        for (const Vec3& p : {from + Vec3(0, 1, 0), edge - ahead * 20 + Vec3(4, 8, 0)}) {
            GameObject* m = world.Instantiate(*t, Vec3(p.x, wet(p).bed + 0.5f, p.z), Quat::identity());
            m->GetComponent<MobController>()->target = dragon;
            pack.push_back(m);
        }
        seconds(8);
        std::vector<float> low(pack.size(), 1e9f), high(pack.size(), -1e9f);
        for (int i = 0; i < 60; ++i) {
            seconds(1.0f / 60);
            for (std::size_t k = 0; k < pack.size(); ++k) {
                const Transform& m = pack[k]->transform();
                low[k] = std::min(low[k], m.position().y);
                high[k] = std::max(high[k], m.position().y);
                EXPECT_GT(m.up().y, 0.95f) << kind << " " << k << " tipped";
            }
        }
        for (std::size_t k = 0; k < pack.size(); ++k) {
            const Vec3 at = pack[k]->transform().position();
            SCOPED_TRACE(testing::Message() << "monster " << k << " at " << at.x << ", " << at.z);
            EXPECT_LT(high[k] - low[k], 0.1f) << "it bobs at the edge";
            EXPECT_LT(level - wet(at).bed, ground->deepWater + 0.15f) << "it went out into the deep";
            EXPECT_GT(at.y, wet(at).bed - 0.1f) << "it sank into the bed";
            EXPECT_GT(level - wet(at).bed, 0.3f) << "it came down into the water after the dragon";
            world.Destroy(pack[k]);
        }
        seconds(0.1f);
    }
    EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace
}  // namespace ew::test
