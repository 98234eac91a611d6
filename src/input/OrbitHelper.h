#pragma once

#include "input/CrossInput.h"
#include "input/PointerOwner.h"
#include "platform/math/Vec2.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerHandlers.h"

namespace ew {

/// An invisible drag surface that turns finger motion into the look axes
/// (`MouseX`, `MouseY` by default) for the orbit camera. Drag motion adds up
/// and is published once a frame, after every per-frame update, then decays
/// towards 0, so a flick keeps the view turning briefly after the finger stops.
/// It draws nothing but catches the pointer over its rectangle; it follows the
/// finger that started dragging it.
class OrbitHelper : public ui::Graphic,
                    public ui::IBeginDragHandler,
                    public ui::IDragHandler,
                    public ui::IEndDragHandler {
    EW_COMPONENT(OrbitHelper, ui::Graphic)
public:
    Axis xaxis = Axis::MouseX;
    Axis yaxis = Axis::MouseY;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("xaxis", &OrbitHelper::xaxis);
        f("yaxis", &OrbitHelper::yaxis);
    }

    /// Axis units per pixel from the screen's width: the same sweep of the
    /// screen turns the view as far on any phone.
    void Start() override;
    /// Publishes the values, then lets them decay by the frame's time.
    void LateUpdate() override;
    void OnPopulateMesh(ui::VertexBuilder&) override {}

    void OnBeginDrag(ui::PointerEventData& e) override;
    void OnDrag(ui::PointerEventData& e) override;
    void OnEndDrag(ui::PointerEventData& e) override;

private:
    float scale = 1;
    float valx = 0;
    float valy = 0;
    Vec2 down;
    PointerOwner finger_;
};

}  // namespace ew
