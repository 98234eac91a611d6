#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace ew {

class Player;
class PlayerSkills;

/// Lists the human player's skill levels and spends skill points (the store
/// int "skill"). Each direct child of the panel is one row, a Button whose
/// object is named exactly after a skill of the character's table; the row's
/// second child carries the Text that shows the skill's level. A click on a row
/// raises that skill by one. A skill never goes past the character's level:
/// a row whose skill has reached it is not clickable.
///
/// It refreshes each time it is shown and after each point spent.
class SkillPanel : public Component {
    EW_COMPONENT(SkillPanel, Component)
  public:
    /// Shows the unspent skill points.
    Ref<ui::Text> remainingstats;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("remainingstats", &SkillPanel::remainingstats);
    }

    /// Shown: take the human player's skill table and refresh.
    void OnEnable() override;
    /// Makes every row's button call upgrade with itself.
    void Start() override;

    /// Raise the skill of row `b` by one: "skill" goes down by one, "sl" + the
    /// skill's name holds the new level, the rows refresh and "skill" plays.
    /// Nothing happens without a skill point, without a skill table, for a row
    /// that names no skill, or when the skill is already at the character's level.
    void upgrade(ui::Button* b);
    /// Every row's level and clickability from the skill table, and the unspent
    /// points from the store.
    void UpdatePanel();

    PlayerSkills* player() const;

  private:
    /// The character whose level caps the skills.
    Player* owner() const;

    Ref<PlayerSkills> player_;
};

}  // namespace ew
