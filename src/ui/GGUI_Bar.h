#pragma once

#include "platform/ui/Slider.h"
#include "ui/GGUI.h"

namespace ew {

/// Shows the number a key's getter gives on the slider of its object, every
/// frame. A bar whose key has no entry in its first frame removes itself (the
/// slider stays as it is).
class GGUI_Bar : public GGUI {
    EW_COMPONENT(GGUI_Bar, GGUI)
  public:
    void Start() override;
    void Update() override;

  private:
    Ref<ui::Slider> slider;
};

}  // namespace ew
