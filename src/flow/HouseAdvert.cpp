/*
 * Builds a full-screen advert out of UI objects whenever the advertising service asks for one. The
 * first component to awake claims the static `drawing_` and hooks Show into the service; it gives
 * both up when destroyed. Show removes the previous advert, picks a scene and its pitch, builds
 * the canvas under this object and, unless the close button works at once, starts the countdown
 * that enables it. Show, the countdown and Close share the advert, button and label through Ref
 * handles, which are checked before they are used again.
 */
#include "flow/HouseAdvert.h"

#include <cmath>
#include <string_view>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Register.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/services/Advertising.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace ew {

EW_REGISTER_COMPONENT(HouseAdvert)

namespace {

// Above every canvas of our scenes.
constexpr int kAdvertSortingOrder = 30000;

struct Pitch {
    std::string_view scene;
    std::string_view headline;
    std::string_view body;
    std::string_view icon;
};

constexpr Pitch kPitches[] = {
    {"Free Flight", "Free Flight", "Leap from the cliffs, glide through the canyons and dive on your prey.", "wings"},
    {"Highlands", "The Highlands", "Snow, bare rock and trolls: a harder hunt waits above the valley.", "claw"},
    {"Valley", "The Valley", "Hunt wolves and trolls, grow into a great dragon and win your mates.", "flame"},
};

// The scene name must match the table exactly, including case. The returned reference points to
// static data, so it stays valid after the call, even when `scene` was a temporary as in Show.
const Pitch& pitchFor(const std::string& scene) {
    for (const Pitch& p : kPitches) {
        if (p.scene == scene) return p;
    }
    static const Pitch fallback{"", "Emberwing", "More skies to fly in: open the Play menu.", "wings"};
    return fallback;
}

// Equal anchors make `size` the real size; anchors from 0 to 1 add it to the parent's, so a zero
// size fills the parent, as the backdrop does.
ui::RectTransform& place(GameObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 position, Vec2 size) {
    auto* r = o.GetComponent<ui::RectTransform>();
    if (!r) r = o.AddComponent<ui::RectTransform>();
    r->setAnchorMin(anchorMin);
    r->setAnchorMax(anchorMax);
    r->setAnchoredPosition(position);
    r->setSizeDelta(size);
    return *r;
}

ui::Text& label(World& w, Transform& parent, std::string name, std::string text, float size, Vec2 pos,
                Vec2 box, bool bold = false) {
    GameObject* o = w.CreateGameObject(std::move(name), &parent);
    place(*o, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, box);
    auto* t = o->AddComponent<ui::Text>();
    t->text = std::move(text);
    t->fontSize = size;
    t->fontStyle = bold ? ui::FontStyle::Bold : ui::FontStyle::Normal;
    t->alignment = ui::TextAnchor::MiddleCenter;
    // Lets touches pass through the text, so a press on the close label reaches the button behind
    // it.
    t->raycastTarget = false;
    return *t;
}

}  // namespace

// The one that draws: copies in a reloaded menu, which go with their controller, never take over.
Ref<HouseAdvert> HouseAdvert::drawing_;

void HouseAdvert::Awake() {
    if (drawing_) return;
    drawing_ = this;
    // The hook holds a Ref rather than a bare pointer, so a call after this component is gone does
    // nothing.
    Advertising::setOnShow([self = Ref<HouseAdvert>(this)] {
        if (HouseAdvert* h = self.get()) h->Show();
    });
}

void HouseAdvert::OnDestroy() {
    // A copy that never claimed the drawing must not unhook the one that did.
    if (drawing_.get() != this) return;
    drawing_ = nullptr;
    Advertising::setOnShow(nullptr);
}

int HouseAdvert::nextScene() {
    // Any scene but the menu and the one being played, a different one each time.
    const auto& scenes = ProjectSettings::current().scenes;
    std::vector<int> candidates;
    // Starts at 1 to leave out the menu; a scene also needs a pitch of its own to be advertised.
    for (std::size_t i = 1; i < scenes.size(); ++i) {
        if (static_cast<int>(i) != world().sceneIndex() && pitchFor(scenes[i].name).scene.size())
            candidates.push_back(static_cast<int>(i));
    }
    if (candidates.empty()) return -1;
    // `shown_` counts up across adverts and the remainder wraps it: with candidates {2, 3} it
    // gives 2, 3, 2. A single candidate comes up each time.
    return candidates[static_cast<std::size_t>(shown_++) % candidates.size()];
}

