#pragma once

#include <cstddef>
#include <vector>

#include "app/Script.h"
#include "platform/core/PointerInput.h"
#include "platform/render/InputSource.h"

namespace ew {

class World;
class Renderer;

/// Plays an input script through the same path as the devices: in the events
/// phase of each frame it reports the keys and pointer samples of every action
/// whose time has come (unscaled time since start, as the frame begins).
/// A click presses the mouse pointer at the centre of the named object's UI
/// rectangle and lifts it in the next frame.
class ScriptPlayer : public InputSource {
  public:
    ScriptPlayer(World& world, Script script, Renderer* renderer);

    void feedInput() override;
    /// Every action has been played.
    bool finished() const { return next_ >= script_.actions.size() && pendingUps_.empty(); }

  private:
    void perform(const ScriptAction& a);

    World& world_;
    Script script_;
    Renderer* renderer_;
    std::size_t next_ = 0;
    std::vector<PointerSample> pendingUps_;
};

}  // namespace ew
