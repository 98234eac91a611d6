#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"

namespace ew {

namespace ui {
class Image;
}

/// The "Loading" screen's bar: fills the `fill` image (a Filled image) with the
/// progress of the scene load under way, every frame it is shown.
class LoadingBar : public Component {
    EW_COMPONENT(LoadingBar, Component)
  public:
    Ref<ui::Image> fill;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("fill", &LoadingBar::fill);
    }

    void OnEnable() override;
    /// After the timed sequences, so the frame that loads shows the bar full.
    void LateUpdate() override;
};

}  // namespace ew
