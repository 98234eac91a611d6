/*
 * Tests a global registry that maps string keys to shared entries, where one entry can hold a
 * getter and a list of actions. Actions made by the fixture's `note` append to `calls`, so a test
 * can compare exactly which ones ran, in what order and with what first argument. Several tests
 * also keep the `shared_ptr` from `GetVal`, as a widget would, to tell the entry itself apart from
 * its key in the registry. The last two tests need no registry and check how a `GValue` turns into
 * text and into a number.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "ui/GameGUI.h"

namespace ew::test {

/// Any component, to own callbacks.
class GameGUIOwner : public Component {
    EW_COMPONENT(GameGUIOwner, Component)
};

EW_REGISTER_COMPONENT(GameGUIOwner)

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Passed to the tick that follows each Destroy; no expectation depends on its length.
constexpr float kFrame = 1.0f / 60;

// The registry is global: every test starts and ends with it empty, so no
// callback outlives the locals it captured.
class GameGUITest : public ::testing::Test {
protected:
    void SetUp() override { GameGUI::Clear(); }
    void TearDown() override { GameGUI::Clear(); }

    /// An action that notes `label` and the first argument it got.
    GameGUI::Action note(std::string label) {
        // The action holds `this`, so it must be gone before the fixture is. Without arguments
        // only the label is noted ("heal"), with GValue(7) the label "second" becomes "second:7".
        return [this, label](const std::vector<GValue>& args) {
            calls.push_back(label + (args.empty() ? "" : ":" + args[0].toString()));
        };
    }

    World world;
    std::vector<std::string> calls;
};

TEST_F(GameGUITest, ReRegistrationReplacesInsideTheEntryAWidgetAlreadyHolds) {
    GameGUI::RegisterP("pause", note("first"));
    GameGUI::Register("pause", [] { return GValue(1); });
    // Taken before the second pair of registrations, so everything read through it below proves
    // that the entry was changed in place.
    std::shared_ptr<GUIVal> held = GameGUI::GetVal("pause");
    ASSERT_NE(held, nullptr);

    GameGUI::RegisterP("pause", note("second"));
    GameGUI::Register("pause", [] { return GValue(2); });

    EXPECT_EQ(GameGUI::GetVal("pause"), held) << "the same entry, not a new one";
    // Only "second" may run: RegisterP replaces the action, and had it appended, "first:7" would
    // come first.
    held->Invoke({GValue(7)});
    EXPECT_THAT(calls, ElementsAre("second:7"));
    EXPECT_EQ(held->GetValue(), GValue(2));
}

TEST_F(GameGUITest, RegisterPAddRunsEveryActionInOrderUntilRegisterPReplacesThemAll) {
    GameGUI::RegisterPAdd("Fly", note("a"));  // a new key: as RegisterP
    GameGUI::Call("Fly");
    EXPECT_THAT(calls, ElementsAre("a"));

    calls.clear();
    GameGUI::RegisterPAdd("Fly", note("b"));
    GameGUI::RegisterPAdd("Fly", note("c"));
    GameGUI::Call("Fly", {GValue(true)});
    // All three actions get the same arguments, and a bool is written with a capital letter.
    EXPECT_THAT(calls, ElementsAre("a:True", "b:True", "c:True"));

    calls.clear();
    GameGUI::RegisterP("Fly", note("d"));
    GameGUI::Call("Fly");
    EXPECT_THAT(calls, ElementsAre("d"));
}

TEST_F(GameGUITest, GetterAndActionShareOneEntryWhicheverComesFirst) {
    GameGUI::Register("hp", [] { return GValue(42.5f); });
    GameGUI::RegisterP("hp", note("heal"));
    GameGUI::RegisterP("Skill_Fire", note("cast"));
    GameGUI::Register("Skill_Fire", [] { return GValue("ready"); });

    // Four registrations under two keys leave two entries, since the second half joins the entry
    // that the first one made.
    EXPECT_EQ(GameGUI::values.size(), 2u);
    EXPECT_EQ(GameGUI::Get("hp"), GValue(42.5f));
    EXPECT_EQ(GameGUI::Get("Skill_Fire"), GValue("ready"));
    GameGUI::Call("hp");
    GameGUI::Call("Skill_Fire", {GValue(3)});
    EXPECT_THAT(calls, ElementsAre("heal", "cast:3"));
}

TEST_F(GameGUITest, MissingKeysOrPartsGiveNothing) {
    // Two half-filled entries: "mate" has an action but no getter, "level" a getter but no action.
    GameGUI::RegisterP("mate", note("mate"));
    GameGUI::Register("level", [] { return GValue(3); });

    GameGUI::Call("Mate");  // keys are case-sensitive
    GameGUI::Call("level");  // an entry without an action
    EXPECT_THAT(calls, IsEmpty());
    EXPECT_TRUE(GameGUI::Get("drop").empty());
    EXPECT_TRUE(GameGUI::Get("mate").empty()) << "an entry without a getter";
    EXPECT_EQ(GameGUI::GetVal("drop"), nullptr);
    // Checked after Get and GetVal have both asked for "drop", so a lookup that inserts an empty
    // entry would be caught here.
    EXPECT_EQ(GameGUI::values.count("drop"), 0u) << "lookups never register a key";
    EXPECT_FALSE(GameGUI::GetVal("level")->HasAction());
}

TEST_F(GameGUITest, AfterClearEveryKeyIsGoneAndHeldEntriesMissNewRegistrations) {
    GameGUI::RegisterP("cameraswitch", note("old"));
    // This pointer keeps the entry alive after Clear has dropped it from the registry.
    std::shared_ptr<GUIVal> held = GameGUI::GetVal("cameraswitch");
    GameGUI::Clear();

    EXPECT_EQ(GameGUI::GetVal("cameraswitch"), nullptr);
    GameGUI::Call("cameraswitch");
    EXPECT_THAT(calls, IsEmpty());

    GameGUI::RegisterP("cameraswitch", note("new"));
    // The old entry is still held, so its address cannot have been reused and the inequality
    // really means a new entry.
    EXPECT_NE(GameGUI::GetVal("cameraswitch"), held);
    // Clear removes the key but leaves the entry's action in place, so a holder still runs "old"
    // while the key now leads to "new".
    held->Invoke({});
    GameGUI::Call("cameraswitch");
    EXPECT_THAT(calls, ElementsAre("old", "new"));
}

TEST_F(GameGUITest, ActionMayReplaceItsOwnKeyWhileItRuns) {
    // The action replaces the very list that is being run. The call under way has to finish with
    // the actions it started with, so "close offer" still follows "accept", and only the second
    // call finds "next player" alone.
    GameGUI::RegisterPAdd("mate", [this](const std::vector<GValue>&) {
        calls.push_back("accept");
        GameGUI::RegisterP("mate", note("next player"));
    });
    GameGUI::RegisterPAdd("mate", note("close offer"));
    GameGUI::Call("mate");
    GameGUI::Call("mate");
    EXPECT_THAT(calls, ElementsAre("accept", "close offer", "next player"));
}

// A callback whose owner was destroyed within the scene stays in its entry but
// is skipped; callbacks of live owners and unowned ones still run, in order.
TEST_F(GameGUITest, CallbacksOfDestroyedOwnersAreNeverCalled) {
    enum class Owner { Component, Object };
    for (Owner kind : {Owner::Component, Owner::Object}) {
        SCOPED_TRACE(kind == Owner::Component ? "owned by a component" : "owned by an object");
        GameGUI::Clear();
        calls.clear();
        GameObject* dying = world.CreateGameObject("old player");
        GameObject* living = world.CreateGameObject("mate");
        auto* dyingPart = dying->AddComponent<GameGUIOwner>();
        auto* livingPart = living->AddComponent<GameGUIOwner>();
        // Takes both possible owners and passes on the one of the current round, so the
        // registrations below read the same for components and objects.
        auto reg = [&](std::string label, GameObject* o, GameGUIOwner* c) {
            if (kind == Owner::Component) {
                GameGUI::RegisterPAdd("Fly", note(label), c);
            } else {
                GameGUI::RegisterPAdd("Fly", note(label), o);
            }
        };
        reg("living before", living, livingPart);
        reg("dying", dying, dyingPart);
        GameGUI::RegisterPAdd("Fly", note("unowned"));
        reg("living after", living, livingPart);
        if (kind == Owner::Component) {
            GameGUI::Register("hp", [] { return GValue(10); }, dyingPart);
        } else {
            GameGUI::Register("hp", [] { return GValue(10); }, dying);
        }
        // Taken while all owners live, to check that the held entry skips the dead one just as a
        // call by key does.
        std::shared_ptr<GUIVal> held = GameGUI::GetVal("Fly");

        world.Destroy(dying);
        world.Tick(kFrame);

        GameGUI::Call("Fly");
        held->Invoke({});
        // Three labels from Call and the same three from Invoke; "dying" is absent from both.
        EXPECT_THAT(calls, ElementsAre("living before", "unowned", "living after", "living before",
                                       "unowned", "living after"));
        // The getter's owner is gone, so the result is an empty value and not 10.
        EXPECT_TRUE(GameGUI::Get("hp").empty());
        // Three of the four actions can still run, so the entry goes on reporting one.
        EXPECT_TRUE(held->HasAction());
        // The next round creates its own objects under the same names, so this one leaves none
        // behind.
        world.Destroy(living);
        world.Tick(kFrame);
    }
}

TEST(GameGUIValue, TextFormIsWhatAUITextShows) {
    // A whole float loses its decimals, and 1.0 / 3, though a double, is written with the digits
    // of a float.
    const std::pair<GValue, const char*> rows[] = {
        {GValue(12), "12"},          {GValue(-3), "-3"},          {GValue(2.5f), "2.5"},
        {GValue(0.1f), "0.1"},       {GValue(3.0f), "3"},         {GValue(1.0 / 3), "0.33333334"},
        {GValue(true), "True"},      {GValue(false), "False"},    {GValue("Lv 10"), "Lv 10"},
        {GValue(), ""},
    };
    for (const auto& [value, text] : rows) {
        EXPECT_EQ(value.toString(), text);
        // The older text is longer than any of the rows, so text left over from it would show,
        // also for the empty value, which must clear it.
        std::string shown = "what the text showed before";
        value.writeText(shown);
        EXPECT_EQ(shown, text) << "written over an older text";
    }
}

TEST(GameGUIValue, NumberFormFeedsBars) {
    // Text is not parsed: "0.5" counts as 0, like an empty value. The numbers used are exact in a
    // float, so plain equality will do.
    const std::pair<GValue, float> rows[] = {
        {GValue(0.75f), 0.75f}, {GValue(12), 12}, {GValue(true), 1},
        {GValue(false), 0},     {GValue("0.5"), 0}, {GValue(), 0},
    };
    for (const auto& [value, number] : rows) EXPECT_EQ(value.asFloat(), number) << value.toString();
}

}  // namespace
}  // namespace ew::test
