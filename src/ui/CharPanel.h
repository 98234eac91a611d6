#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace ew {

class Player;

/// The always-visible character display: the level, and health, mana and
/// experience bars, each with a text "current/maximum" (the first Text found
/// inside each bar, the bar itself or its children).
///
/// It shows the human player's character (BasicPlayerController::pl), found in
/// the first frame; should the character not be there yet, it keeps looking
/// every frame and starts showing once it is. The bars and texts follow the
/// character every frame; the bars' maxima follow UpdateStats and level gains
/// through the character's panel hooks. Badges with the unspent points tell the
/// player when the stat or skill panel has something to spend.
class CharPanel : public Component {
    EW_COMPONENT(CharPanel, Component)
  public:
    /// The panel of the current scene, set in its first frame.
    static Ref<CharPanel> instance;

    Ref<ui::Text> level;
    Ref<ui::Slider> hp;
    Ref<ui::Slider> mp;
    Ref<ui::Slider> exp;
    /// Optional: the unspent stat and skill points (the store's "stats" and "skill"),
    /// each on a badge (the text's parent) that is shown only while there are some.
    Ref<ui::Text> statpoints;
    Ref<ui::Text> skillpoints;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("level", &CharPanel::level);
        f("hp", &CharPanel::hp);
        f("mp", &CharPanel::mp);
        f("exp", &CharPanel::exp);
        f("statpoints", &CharPanel::statpoints);
        f("skillpoints", &CharPanel::skillpoints);
    }

    void Start() override;
    void Update() override;

    /// The health and mana bars take the character's maxhp and maxmp as maxima.
    void UpdateSliders();
    /// After a level gain: the level text and the experience bar's maximum.
    void LevelGained();

    /// The character shown, or nullptr before it was found.
    Player* player() const;
    ui::Text* thp() const { return thp_.get(); }
    ui::Text* tmp() const { return tmp_.get(); }
    ui::Text* texp() const { return texp_.get(); }

  private:
    /// Take the character: maxima, texts, level, hooks. False while there is none.
    bool attach();

    Ref<Player> player_;
    Ref<ui::Text> thp_;
    Ref<ui::Text> tmp_;
    Ref<ui::Text> texp_;
    bool warned_ = false;
};

}  // namespace ew
