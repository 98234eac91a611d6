/*
 * Each frame Update polls the character and copies its values into bars and texts, while the
 * maxima change only through attach and the two hooks it installs. attach is the gate: until it
 * finds a character, only the point badges are refreshed. Start tries it first, and Update tries
 * again whenever `player_` gives null, so a new character is taken up with fresh maxima, level and
 * hooks.
 */
#include "ui/CharPanel.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "combat/Player.h"
#include "creatures/BasicPlayerController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"
#include "platform/services/Prefs.h"
#include "ui/GValue.h"

namespace ew {

EW_REGISTER_COMPONENT(CharPanel)

Player* CharPanel::player() const {
    return player_.get();
}

Ref<CharPanel> CharPanel::instance;

namespace {

ui::Text* firstText(ui::Slider* bar) {
    return bar ? bar->gameObject().GetComponentInChildren<ui::Text>(true) : nullptr;
}

// "153/200": the current value truncated toward zero, then the maximum. Written
// into the text's own string, so a steady bar allocates nothing.
void writeRatio(std::string& out, float current, long long maximum) {
    // With 200 as maximum, 152.9 gives "152/200" and -3.5 gives "0/200". Truncation also means
    // that 0.6 health reads 0 while the bar still gets the exact value.
    out.clear();
    // The killing blow takes health below 0; it reads 0.
    appendInt(out, std::max(0, Mathf::ToIntSaturated(std::trunc(current))));
    out += '/';
    appendInt(out, maximum);
}

// The shortest text of a float that reads back the same: 148 shows "148".
void appendFloat(std::string& out, float value) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    // Appends without clearing, so the caller can put the number after text already written.
    if (ec == std::errc()) out.append(buf, end);
}

// The badge is the text's parent: shown with the count while there are points to spend.
void showPoints(ui::Text* t, const char* key) {
    if (!t) return;
    const int n = Prefs::global().GetIntInRange(key, 0, 0, Player::kMaxPoints);
    Transform* badge = t->transform().parent();
    // The count below is written even while the badge is hidden, and also when the text has no
    // parent to show or hide.
    if (badge) badge->gameObject().SetActive(n > 0);
    t->text.clear();
    appendInt(t->text, n);
}

}  // namespace

void CharPanel::Start() {
    // Set before attach, so the panel can be reached even while it still waits for a character.
    instance = this;
    attach();
}

bool CharPanel::attach() {
    Player* p = BasicPlayerController::pl.get();
    if (!p) {
        // attach is retried every frame, so without this flag the warning would be logged each
        // time. It is not reset after a success: a later wait for another character is silent.
        if (!warned_) {
            log::warning("CharPanel \"" + gameObject().name +
                         "\": there is no player's character yet; the panel waits for one");
            warned_ = true;
        }
        return false;
    }
    // Must be set before the hooks are installed, since UpdateSliders and LevelGained read the
    // character from here and do nothing without it.
    player_ = p;
    if (ui::Slider* bar = hp.get()) bar->setMaxValue(static_cast<float>(p->maxhp));
    if (ui::Slider* bar = mp.get()) bar->setMaxValue(static_cast<float>(p->maxmp));
    if (ui::Slider* bar = exp.get()) bar->setMaxValue(static_cast<float>(p->levelThreshold()));
    thp_ = firstText(hp.get());
    tmp_ = firstText(mp.get());
    texp_ = firstText(exp.get());
    if (ui::Text* t = level.get()) {
        t->text.clear();
        appendInt(t->text, p->level);
    }
    // The hooks are static and are assigned, not added to, so the panel that attached last
    // receives the calls. Passing `this` as owner ties each callback to the panel's life. The
    // Player argument is ignored in favour of `player_`.
    Player::panelUpdateSliders = Callback<void(Player&)>(this, [this](Player&) { UpdateSliders(); });
    Player::panelLevelGained = Callback<void(Player&)>(this, [this](Player&) { LevelGained(); });
    return true;
}

void CharPanel::UpdateSliders() {
    const Player* p = player_.get();
    if (!p) return;
    if (ui::Slider* bar = hp.get()) bar->setMaxValue(static_cast<float>(p->maxhp));
    if (ui::Slider* bar = mp.get()) bar->setMaxValue(static_cast<float>(p->maxmp));
}

void CharPanel::LevelGained() {
    const Player* p = player_.get();
    if (!p) return;
    if (ui::Text* t = level.get()) {
        t->text.clear();
        appendInt(t->text, p->level);
    }
    if (ui::Slider* bar = exp.get()) bar->setMaxValue(static_cast<float>(p->levelThreshold()));
}

void CharPanel::Update() {
    // The points come from the store and not from the character, so the badges are updated before
    // the check for one.
    showPoints(statpoints.get(), "stats");
    showPoints(skillpoints.get(), "skill");
    const Player* p = player_.get();
    if (!p) {
        if (!attach()) return;
        // attach has just filled `player_`, and has set the maxima before the first values go into
        // the bars.
        p = player_.get();
    }
    if (ui::Slider* bar = hp.get()) bar->setValue(p->HP);
    if (ui::Slider* bar = mp.get()) bar->setValue(p->MP);
    if (ui::Slider* bar = exp.get()) bar->setValue(static_cast<float>(p->experience));
    if (ui::Text* t = thp_.get()) writeRatio(t->text, p->HP, p->maxhp);
    if (ui::Text* t = tmp_.get()) writeRatio(t->text, p->MP, p->maxmp);
    if (ui::Text* t = texp_.get()) {
        t->text.clear();
        appendInt(t->text, p->experience);
        t->text += '/';
        // The maximum shown is the bar's own, so text and bar agree; without a bar it comes from
        // the character's threshold.
        appendFloat(t->text, exp ? exp->maxValue() : static_cast<float>(p->levelThreshold()));
    }
}

}  // namespace ew
