#pragma once

#include "input/CrossInput.h"
#include "input/PointerOwner.h"
#include "platform/ui/PointerHandlers.h"

namespace ew {

/// A hold button for one fixed axis: `val` while pressed, `defaulval` at rest.
/// It writes its rest value on its first frame and on release only; hiding its
/// screen while it is held leaves `val` in the registry until the next write.
class CrossAxis : public Component,
                  public ui::IPointerDownHandler,
                  public ui::IPointerUpHandler {
    EW_COMPONENT(CrossAxis, Component)
public:
    Axis axis = Axis::Vertical;
    float val = 0;
    float defaulval = 0;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("axis", &CrossAxis::axis);
        f("val", &CrossAxis::val);
        f("defaulval", &CrossAxis::defaulval);
    }

    void Start() override;
    void OnPointerDown(ui::PointerEventData& e) override;
    void OnPointerUp(ui::PointerEventData& e) override;

private:
    PointerOwner finger_;
};

}  // namespace ew
