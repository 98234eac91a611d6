/*
 * Tests two parts of the settings screen: the row of quality buttons and the button that leads to
 * the store page for a rating. The quality tests set a level, build a row, step a frame so that
 * the row reads that level, then send clicks and compare which buttons can be clicked. The rating
 * tests catch the links that would be opened and check them together with the stored key. Quality
 * level and preferences are process-wide, so each test sets the ones it relies on first.
 */
#include <gtest/gtest.h>

#include "FlowFixture.h"
#include "TempStore.h"
#include "flow/QualityButtons.h"
#include "flow/RateApp.h"
#include "platform/core/GameObject.h"
#include "platform/services/StoreLink.h"
#include "platform/ui/Button.h"
#include "ui/NGotoObject.h"

namespace ew {
namespace {

struct SettingsFixture : ::testing::Test {
    test::FlowWorld f;
    test::TempStore store;
    // Links caught in the order they were requested; nothing is really opened during a test.
    std::vector<std::string> opened;

    void SetUp() override {
        StoreLink::setOpener([this](const std::string& link) { opened.push_back(link); });
        StoreLink::setStoreBase("https://store.example/details");
    }
    // The opener holds a pointer to this fixture, so it must be removed before the fixture is
    // destroyed.
    void TearDown() override { StoreLink::setOpener(nullptr); }

    // Builds a row whose button at index i stands for qualitys[i], and adds the buttons to out in
    // that order. The two counts may differ on purpose. Call it before stepping the frame in which
    // the row sets itself up.
    QualityButtons& selector(std::vector<int> qualitys, int buttons, std::vector<ui::Button*>& out) {
        GameObject* row = f.world.CreateGameObject("Quality Buttons");
        auto* q = row->AddComponent<QualityButtons>();
        q->qualitys = std::move(qualitys);
        for (int i = 0; i < buttons; ++i) {
            GameObject* b = f.world.CreateGameObject("btnQuality" + std::to_string(i), &row->transform());
            out.push_back(b->AddComponent<ui::Button>());
        }
        return *q;
    }
    // True for each button that accepts clicks; the button of the level in force shows up as the
    // one false.
    static std::vector<bool> clickable(const std::vector<ui::Button*>& buttons) {
        std::vector<bool> out;
        for (auto* b : buttons) out.push_back(b->interactable);
        return out;
    }
};

// Level 2 is the second of {0, 2, 5}, so the middle button starts out disabled. Choosing the third
// applies level 5, saves it and moves the disabled state there.
TEST_F(SettingsFixture, TheLevelInForceIsNotClickableAndAChoiceAppliesAndIsSaved) {
    QualitySettings::SetQualityLevel(2);
    std::vector<ui::Button*> b;
    QualityButtons& q = selector({0, 2, 5}, 3, b);
    f.frames(1);
    EXPECT_EQ(clickable(b), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(q.current(), b[1]);
    q.QualityButtons_sendit(&b[2]->gameObject());
    EXPECT_EQ(clickable(b), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 5);
    EXPECT_EQ(store.onDisk().GetInt("quality", -1), 5) << "saved at once";
    // Through the click event the selector added to each button.
    b[0]->gameObject().GetComponent<OnClickEvent>()->sendit(&b[0]->gameObject());
    EXPECT_EQ(clickable(b), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
}

// Level 3 is not among {0, 2, 5}, so there is no current button and none is disabled.
TEST_F(SettingsFixture, NoMatchingLevelLeavesEveryButtonClickable) {
    QualitySettings::SetQualityLevel(3);
    std::vector<ui::Button*> b;
    QualityButtons& q = selector({0, 2, 5}, 3, b);
    f.frames(1);
    EXPECT_EQ(clickable(b), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(q.current(), nullptr);
}

// Three buttons share two levels, so the one at index 2 has none. It is reported once by name, and
// a click on it leaves level 1 and the disabled first button as they were.
TEST_F(SettingsFixture, AButtonWithoutALevelIsAnErrorAndChoosesNothing) {
    QualitySettings::SetQualityLevel(1);
    std::vector<ui::Button*> b;
    QualityButtons& q = selector({1, 3}, 3, b);
    f.frames(1);
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_NE(f.errors[0].find("btnQuality2"), std::string::npos) << f.errors[0];
    q.QualityButtons_sendit(&b[2]->gameObject());
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    EXPECT_EQ(clickable(b), (std::vector<bool>{false, true, true}));
}

TEST_F(SettingsFixture, AButtonWithItsOwnClickEventIsNotSubscribed) {
    QualitySettings::SetQualityLevel(0);
    std::vector<ui::Button*> b;
    GameObject* row = f.world.CreateGameObject("Quality Buttons");
    GameObject* own = f.world.CreateGameObject("btnOwn", &row->transform());
    b.push_back(own->AddComponent<ui::Button>());
    // Added before the first frame, so the row finds a click event already there and leaves it
    // alone. Sending it must therefore not apply level 4.
    auto* event = own->AddComponent<OnClickEvent>();
    row->AddComponent<QualityButtons>()->qualitys = {4};
    f.frames(1);
    event->sendit(own);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
}

// The invitation's visibility is decided at the start from the stored key; clicking records the
// rating but hides nothing until then. Without a key the page still opens, but nothing is
// recorded.
TEST_F(SettingsFixture, RatingOpensTheStorePageAndHidesTheInvitationFromTheNextStart) {
    struct Case {
        const char* what;
        std::string key;
        int stored;
        bool invitationAtStart;
        bool storedAfter;
    };
    const Case cases[] = {
        {"no key: nothing recorded or hidden", "", 0, true, false},
        {"not rated yet", "rated", 0, true, true},
        {"rated before", "rated", 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        opened.clear();
        // Each row starts from empty preferences, or the rating stored by the row before would
        // hide the next invitation.
        Prefs::global().DeleteAll();
        if (c.stored) Prefs::global().SetInt("rated", c.stored);
        GameObject* invitation = f.world.CreateGameObject("Invitation");
        auto* rate = f.world.CreateGameObject("btnRate")->AddComponent<RateApp>();
        rate->key = c.key;
        rate->todisable = invitation;
        f.frames(1);
        EXPECT_EQ(invitation->activeSelf(), c.invitationAtStart);
        rate->Click();
        rate->Click();
        EXPECT_EQ(invitation->activeSelf(), c.invitationAtStart) << "not hidden at once";
        EXPECT_EQ(store.onDisk().GetInt("rated", 0), c.storedAfter ? 1 : 0);
        // Two clicks open the page twice: having rated already does not block the link.
        EXPECT_EQ(opened, (std::vector<std::string>(2, "https://store.example/details?id=com.emberwing.game")));
    }
}

// None of these is a plain dotted package name: one carries shell text, one a second query, one
// has no dot and one a path. Each must give one error and no link.
TEST_F(SettingsFixture, ABadPackageIdentifierOpensNothing) {
    for (const char* id : {"com.game;rm -rf ~", "com.game?id=other", "game", "com.game/../x"}) {
        SCOPED_TRACE(id);
        opened.clear();
        // Cleared in each pass so that the count of one applies to this identifier alone.
        f.errors.clear();
        ProjectSettings::current().services["packageIdentifier"] = id;
        auto* rate = f.world.CreateGameObject("btnRate")->AddComponent<RateApp>();
        f.frames(1);
        rate->Click();
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(f.errors.size(), 1u);
    }
}

}  // namespace
}  // namespace ew
