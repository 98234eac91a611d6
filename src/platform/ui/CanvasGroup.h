#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace ew::ui {

/// Fades and blocks a whole panel: every graphic of this object and its children is
/// drawn with its own alpha times `alpha` (times that of every group above it), and
/// takes the pointer only while `blocksRaycasts` holds here and in every group above.
/// A panel's own colours stay as they were authored, so a fade never turns a
/// translucent row opaque. Graphics of a group at alpha 0 are not drawn.
class CanvasGroup : public Component {
    EW_COMPONENT(CanvasGroup, Component)
  public:
    float alpha = 1;
    bool blocksRaycasts = true;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("alpha", &CanvasGroup::alpha, Range{0, 1});
        f("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    }

    void Awake() override;
};

}  // namespace ew::ui
