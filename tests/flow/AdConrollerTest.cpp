/*
 * Drives the advert controller and the house interstitial through scene loads and checks when an
 * advert is shown, skipped or fetched. FlowWorld ticks its world in steps of 1/60 second and calls
 * `build` for each loaded scene, so a test only picks the loads and the seconds between them.
 * Loads are immediate while a fetch needs frames to pass, so the order of LoadSceneNow and seconds
 * decides whether an advert is ready.
 */
#include <gtest/gtest.h>

#include <functional>

#include "FlowFixture.h"
#include "flow/AdConroller.h"
#include "flow/HouseAdvert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"

namespace ew {
namespace {

struct AdFixture : ::testing::Test {
    test::FlowWorld f;
    // Gains one entry per scene load, so index 0 belongs to the first scene.
    std::vector<Ref<GameObject>> placeholders;

    void SetUp() override {
        // The constructor of f has already reset the advert service, so the fetch time is set
        // after that reset.
        Advertising::setFetchSeconds(0.5f);
        // Every scene carries a controller, as the menu does; each has a placeholder to hide.
        f.build = [this](World& w, int) {
            GameObject* placeholder = w.CreateGameObject("Advert Placeholder");
            placeholders.push_back(placeholder);
            GameObject* o = w.CreateGameObject("Adverts");
            o->AddComponent<AdConroller>()->loadingad = placeholder;
        };
    }
    // Controllers already marked for destruction are left out, so a surplus copy on its way out
    // does not count.
    int controllers() {
        std::vector<AdConroller*> all;
        f.world.FindObjectsOfType(all);
        int live = 0;
        for (AdConroller* c : all) live += c->destroying() ? 0 : 1;
        return live;
    }
};

TEST_F(AdFixture, TheStartAdvertComesTwoSecondsOfGameTimeAfterTheStart) {
    f.world.LoadSceneNow(0);
    // 1.95 s is 117 frames and the following 0.1 s is 6 more, so the checks fall at 1.95 s and
    // 2.05 s, either side of the two-second mark.
    f.seconds(1.95f);
    EXPECT_EQ(Advertising::shownCount(), 0);
    f.seconds(0.1f);
    EXPECT_EQ(Advertising::shownCount(), 1);
    EXPECT_FALSE(placeholders[0]->activeSelf()) << "the placeholder is hidden at the start";
}

TEST_F(AdFixture, OnlyLoadingIndexZeroAgainShowsAnAdvertOrFetchesOne) {
    f.world.LoadSceneNow(0);
    f.seconds(3);  // the start advert, and the next one fetched after it
    ASSERT_EQ(Advertising::shownCount(), 1);
    ASSERT_TRUE(Advertising::IsAvailable());
    f.world.LoadSceneNow(1);
    f.world.LoadSceneNow(2);
    EXPECT_EQ(Advertising::shownCount(), 1) << "other scenes trigger nothing";
    f.world.LoadSceneNow(0);
    EXPECT_EQ(Advertising::shownCount(), 2);
    // No frame runs between these two loads, so the fetch of 0.5 s gets no time to finish; the 0.6
    // s below is enough.
    f.world.LoadSceneNow(1);
    f.world.LoadSceneNow(0);  // none ready yet: fetched for next time, nothing waits
    EXPECT_EQ(Advertising::shownCount(), 2);
    f.seconds(0.6f);
    EXPECT_TRUE(Advertising::IsAvailable());
}

TEST_F(AdFixture, OneControllerSurvivesEveryLoad) {
    f.world.LoadSceneNow(0);
    f.frames(1);
    Ref<AdConroller> first = AdConroller::instance();
    ASSERT_TRUE(first);
    for (int index : {1, 0, 0, 3}) {
        f.world.LoadSceneNow(index);
        f.frames(2);
        EXPECT_EQ(controllers(), 1) << "after loading " << index;
        EXPECT_EQ(AdConroller::instance(), first.get());
    }
    // The loads above take 9 frames, 0.15 s, so the returns to index 0 find nothing fetched and
    // the advert counted is the start advert at 2 s.
    f.seconds(2.5f);
    EXPECT_EQ(Advertising::shownCount(), 1) << "one start advert: the copies start none";
}

TEST(AdConrollerTest, ABadPublisherIdIsOneErrorAndNoAdverts) {
    // The second id has the length of the fixture's own but capital letters; the third has
    // lower-case digits but only 16 of them.
    for (const char* id : {"", "0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef"}) {
        SCOPED_TRACE(id);
        test::FlowWorld f;
        Advertising::setFetchSeconds(0.5f);
        ProjectSettings::current().services["publisherId"] = id;
        f.build = [](World& w, int) { w.CreateGameObject("Adverts")->AddComponent<AdConroller>(); };
        f.world.LoadSceneNow(0);
        f.seconds(3);
        f.world.LoadSceneNow(1);
        f.world.LoadSceneNow(0);
        f.seconds(1);
        AdConroller::LevelLoad();
        EXPECT_EQ(Advertising::shownCount(), 0);
        // Three loads and a direct LevelLoad must still log a single error. The size is asserted
        // because errors[0] is read next.
        ASSERT_EQ(f.errors.size(), 1u);
        EXPECT_NE(f.errors[0].find("publisherId"), std::string::npos) << f.errors[0];
    }
}

TEST_F(AdFixture, LevelLoadShowsOnlyAReadyAdvert) {
    f.world.LoadSceneNow(0);
    f.frames(1);
    AdConroller::LevelLoad();
    EXPECT_EQ(Advertising::shownCount(), 0) << "not fetched yet: skipped";
    // By now 37 frames have run, about 0.62 s: past the fetch but well before the start advert at
    // 2 s, so the advert counted is LevelLoad's.
    f.seconds(0.6f);
    AdConroller::LevelLoad();
    EXPECT_EQ(Advertising::shownCount(), 1);
}

TEST(HouseAdvertTest, TheInterstitialClosesOnlyAfterItsWaitAndNeverStopsTheGame) {
    test::FlowWorld f(4);
    ProjectSettings::current().scenes[1].name = "Valley";
    ProjectSettings::current().scenes[3].name = "Free Flight";
    f.build = [](World& w, int) {
        GameObject* o = w.CreateGameObject("Adverts");
        o->AddComponent<AdConroller>();
        o->AddComponent<HouseAdvert>()->closeSeconds = 3;
    };
    Advertising::setFetchSeconds(0.5f);
    f.world.LoadSceneNow(0);
    Ref<HouseAdvert> house = f.world.FindObjectOfType<HouseAdvert>();
    f.seconds(2.05f);
    ASSERT_TRUE(house->showing()) << "the start advert is drawn";
    EXPECT_TRUE(house->advertisedScene() == 1 || house->advertisedScene() == 3);
    EXPECT_EQ(Time::timeScale(), 1.0f) << "the game goes on behind it";
    std::function<GameObject*(GameObject&)> find = [&](GameObject& o) -> GameObject* {
        if (o.name == "btnAdvertClose") return &o;
        for (Transform* c : o.transform().children()) {
            if (GameObject* g = find(c->gameObject())) return g;
        }
        return nullptr;
    };
    Ref<GameObject> close = find(*house->showing());
    ASSERT_TRUE(close);
    EXPECT_FALSE(close->GetComponent<ui::Button>()->interactable);
    // The advert came up at about 2 s and the clock stands at 2.05 s, so this brings it to roughly
    // 2.95 s on screen, just short of closeSeconds; the next 0.2 s passes it.
    f.seconds(2.9f);
    EXPECT_FALSE(close->GetComponent<ui::Button>()->interactable);
    f.seconds(0.2f);
    EXPECT_TRUE(close->GetComponent<ui::Button>()->interactable);
    close->GetComponent<ui::Button>()->onClick();
    f.frames(1);
    EXPECT_FALSE(house->showing());
    // Back to the menu: the next advert advertises another scene.
    const int before = house->advertisedScene();
    f.world.LoadSceneNow(1);
    f.world.LoadSceneNow(0);
    ASSERT_TRUE(house->showing()) << "the interstitial survives with the controller";
    EXPECT_NE(house->advertisedScene(), before);
}

}  // namespace
}  // namespace ew
