/*
 * Checks how a Hitable turns hits into lost health, floating damage numbers, a narrower bar and a
 * single death. The fixture supplies the template the numbers are made from; tests place
 * combatants, call Hit and search the world's objects for what appeared. Health, numbers and the
 * bar's width respond inside the Hit call, but the bar is first set up in a frame, and a number
 * needs frames to rise, fade and go.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "combat/DamageText.h"
#include "combat/Hitable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/TextMesh.h"

namespace ew {
namespace {

/// Records the order of death notifications.
class DyingHitable : public Hitable {
public:
    // Owned by the test and dereferenced unchecked in OnDead, so it has to be set before a hit
    // that can kill.
    std::vector<std::string>* order = nullptr;
    GameObject* killer = nullptr;
    void OnDead(GameObject* attacker) override {
        killer = attacker;
        order->push_back("OnDead");
    }
};

class HitableTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* t = world.CreateTemplate("HitText");
        t->AddComponent<TextMesh>();
        t->AddComponent<DamageText>();
    }
    Hitable* combatant(bool withBar, Vec3 barScale = {3, 0.5f, 1}) {
        GameObject* o = world.CreateGameObject("wolf");
        o->transform().setPosition({2, 0, 3});
        if (withBar) world.CreateGameObject("HP", &o->transform())->transform().setLocalScale(barScale);
        return o->AddComponent<Hitable>();
    }
    std::vector<std::string> numbers() const {
        std::vector<std::string> out;
        for (const auto& o : world.objects()) {
            // An object marked for destruction can still be in the world's list, so it is skipped;
            // the tests count a number as gone from that moment.
            if (auto* t = o->GetComponent<TextMesh>(); t && !o->destroying()) out.push_back(t->text);
        }
        return out;
    }
    World world;
};

TEST_F(HitableTest, DamageNumbersShowTenTimesTheHealthRemovedTruncated) {
    Hitable* h = combatant(false);
    h->showdamage = true;
    world.Tick(1.0f / 60);
    // The text is cut, not rounded: 2.57 gives 25.7 and shows 25, 0.05 gives 0.5 and shows 0. The
    // health loses the full fractions, 3.62 in total.
    for (float hit : {2.57f, 0.05f, 1.0f}) h->Hit(hit, nullptr);
    EXPECT_EQ(numbers(), (std::vector<std::string>{"25", "0", "10"}));
    EXPECT_NEAR(h->HP, 100 - 3.62f, 1e-4);
    GameObject* first = nullptr;
    // The loop ends on the last match, which is as good as the others: no frame has run since the
    // hits, so the numbers are still at their starting point.
    for (const auto& o : world.objects()) {
        if (o->GetComponent<TextMesh>()) first = o.get();
    }
    EXPECT_EQ(first->transform().position(), Vec3(2, 1, 3)) << "one unit above the combatant";
}

TEST_F(HitableTest, NoNumberWithoutShowdamage) {
    Hitable* h = combatant(false);
    h->Hit(5, nullptr);
    EXPECT_TRUE(numbers().empty());
}

TEST_F(HitableTest, DeathRunsOnDeadBeforeTheEventAndOnlyOnce) {
    GameObject* o = world.CreateGameObject("boar");
    world.CreateGameObject("HP", &o->transform());
    auto* h = o->AddComponent<DyingHitable>();
    std::vector<std::string> order;
    h->order = &order;
    h->addDeadTrigger(h, [&](Hitable* dead) {
        EXPECT_EQ(dead, h);
        order.push_back("deadtrigger");
    });
    world.Tick(1.0f / 60);
    GameObject* killer = world.CreateGameObject("player");
    // Health starts at 100, so this leaves 40 and the next hit leaves 0. If the third one counted,
    // health would be -40 and the order list would hold more than two entries.
    h->Hit(60, killer);
    h->Hit(40, killer);  // exactly 0 kills
    h->Hit(40, killer);  // already dead: nothing
    EXPECT_TRUE(h->Dead);
    EXPECT_FLOAT_EQ(h->HP, 0);
    EXPECT_EQ(h->killer, killer);
    EXPECT_EQ(order, (std::vector<std::string>{"OnDead", "deadtrigger"}));
    EXPECT_FLOAT_EQ(h->hpscale().x, 0);
}

TEST_F(HitableTest, TheBarFollowsHealthWithFullHealthAtTen) {
    struct Case {
        float hp;
        int maxhp;
        float hit;
        float startX, afterX;
    };
    // The width is 10 × health / maximum: 150 of 100 gives 15 and, after losing 10, 14; 80 of 200
    // gives 4.
    const Case cases[] = {
        {100, 0, 25, 10, 7.5f},   // maxhp taken from health
        {150, 100, 10, 15, 14},   // above the maximum: wider than 10, not clamped
        {80, 200, 0, 4, 4},
    };
    for (const auto& c : cases) {
        Hitable* h = combatant(true);
        // Both values are set before the first frame, which is when the bar gets its starting
        // width and a maximum of 0 is replaced by the health.
        h->HP = c.hp;
        h->maxhp = c.maxhp;
        world.Tick(1.0f / 60);
        GameObject* bar = &h->transform().Find("HP")->gameObject();
        EXPECT_FLOAT_EQ(bar->transform().localScale().x, c.startX);
        EXPECT_FLOAT_EQ(bar->transform().localScale().y, 0.5f) << "y and z stay as authored";
        h->Hit(c.hit, nullptr);
        EXPECT_FLOAT_EQ(bar->transform().localScale().x, c.afterX);
        if (c.maxhp == 0) {
            EXPECT_EQ(h->maxhp, 100);
        }
    }
}

TEST_F(HitableTest, WithoutABarMaxhpStaysAsSet) {
    Hitable* h = combatant(false);
    world.Tick(1.0f / 60);
    // The maximum is filled in only as part of setting up a bar, so code that divides by it cannot
    // count on it for a combatant without one.
    EXPECT_EQ(h->maxhp, 0);
}

TEST_F(HitableTest, ADamageNumberLivesJustOverASecond) {
    Hitable* h = combatant(false);
    h->showdamage = true;
    h->Hit(1, nullptr);
    ASSERT_EQ(numbers().size(), 1u);
    // 0.25 s frames add up to exactly 1.0 in the fourth: still shown then, gone after the fifth.
    for (int i = 0; i < 4; ++i) world.Tick(0.25f);
    EXPECT_EQ(numbers().size(), 1u);
    world.Tick(0.25f);
    EXPECT_TRUE(numbers().empty());
}

TEST_F(HitableTest, ADamageNumberRisesAndFades) {
    Hitable* h = combatant(false);
    h->showdamage = true;
    h->Hit(1, nullptr);
    GameObject* number = nullptr;
    for (const auto& o : world.objects()) {
        if (o->GetComponent<DamageText>()) number = o.get();
    }
    ASSERT_NE(number, nullptr);
    for (int i = 0; i < 3; ++i) world.Tick(0.25f);  // placed at 0, 0.25, 0.5 s; faded at 0.75 s
    // The number starts at 1 and normally ends at 2, so halfway is 1.5.
    EXPECT_NEAR(number->transform().position().y, 1.5f, 1e-4) << "halfway up the ease";
    EXPECT_NEAR(number->GetComponent<TextMesh>()->color.a, 0.5f, 1e-4) << "halfway through the fade";
}

TEST_F(HitableTest, ADamageNumberRisesClearAboveItsCombatantsBar) {
    // The bar sits over the head; a number starts one unit up, inside a tall body.
    struct Case {
        const char* who;
        float barHeight;  // the "HP" child above the feet
        float top;        // where the number's rise must end, at least
    } cases[] = {
        {"a short one keeps the usual rise", 0.5f, 2},
        {"a goblin", 2.25f, 3.25f},
        {"a troll", 4.1f, 5.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        GameObject* o = world.CreateGameObject("monster");
        o->transform().setPosition({2, 0, 3});
        world.CreateGameObject("HP", &o->transform())->transform().setLocalPosition({0, c.barHeight, 0});
        auto* h = o->AddComponent<Hitable>();
        h->showdamage = true;
        // This frame lets the Hitable set itself up with its bar before the hit creates the
        // number.
        world.Tick(1.0f / 60);
        h->Hit(1, nullptr);
        GameObject* number = nullptr;
        for (const auto& n : world.objects()) {
            if (n->GetComponent<DamageText>() && !n->destroying()) number = n.get();
        }
        ASSERT_NE(number, nullptr);
        EXPECT_FLOAT_EQ(number->transform().position().y, 1) << "it still appears one unit up";
        float highest = 0, last = 0;
        bool rising = true;
        // The number is destroyed during the loop below. The Ref then yields null, where the raw
        // pointer would dangle.
        const Ref<GameObject> alive = number;
        // Two seconds outlast a number's life of just over one, so the loop normally leaves
        // through the break and the whole rise has been seen.
        for (int frame = 0; frame < 120; ++frame) {
            world.Tick(1.0f / 60);
            if (!alive.get() || alive.get()->destroying()) break;
            const float y = alive.get()->transform().position().y;
            rising = rising && y >= last - 1e-5f;
            last = y;
            highest = std::max(highest, y);
        }
        EXPECT_TRUE(rising);
        EXPECT_GE(highest, c.top - 0.02f);
        EXPECT_LE(highest, std::max(c.top, 2.0f) + 0.05f) << "and no higher than it needs";
        // Cleared away, with a frame to carry it out, so that the next case starts without this
        // monster in the world.
        world.Destroy(o);
        world.Tick(1.0f / 60);
    }
}

}  // namespace
}  // namespace ew
