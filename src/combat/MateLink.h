#pragma once

namespace ew {

class Hitable;
class Player;

/// What a character asks of the creatures that follow it as mates, and of the
/// candidates it offers the player: to turn against whoever hit it, whether it
/// has joined already, whose level it asks for, and to join. The mate controller
/// implements it next to its component base; the character keeps its mates as weak
/// handles to those components (`Player::mates`) and reaches this interface through them.
class MateLink {
  public:
    /// Fight `enemy` from now on (nullptr: an attacker that cannot be fought).
    virtual void SetEnemy(Hitable* enemy) = 0;
    /// True once the creature has joined a player (it is no longer offered).
    virtual bool hasMated() const = 0;
    /// The creature's own character, whose level the player must reach; none if it has none.
    virtual Player* ownCharacter() const = 0;
    /// Join the human player if its level is high enough; otherwise nothing.
    virtual void makemate() = 0;

  protected:
    ~MateLink() = default;
};

}  // namespace ew
