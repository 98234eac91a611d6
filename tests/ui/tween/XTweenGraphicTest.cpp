/*
 * Checks the tweens that change how graphics look: alpha, colour, blinking and the alpha of a
 * whole canvas group. Most tests add a stopped tween, tick the world once so that it captures its
 * graphic, and then call Sample with chosen factors, which keeps timing out of the result. The
 * blink tests instead let the world run and record, frame by frame, whether the graphic is shown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "ui/tween/XTweenAlpha.h"
#include "ui/tween/XTweenBlink.h"
#include "ui/tween/XTweenColor.h"
#include "ui/tween/XTweenGroupAlpha.h"

namespace ew {
namespace {

// A quarter second is exact in binary: a 0.5 s spell is two frames, 0.75 s three.
constexpr float kFrame = 0.25f;

// Blended channels are floats, so they are compared with a small tolerance; what names the check
// in a failure.
void expectColor(const Color& got, const Color& want, const std::string& what) {
    EXPECT_NEAR(got.r, want.r, 1e-4) << what;
    EXPECT_NEAR(got.g, want.g, 1e-4) << what;
    EXPECT_NEAR(got.b, want.b, 1e-4) << what;
    EXPECT_NEAR(got.a, want.a, 1e-4) << what;
}

class XTweenGraphicTest : public ::testing::Test {
  protected:
    // Without a parent the object is created at the top level of the world.
    GameObject* make(const std::string& name, GameObject* parent = nullptr) {
        return world.CreateGameObject(name, parent ? &parent->transform() : nullptr);
    }
    template <class G>
    G* graphic(GameObject* o, const Color& c) {
        G* g = o->AddComponent<G>();
        g->color = c;
        return g;
    }
    /// Add a stopped tween and run its start step.
    template <class T>
    T* startedTween(GameObject* o, std::function<void(T&)> set = {}) {
        T* t = o->AddComponent<T>();
        // The fields are set before the tick, so that the start step already sees them. Playing is
        // switched off after that, so the tick captures the graphic without moving the tween
        // along.
        if (set) set(*t);
        t->playing = false;
        world.Tick(kFrame);
        return t;
    }
    World world;
};

// The panel has no graphic of its own, so there is nothing to capture: the type stays empty and
// the value starts at 1. The fade still reaches children and grandchildren.
TEST_F(XTweenGraphicTest, AlphaOnABareParentStartsAtOneAndFadesOnlyItsActiveChildren) {
    GameObject* panel = make("Panel");
    GameObject* shown = make("Shown", panel);
    GameObject* hidden = make("Hidden", panel);
    auto* shownImage = graphic<ui::Image>(shown, Color(0.2f, 0.4f, 0.6f, 1));
    auto* shownText = graphic<ui::Text>(make("Label", shown), Color::white());
    auto* hiddenImage = graphic<ui::Image>(hidden, Color::white());
    hidden->SetActive(false);

    auto* t = startedTween<XTweenAlpha>(panel);
    EXPECT_EQ(t->value, 1);
    EXPECT_EQ(t->type, "");
    // The default fade runs from 1 to 0, so a factor of 0.75 leaves an alpha of 0.25.
    t->Sample(0.75f);
    expectColor(shownImage->color, Color(0.2f, 0.4f, 0.6f, 0.25f), "active child, rgb kept");
    EXPECT_NEAR(shownText->color.a, 0.25f, 1e-5) << "grandchild text";
    EXPECT_EQ(hiddenImage->color.a, 1) << "inactive children are left alone";
}

TEST_F(XTweenGraphicTest, AlphaWithoutIncludeChildrenFadesOnlyTheObjectsOwnGraphic) {
    GameObject* button = make("Button");
    auto* own = graphic<ui::Image>(button, Color::white());
    auto* label = graphic<ui::Text>(make("Label", button), Color::white());
    // Including children is the default for the alpha tween, so it has to be turned off here.
    auto* t = startedTween<XTweenAlpha>(button, [](XTweenAlpha& x) { x.includeChildren = false; });
    t->Sample(1);
    EXPECT_EQ(own->color.a, 0);
    EXPECT_EQ(label->color.a, 1);
}

// Which graphics an object carries, and which of them the tweens should pick.
struct PreferenceCase {
    bool image, rawImage, text;
    const char* type;
    float capturedAlpha;  // the image has 0.1, the raw image 0.2, the text 0.3
};

TEST_F(XTweenGraphicTest, GraphicTweensTakeTheImageThenTheRawImageThenTheText) {
    const PreferenceCase cases[] = {
        {true, true, true, "Image", 0.1f},
        {false, true, true, "RawImage", 0.2f},
        {false, false, true, "Text", 0.3f},
        {true, false, true, "Image", 0.1f},
    };
    for (const PreferenceCase& c : cases) {
        GameObject* o = make("Mixed");
        // The graphics are added in the reverse of the preferred order, so a tween that simply
        // took the first component would fail. Each has its own alpha, and the captured value
        // shows which one was read.
        if (c.text) graphic<ui::Text>(o, Color(1, 1, 1, 0.3f));
        if (c.rawImage) graphic<ui::RawImage>(o, Color(1, 1, 1, 0.2f));
        if (c.image) graphic<ui::Image>(o, Color(1, 1, 1, 0.1f));
        auto* alpha = startedTween<XTweenAlpha>(o);
        auto* color = startedTween<XTweenColor>(o);
        auto* blink = startedTween<XTweenBlink>(o);
        EXPECT_EQ(alpha->type, c.type);
        EXPECT_NEAR(alpha->value, c.capturedAlpha, 1e-6) << c.type;
        EXPECT_EQ(color->type, c.type);
        EXPECT_NEAR(color->value.a, c.capturedAlpha, 1e-6) << c.type;
        EXPECT_EQ(blink->type, c.type);
    }
}

TEST_F(XTweenGraphicTest, ColourChangesRedGreenBlueAndKeepsTheGraphicsAlpha) {
    GameObject* badge = make("Badge");
    auto* own = graphic<ui::Image>(badge, Color(1, 1, 1, 0.4f));
    auto* child = graphic<ui::Image>(make("Child", badge), Color(1, 1, 1, 0.8f));
    // The target's alpha of 0 must be ignored: the graphic's own 0.4 is captured and kept.
    auto* t = startedTween<XTweenColor>(badge, [](XTweenColor& x) { x.to = Color(1, 0, 0, 0); });
    t->Sample(1);
    expectColor(t->value, Color(1, 0, 0, 0.4f), "value keeps the captured alpha");
    expectColor(own->color, Color(1, 0, 0, 0.4f), "own graphic");
    expectColor(child->color, Color(1, 1, 1, 0.8f), "children only with includeChildren");

    own->color.a = 0.9f;  // an alpha tween on the same object moved on meanwhile
    // Halfway from white to red is (1, 0.5, 0.5). The alpha written is the 0.9 the graphic has
    // now, not the 0.4 captured at the start, so an alpha tween can run alongside.
    t->Sample(0.5f);
    expectColor(own->color, Color(1, 0.5f, 0.5f, 0.9f), "own graphic keeps its current alpha");
}

TEST_F(XTweenGraphicTest, ColourWithIncludeChildrenGivesEveryGraphicTheWholeColour) {
    GameObject* badge = make("Badge");
    auto* own = graphic<ui::Image>(badge, Color(1, 1, 1, 0.4f));
    auto* child = graphic<ui::Text>(make("Child", badge), Color(1, 1, 1, 0.8f));
    auto* t = startedTween<XTweenColor>(badge, [](XTweenColor& x) {
        x.to = Color(0, 0, 1, 1);
        x.includeChildren = true;
    });
    t->Sample(1);
    expectColor(own->color, Color(0, 0, 1, 0.4f), "own graphic");
    // Children receive the tween's complete value, including the alpha captured from the parent,
    // so the label's own 0.8 is lost.
    expectColor(child->color, Color(0, 0, 1, 0.4f), "the child takes the alpha too");
}

// Blink settings and the record they should give. The count is the number of hidden spells; -1
// goes on without end.
struct BlinkCase {
    int count;
    bool deactivateWhenDone;
    /// Shown (S) or hidden (H) after each frame of 0.25 s.
    const char* frames;
    bool playingAfter;
};

TEST_F(XTweenGraphicTest, BlinkShowsAndHidesForItsSpellsAndStopsAfterCount) {
    // A shown spell lasts two frames and a hidden one three, but the first spell is one frame
    // shorter in the record. Count 2 thus reads S, HHH, SS, HHH, and then the graphic stays shown,
    // or stays hidden with deactivateWhenDone. Neighbouring string literals join into one, split
    // here where the blinking is over.
    const BlinkCase cases[] = {
        {2, false,
         "SHHHSSHHHS"
         "SSSS",
         false},
        {2, true,
         "SHHHSSHHHH"
         "HHHH",
         false},
        {0, false,
         "SS"
         "SSSS",
         false},
        {0, true,
         "SH"
         "HHHH",
         false},
        {1, false,
         "SHHHS"
         "SSSS",
         false},
        {-1, false, "SHHHSSHHHSSHHHSS", true},
    };
    for (const BlinkCase& c : cases) {
        // A world for each case keeps the blinkers of earlier cases from ticking along.
        World w;
        GameObject* o = w.CreateGameObject("Warning");
        auto* own = o->AddComponent<ui::Image>();
        auto* label = w.CreateGameObject("Label", &o->transform())->AddComponent<ui::Text>();
        auto* t = o->AddComponent<XTweenBlink>();
        t->count = c.count;
        t->deactivateWhenDone = c.deactivateWhenDone;
        std::string seen;
        // The expected record also sets the number of frames: the loop ends at its terminating
        // zero.
        for (std::size_t i = 0; c.frames[i]; ++i) {
            w.Tick(kFrame);
            seen += own->enabled() ? 'S' : 'H';
            EXPECT_EQ(label->enabled(), own->enabled()) << "children blink along, frame " << i;
        }
        EXPECT_EQ(seen, c.frames) << "count " << c.count << ", deactivate " << c.deactivateWhenDone;
        EXPECT_EQ(t->playing, c.playingAfter) << "count " << c.count;
    }
}

TEST_F(XTweenGraphicTest, BlinkSpellsAfterZeroingOnAndOffTimeLastOneFrame) {
    GameObject* o = make("Warning");
    auto* own = o->AddComponent<ui::Image>();
    auto* t = o->AddComponent<XTweenBlink>();
    std::string seen;
    for (int i = 0; i < 9; ++i) {
        world.Tick(kFrame);
        if (i == 0) {
            t->SetStartValue();  // the running spells keep their time
            t->SetEndValue();
        }
        seen += own->enabled() ? 'S' : 'H';
    }
    EXPECT_EQ(t->from, 0);
    EXPECT_EQ(t->to, 0);
    // The hidden spell after the first frame still takes its three frames. From then on both times
    // are 0, and a spell of no length still fills one frame, giving S, H, S, H, S.
    EXPECT_EQ(seen, "SHHHSHSHS");
}

TEST_F(XTweenGraphicTest, BlinkStartingHiddenShowsAfterTheOffTime) {
    GameObject* o = make("Warning");
    auto* own = o->AddComponent<ui::Image>();
    // Hiding the image before the tween starts makes the first spell a hidden one. It takes two
    // frames in the record instead of three, and then SS and H follow as usual.
    own->setEnabled(false);
    o->AddComponent<XTweenBlink>();
    std::string seen;
    for (int i = 0; i < 5; ++i) {
        world.Tick(kFrame);
        seen += own->enabled() ? 'S' : 'H';
    }
    EXPECT_EQ(seen, "HHSSH");
}

TEST_F(XTweenGraphicTest, GroupAlphaFadesAWholePanelAndLeavesItsRowsAsAuthored) {
    GameObject* panel = make("Panel");
    auto* row = graphic<ui::Image>(make("Row", panel), Color(1, 1, 1, 0.1f));
    auto* t = startedTween<XTweenGroupAlpha>(panel);
    auto* group = panel->GetComponent<ui::CanvasGroup>();
    ASSERT_NE(group, nullptr) << "the tween brings its group";
    // One sample of the group fade. The steps share one tween and group, so each must also
    // overwrite what the step before it left.
    struct Step {
        float factor;
        bool backwards;
        float alpha;
        bool touches;
    };
    const Step steps[] = {
        {0, false, 0, false},   // not showing yet: no touches on an invisible panel
        {0.5f, false, 0.5f, true},
        {1, false, 1, true},
        {0.5f, true, 0.5f, false},  // being hidden
        {2, false, 1, true},        // the factor is held to the range
    };
    for (const Step& s : steps) {
        // A reverse of -1 marks the tween as running backwards. The same factor of 0.5 then gives
        // the same alpha but no touches, so a panel that is closing cannot be pressed.
        t->reverse = s.backwards ? -1 : 0;
        t->Sample(s.factor);
        EXPECT_FLOAT_EQ(group->alpha, s.alpha) << s.factor;
        EXPECT_EQ(group->blocksRaycasts, s.touches) << s.factor << (s.backwards ? " backwards" : "");
        EXPECT_FLOAT_EQ(row->color.a, 0.1f) << "the row keeps its own alpha";
    }
}

}  // namespace
}  // namespace ew
