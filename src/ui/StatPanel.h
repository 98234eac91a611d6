#pragma once

#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Text.h"

namespace ew {

class Player;

/// Lists the human player's spent stat points and spends the unspent ones
/// (the store int "stats"). Each direct child of the panel is one row, named
/// after its stat key ("hp", "mp", "agility", "defance"); the row's first child
/// carries the Text that shows the points, and the row's StatButton spends one.
///
/// It refreshes each time it is shown and after each point spent, not while it
/// is open and something else changes the points.
class StatPanel : public Component {
    EW_COMPONENT(StatPanel, Component)
  public:
    /// Shows the unspent points.
    Ref<ui::Text> remainingstats;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("remainingstats", &StatPanel::remainingstats);
    }

    /// Shown: take the human player's character and refresh.
    void OnEnable() override;

    /// Spend one unspent point on stat `s`: the store's "stats" goes down by one
    /// and `s` up by one, the rows refresh, "upgrade" plays and the character's
    /// maxima, speed and regeneration follow at once. Nothing at all happens
    /// without an unspent point, without a character, for a key that is not
    /// one of the character's stats, or at the most points a stat can hold.
    void upgrade(std::string_view s);
    /// Every row's points from the character, and the unspent points from the store.
    void UpdatePanel();

    Player* player() const;

  private:
    Ref<Player> player_;
};

}  // namespace ew
