#pragma once

#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Graphic.h"

namespace ew {

class Player;

/// The red flash at the screen's edge when the human player's character is hit: a
/// vignette drawn over the whole rectangle of its object, fading from `color` at the
/// edge to nothing inside. A heavier blow (against the character's maximum health)
/// flashes stronger, deeper into the screen and for longer. Blows that follow each
/// other do not add up: a new one starts the flash again at the stronger of what
/// is left and what it brings, so the edge never stays red. The player's reduced
/// motion setting switches it off. It polls the character's health every frame
/// (real time, so a pause does not hold it), and catches no touches.
class HitFlash : public ui::Graphic {
    EW_COMPONENT(HitFlash, ui::Graphic)
  public:
    /// The edge's opacity at the strongest flash (times the colour's own alpha).
    float peakAlpha = 0.85f;
    /// The share of the maximum health a blow takes to give the strongest flash.
    float fullShare = 0.25f;
    /// The least strength of a flash: even a scratch shows.
    float leastStrength = 0.4f;
    /// Seconds the weakest and the strongest flash last.
    float shortest = 0.3f;
    float longest = 0.8f;
    /// How deep the red reaches into the screen at the strongest flash, as a share of
    /// the rectangle's shorter side (a weak one reaches 60 % of that).
    float depth = 0.3f;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("peakAlpha", &HitFlash::peakAlpha, Range{0, 1});
        f("fullShare", &HitFlash::fullShare, Range{0.001, 10});
        f("leastStrength", &HitFlash::leastStrength, Range{0, 1});
        f("shortest", &HitFlash::shortest, Range{0.01, 10});
        f("longest", &HitFlash::longest, Range{0.01, 10});
        f("depth", &HitFlash::depth, Range{0, 0.5});
    }

    /// The strength (0 to 1) of the flash of a blow of `damage` on a character of
    /// `maxhp`: none for no damage or no maximum, at least `leastStrength`, full from
    /// `fullShare` of the maximum on.
    float strengthFor(float damage, float maxhp) const;
    /// Flash for a blow of `damage` on a character of `maxhp` (nothing with reduced motion).
    void flash(float damage, float maxhp);
    /// The edge's opacity now (0: nothing drawn).
    float alpha() const;
    /// The strength of the flash now, as it fades (0 to 1).
    float strength() const;

    void Update() override;
    void OnPopulateMesh(ui::VertexBuilder& vb) override;
    bool Raycast(Vec2 screenPoint) const override;

  private:
    Ref<Player> watched_;
    float lastHP_ = 0;
    float strength_ = 0;
    float length_ = 0;
    float age_ = 0;
};

}  // namespace ew