void HouseAdvert::Show() {
    // An old countdown would go on writing to the new advert's label and button, since it reads
    // both from the members.
    StopAllCoroutines();
    if (GameObject* old = advert_.get()) world().Destroy(old);
    // Checked after the removal, so a hidden object still drops its old advert but builds no new
    // one.
    if (!gameObject().activeInHierarchy()) return;
    World& w = world();
    advertised_ = nextScene();
    const auto& scenes = ProjectSettings::current().scenes;
    const Pitch& pitch =
        pitchFor(advertised_ >= 0 ? scenes[static_cast<std::size_t>(advertised_)].name : "");

    GameObject* root = w.CreateGameObject("House Advert", &transform());
    root->AddComponent<ui::Canvas>()->sortingOrder = kAdvertSortingOrder;
    advert_ = root;

    // The backdrop takes every touch: nothing under the advert reacts while it shows.
    GameObject* back = w.CreateGameObject("Advert Backdrop", &root->transform());
    place(*back, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    back->AddComponent<ui::Image>()->color = Color(0.02f, 0.02f, 0.04f, 0.9f);

    GameObject* panel = w.CreateGameObject("Advert Panel", &root->transform());
    place(*panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {820, 480});
    auto* panelImage = panel->AddComponent<ui::Image>();
    panelImage->setSprite("panel");
    panelImage->imageType = ui::ImageType::Sliced;
    panelImage->color = Color(0.11f, 0.09f, 0.13f, 0.97f);
    Transform& p = panel->transform();

    label(w, p, "Advert Tag", "Advertisement", 20, {-300, 205}, {200, 30}).color =
        Color(1, 1, 1, 0.55f);
    GameObject* icon = w.CreateGameObject("Advert Icon", &p);
    place(*icon, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 95}, {150, 150});
    auto* iconImage = icon->AddComponent<ui::Image>();
    iconImage->setSprite(std::string(pitch.icon));
    iconImage->color = Color(1.0f, 0.62f, 0.3f, 1);
    iconImage->raycastTarget = false;
    label(w, p, "Advert Headline", std::string(pitch.headline), 52, {0, -20}, {760, 70}, true);
    label(w, p, "Advert Body", std::string(pitch.body), 26, {0, -95}, {700, 80}).color =
        Color(0.92f, 0.88f, 0.84f, 1);
    label(w, p, "Advert Footer", "Now in Emberwing: choose it from Play.", 22, {0, -175}, {700, 36})
        .color = Color(1.0f, 0.78f, 0.5f, 1);

    GameObject* close = w.CreateGameObject("btnAdvertClose", &p);
    place(*close, {0.5f, 0.5f}, {0.5f, 0.5f}, {360, 190}, {72, 72});
    auto* closeImage = close->AddComponent<ui::Image>();
    closeImage->setSprite("circle");
    closeImage->color = Color(1, 1, 1, 0.18f);
    auto* button = close->AddComponent<ui::Button>();
    button->interactable = closeSeconds <= 0;
    button->onClick.add(this, [this] { Close(); });
    close_ = button;
    ui::Text& closeText = label(w, close->transform(), "Close Label", "\u2715", 30, {0, 0}, {72, 72}, true);
    closeLabel_ = &closeText;

    log::info("adverts: house interstitial for \"" + std::string(pitch.headline) + "\"");
    if (!button->interactable) StartCoroutine(enableClose());
}

Routine HouseAdvert::enableClose() {
    // Real time: a paused game still lets the player close the advert.
    for (int left = static_cast<int>(std::ceil(closeSeconds)); left > 0; --left) {
        if (ui::Text* t = closeLabel_.get()) t->text = std::to_string(left);
        // A wait of 2.5 seconds rounds up to 3 steps of 2.5 / 3, about 0.83 seconds each: the
        // label shows 3, 2, 1 and the total stays 2.5 seconds.
        co_await WaitForSecondsRealtime{closeSeconds / std::ceil(closeSeconds)};
    }
    // Close does not stop this countdown, so the button and label may be gone by now.
    if (ui::Button* b = close_.get()) b->interactable = true;
    if (ui::Text* t = closeLabel_.get()) t->text = "\u2715";
}

void HouseAdvert::Close() {
    if (GameObject* o = advert_.get()) world().Destroy(o);
    advert_ = nullptr;
}

}  // namespace ew
