#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"

namespace ew {

namespace ui {
class Text;
}

/// Keeps the human player's controls in step with its dragon. When the dragon takes off
/// or lands, by the on-screen button or by a key, the screen "Fly" (the flight controls)
/// or "Ground" (the ground controls) is shown and the other hidden. While the dragon
/// carries a body, the grab button's label reads `dropText`, otherwise `grabText`.
/// It polls `DragonCont::tmp` every frame and acts only on a change, so the screens
/// stay as the buttons' own navigation leaves them in between.
class DragonContHud : public Component {
    EW_COMPONENT(DragonContHud, Component)
  public:
    /// The label of the grab button (none: no label to keep).
    Ref<ui::Text> grabLabel;
    std::string grabText = "Grab";
    std::string dropText = "Drop";

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("grabLabel", &DragonContHud::grabLabel);
        f("grabText", &DragonContHud::grabText);
        f("dropText", &DragonContHud::dropText);
    }

    void Update() override;

  private:
    bool known_ = false;
    bool flying_ = false;
    bool carrying_ = false;
};

}  // namespace ew
