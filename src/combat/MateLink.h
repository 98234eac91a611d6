#pragma once

namespace ew {

class Hitable;

/// What a character asks of the creatures that follow it as mates: to turn
/// against whoever hit it. The mate controller implements it next to its
/// component base; the character keeps its mates as weak handles to those
/// components (`Player::mates`) and reaches this interface through them.
class MateLink {
  public:
    /// Fight `enemy` from now on (nullptr: an attacker that cannot be fought).
    virtual void SetEnemy(Hitable* enemy) = 0;

  protected:
    ~MateLink() = default;
};

}  // namespace ew
