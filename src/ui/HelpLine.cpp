#include "ui/HelpLine.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "combat/DebugHitKey.h"
#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/math/Mathf.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/XLocalization.h"

namespace ew {

EW_REGISTER_COMPONENT(HelpLine)

#ifdef __ANDROID__
bool HelpLine::keyboard = false;
#else
bool HelpLine::keyboard = true;
#endif

namespace {

// Seconds each help line (by scene and its first line) has been on screen, for the whole
// run: a line that has faded stays gone when its screen comes back or the scene is played
// again, while a scene's other line (the flight controls) keeps a clock of its own.
using SeenKey = std::pair<int, std::string>;
std::map<SeenKey, float, std::less<>>& seenLines() {
    static std::map<SeenKey, float, std::less<>> seen;
    return seen;
}
int& seenGeneration() {
    static int generation = 0;
    return generation;
}

}  // namespace

void HelpLine::ForgetSeen() {
    seenLines().clear();
    ++seenGeneration();
}

float& HelpLine::clock() {
    // Looked up once: map entries stay where they are until ForgetSeen empties the map.
    if (!seen_ || generation_ != seenGeneration()) {
        seen_ = &seenLines()[SeenKey{world().sceneIndex(), touchText}];
        generation_ = seenGeneration();
    }
    return *seen_;
}

float HelpLine::seenSeconds() { return clock(); }

float HelpLine::visibility(float seconds) const {
    if (seconds <= showFor) return 1;
    const float t = Mathf::Clamp01((seconds - showFor) / fadeTime);
    return 1 - t * t * (3 - 2 * t);
}

void HelpLine::compose(ui::Text& text) {
    std::string line;
    auto add = [&line](const std::string& key, const char* separator) {
        if (key.empty()) return;
        if (!line.empty()) line += separator;
        line += XLocalization::Label(key);
    };
    add(touchText, "\n");
    if (keyboard) add(keysText, "\n");
    if (DebugHitKey::enabled) add(debugText, "\n");
    text.text = line;
    language_ = XLocalization::language();
    debug_ = DebugHitKey::enabled;
    composed_ = true;
    fit(text);
}

void HelpLine::fit(ui::Text& text) {
    if (&text.gameObject() == &gameObject()) return;
    auto* box = GetComponent<ui::RectTransform>();
    if (!box) return;
    // Lay the text out at the widest the line may be, then hug what it needs: one line on a
    // phone, two or three on a desktop, in any language.
    const auto* inner = text.GetComponent<ui::RectTransform>();
    if (!inner) return;
    const Vec2 inset = box->rect().size() - inner->rect().size();
    box->setSizeDelta({maxWidth, box->sizeDelta().y});
    const Vec2 need = text.preferredSize();
    // One unit to spare, so the widest line still fits once the box has shrunk round it.
    box->setSizeDelta({std::min(maxWidth, need.x + inset.x + 1), need.y + inset.y});
}

void HelpLine::apply() {
    auto* text = gameObject().GetComponentInChildren<ui::Text>();
    if (!text) return;
    // Composed from the first frame on, once the designer's fields are all in place.
    if (started_ && (!composed_ || language_ != XLocalization::language() || debug_ != DebugHitKey::enabled))
        compose(*text);
    auto* group = GetComponent<ui::CanvasGroup>();
    if (!group) group = gameObject().AddComponent<ui::CanvasGroup>();
    group->alpha = visibility(seenSeconds());
    group->blocksRaycasts = false;
}

void HelpLine::OnEnable() { apply(); }

void HelpLine::Start() {
    started_ = true;
    apply();
}

void HelpLine::Update() {
    float& seen = clock();
    // Only until it has gone: the clock need not run on for hours.
    if (seen <= showFor + fadeTime) seen += Time::deltaTime();
    apply();
}

}  // namespace ew
