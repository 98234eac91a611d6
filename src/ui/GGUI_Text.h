#pragma once

#include "platform/ui/Text.h"
#include "ui/GGUI.h"

namespace ew {

/// Shows the text form of its key's getter on the UI text of its object, every frame.
class GGUI_Text : public GGUI {
    EW_COMPONENT(GGUI_Text, GGUI)
  public:
    void Start() override;
    void Update() override;

  private:
    Ref<ui::Text> text;
};

}  // namespace ew
