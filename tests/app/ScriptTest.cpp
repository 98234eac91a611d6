/*
 * Checks input scripts from text to simulated devices. The parsing tests feed strings to
 * Script::parse and inspect the resulting actions, or the message of the ScriptError it throws.
 * The playback test gives a parsed script to a ScriptPlayer, registers that as an input source of
 * the World's Window service and ticks the World. Scripted keys and touches then show up in the
 * static HardwareInput and PointerInput state, which the test reads after each tick.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Script.h"
#include "app/ScriptPlayer.h"
#include "platform/core/HardwareInput.h"
#include "platform/core/PointerInput.h"
#include "platform/core/World.h"
#include "platform/render/Window.h"

namespace ew {
namespace {

TEST(Script, ReadsEveryActionInTimeOrder) {
    const Script s = Script::parse(
        "# a comment line\n"
        "at 1.0 key w down          # SDL key names\n"
        "\n"
        "at 0.5 touch 0 640 360 down\n"
        "at 0.5 touch 0 650.5 370 move\n"
        "  at 9 key Space up\r\n"
        "at 2 click btnFire\n"
        "at 5.0 screenshot shot.png\n"
        "at 6 quit",
        "play.txt");
    // The checks below index up to a[6], so a wrong count has to end the test here.
    ASSERT_EQ(s.actions.size(), 7u);
    const auto& a = s.actions;
    EXPECT_EQ(a[0].kind, ScriptAction::Kind::Touch);
    EXPECT_EQ(a[0].phase, PointerSample::Kind::Down);
    EXPECT_EQ(a[0].line, 4);
    EXPECT_EQ(a[1].phase, PointerSample::Kind::Move) << "same time: file order";
    EXPECT_FLOAT_EQ(a[1].position.x, 650.5f);
    EXPECT_EQ(a[2].kind, ScriptAction::Kind::Key);
    EXPECT_EQ(a[2].name, "W") << "key names in SDL's spelling";
    EXPECT_TRUE(a[2].down);
    EXPECT_EQ(a[3].kind, ScriptAction::Kind::Click);
    EXPECT_EQ(a[3].name, "btnFire");
    EXPECT_EQ(a[4].kind, ScriptAction::Kind::Screenshot);
    EXPECT_EQ(a[4].name, "shot.png");
    EXPECT_EQ(a[5].kind, ScriptAction::Kind::Quit);
    // Written before the click, yet last here because 9 s is the latest time; actions timed after
    // a quit are still kept. Its line also has leading spaces and a carriage return, and neither
    // ends up in the name.
    EXPECT_EQ(a[6].name, "Space");
    EXPECT_FALSE(a[6].down);
    EXPECT_DOUBLE_EQ(a[6].at, 9);
    EXPECT_TRUE(s.hasScreenshots());
    EXPECT_TRUE(Script::parse("", "empty.txt").actions.empty());
}

TEST(Script, BadLinesNameTheFileAndLine) {
    // Pairs a faulty line with a fragment its error message must contain, so the rest of the
    // wording may change freely.
    const std::pair<const char*, const char*> bad[] = {
        {"wait 1 key W down", "expected \"at T ACTION\""},
        {"at soon key W down", "expected a time"},
        {"at -1 quit", "before the start"},
        {"at 1", "expected an action"},
        {"at 1 jump", "unknown action \"jump\""},
        {"at 1 key Wobble down", "unknown key \"Wobble\""},
        {"at 1 key W sideways", "\"down\" or \"up\""},
        {"at 1 key W", "key NAME down|up"},
        {"at 1 click", "click OBJECTNAME"},
        {"at 1 click Stats Button", "click OBJECTNAME"},
        {"at 1 click \"Stats Button", "closing \" is missing"},
        {"at 1 click \"\"", "an object name between the quotes"},
        {"at 1 click \"Stats Button\" now", "nothing after the quoted object name"},
        {"at 1 touch 0 10 down", "touch ID X Y down|move|up"},
        {"at 1 touch -1 10 10 down", "finger id"},
        {"at 1 touch 0 ten 10 down", "pixel coordinates"},
        {"at 1 touch 0 1e39 10 down", "pixel coordinates lie within"},  // beyond a float
        {"at 1 touch 0 10 -1000001 move", "pixel coordinates lie within"},
        {"at 1 touch 0 10 10 press", "\"down\", \"move\" or \"up\""},
        {"at 1 screenshot", "screenshot PATH"},
        {"at 1 quit now", "expected \"quit\""},
    };
    for (const auto& [line, what] : bad) {
        try {
            Script::parse(std::string("# first\n\nat 0 quit\n") + line + "\n", "bad.txt");
            // Reached only if parse did not throw. The failure is not fatal, so the remaining rows
            // still run.
            ADD_FAILURE() << "accepted: " << line;
        } catch (const ScriptError& e) {
            const std::string msg = e.what();
            EXPECT_EQ(msg.rfind("bad.txt:4: ", 0), 0u) << msg;
            EXPECT_NE(msg.find(what), std::string::npos) << msg;
        }
    }
    EXPECT_THROW(Script::load("/no/such/script.txt"), ScriptError);
}

TEST(Script, AClickNamesAnObjectWithSpacesInQuotes) {
    // Quotes are stripped but the text between them is kept exactly, including slashes and outer
    // spaces. A name without spaces may be quoted as well, and a comment may follow the closing
    // quote.
    const struct {
        const char* line;
        const char* name;
    } cases[] = {
        {"at 1 click \"Stats Button\"", "Stats Button"},
        {"at 1 click   \"Stat Panel/Window/Rows/hp/Plus\"   # the first row",
         "Stat Panel/Window/Rows/hp/Plus"},
        {"at 1 click \"FlyButton\"", "FlyButton"},
        {"at 1 click \" Padded \"", " Padded "},
    };
    for (const auto& c : cases) {
        const Script s = Script::parse(c.line, "q.txt");
        ASSERT_EQ(s.actions.size(), 1u) << c.line;
        EXPECT_EQ(s.actions[0].kind, ScriptAction::Kind::Click);
        EXPECT_EQ(s.actions[0].name, c.name) << c.line;
    }
}

TEST(ScriptPlayer, FeedsTheDevicesPathWhenEachActionIsDue) {
    // Key state is static and outlives a test, so it is cleared before and after the run.
    HardwareInput::Reset();
    World world;
    Window& devices = world.service<Window>();
    ScriptPlayer player(world,
                        Script::parse("at 0.05 key W down\n"
                                      "at 0.05 touch 1 100 200 down\n"
                                      "at 0.1 touch 1 120 200 up\n"
                                      "at 0.1 key W up\n"
                                      "at 0.15 quit\n",
                                      "s.txt"),
                        nullptr);
    devices.addInputSource(&player);
    struct Seen {
        bool w;
        float vertical;
        std::size_t pointers;
    };
    std::vector<Seen> frames;
    // The limit of 30 frames ends the loop if the quit never takes effect; the size check below
    // then reports it.
    while (!world.quitRequested() && frames.size() < 30) {
        world.Tick(1.0f / 60);
        frames.push_back({HardwareInput::GetKey("W"), HardwareInput::GetAxis("Vertical"),
                          PointerInput::samples().size()});
    }
    // The player is declared after the World and so is destroyed first; it has to be unregistered
    // while both still exist.
    devices.removeInputSource(&player);
    // Frames begin at 0, 1/60, 2/60 …: the key goes down in frame 4 (t = 0.05) and up in frame 7 (t
    // = 0.1).
    ASSERT_EQ(frames.size(), 10u) << "quit at 0.15 s ends the run in frame 10";
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // The index is zero-based: frame 4 is i = 3 and frame 7 is i = 6, so W is held for i = 3,
        // 4 and 5.
        const bool held = i >= 3 && i < 6;
        EXPECT_EQ(frames[i].w, held) << "frame " << i + 1;
        // The axis jumps straight to 1 with the key and back to 0, with no ramp in between.
        EXPECT_FLOAT_EQ(frames[i].vertical, held ? 1.0f : 0.0f) << "frame " << i + 1;
        // Samples belong to a single frame: one for the touch going down, one for it going up, and
        // none while the finger merely rests.
        EXPECT_EQ(frames[i].pointers, i == 3 || i == 6 ? 1u : 0u) << "frame " << i + 1;
    }
    EXPECT_TRUE(player.finished());
    HardwareInput::Reset();
}

}  // namespace
}  // namespace ew
