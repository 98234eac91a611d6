#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/ui/Rect.h"

namespace ew::ui {

/// The place and size of a UI object inside its parent's rectangle. The
/// object's Transform keeps its rotation and scale (and z); its local position
/// is driven from here: the pivot sits at the anchor reference point plus
/// `anchoredPosition`.
///
/// Spaces (see docs/ui.md): the rectangle is in canvas units with y up and the
/// origin at the pivot. World space of a screen canvas is the screen in pixels
/// with the origin at the bottom left, so `transform().position()` of a UI
/// object is its pivot's screen point. Window pixels (pointer samples, the draw
/// list) have the origin at the top left and y down.
///
/// Moving the Transform directly (setPosition) moves the object: the anchored
/// position follows. An object made from content or a template takes its
/// place from its anchors, whatever its "position" says.
class RectTransform : public Component {
    EW_COMPONENT(RectTransform, Component)
  public:
    RectTransform();
    ~RectTransform() override;
    void Awake() override;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("anchorMin", &RectTransform::anchorMin_);
        f("anchorMax", &RectTransform::anchorMax_);
        f("pivot", &RectTransform::pivot_);
        f("anchoredPosition", &RectTransform::anchoredPosition_);
        f("sizeDelta", &RectTransform::sizeDelta_);
    }

    /// Anchors: where the corners of this rectangle attach in the parent's, as
    /// fractions of the parent's size ((0, 0) bottom left, (1, 1) top right).
    /// Equal anchors pin a point; different anchors stretch with the parent.
    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    /// The point the object turns and scales about, as a fraction of its own size.
    Vec2 pivot() const { return pivot_; }
    /// The pivot's offset from the anchor reference point, in canvas units.
    Vec2 anchoredPosition() const;
    /// Size beyond the distance between the anchors (the size itself for equal anchors).
    Vec2 sizeDelta() const { return sizeDelta_; }
    void setAnchorMin(Vec2 v);
    void setAnchorMax(Vec2 v);
    void setPivot(Vec2 v);
    void setAnchoredPosition(Vec2 v);
    void setSizeDelta(Vec2 v);

    /// The bottom-left and top-right corners' offsets from their anchors.
    Vec2 offsetMin() const;
    Vec2 offsetMax() const;
    void setOffsetMin(Vec2 v);
    void setOffsetMax(Vec2 v);
    /// Make the size along `axis` (0 x, 1 y) exactly `size`, keeping the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);

    /// This rectangle in its own space: canvas units, y up, origin at the pivot.
    /// Kept from one read to the next and worked out again only after this
    /// rectangle's anchors, pivot or size, or those of a parent, changed, or
    /// after it or a parent moved to another parent.
    Rect rect() const;
    Vec2 size() const { return rect().size(); }

    /// The corners in world space (screen points), in the order bottom left,
    /// top left, top right, bottom right; rotation and scale included.
    std::array<Vec3, 4> worldCorners() const;
    void GetWorldCorners(Vec3 out[4]) const;
    /// The smallest window-pixel rectangle around the corners (origin top left, y down).
    Rect screenRect() const;
    /// The point of this rectangle's plane under a screen point, in its own
    /// space; false when the plane is seen edge-on.
    bool ScreenPointToLocalPoint(Vec2 screenPoint, Vec2& localPoint) const;
    /// True when the screen point lies over the (possibly turned) rectangle.
    bool ContainsScreenPoint(Vec2 screenPoint) const;

    /// The parent's RectTransform, or nullptr.
    RectTransform* parentRect() const;

    /// Engine internal: place the Transform from the anchors (this object and,
    /// with `recursive`, every RectTransform below it). The UI runs it every
    /// frame; the setters run it at once.
    void applyLayout(bool recursive = true);
    /// Engine internal: a root canvas sets its own size, position and scale.
    void driveAsCanvas(Vec2 sizeInUnits, Vec3 position, float scale);
    void stopCanvasDriving() {
        if (canvasDriven_) rectInputsChanged();
        canvasDriven_ = false;
    }
    bool canvasDriven() const { return canvasDriven_; }
    /// Grows whenever a RectTransform is made or destroyed anywhere: a pointer to
    /// one found while it stayed the same is still the one a search would find.
    static std::uint64_t population() { return population_; }

  private:
    struct ChildSlot {
        const Transform* transform;
        RectTransform* rect;  // nullptr: a child without a RectTransform
    };

    Vec2 referencePoint() const;
    Vec2 referencePointIn(const Rect& parent) const;
    Rect parentRectOrEmpty() const;
    /// Picks up a move of the Transform made since the layout last placed it.
    void syncFromTransform() const;
    /// Lay out under a parent whose rectangle (up to date) is `parent`.
    void place(const Rect& parent, bool recursive);
    void placeChildren(const Rect& mine);
    Transform& ownTransform() const;
    /// This rectangle, given its parent's (up to date).
    Rect rectUnder(const Rect& parent) const;
    Rect computeRect(const Rect& parent) const;
    /// The parent's RectTransform, remembered while the parent and the set of
    /// RectTransforms in the world stay the same.
    RectTransform* cachedParentRect() const;
    /// True when the remembered rectangle still holds: nothing that sizes a
    /// rectangle changed anywhere since it was worked out, and neither this
    /// object nor any parent moved to another parent.
    bool rectCurrent() const;
    /// A value that sizes a rectangle changed: every remembered one is checked again.
    static void rectInputsChanged() { ++rectStamp_; }

    // Grows when a RectTransform is made or destroyed: remembered pointers to
    // them are looked up again.
    static inline std::uint64_t population_ = 0;
    // Grows when an anchor, pivot or size changes anywhere.
    static inline std::uint64_t rectStamp_ = 1;

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    mutable Vec2 anchoredPosition_;
    Vec2 sizeDelta_{100, 100};
    mutable Vec2 written_;  // the local position the layout set last
    bool hasWritten_ = false;
    bool canvasDriven_ = false;

    mutable Transform* transform_ = nullptr;
    mutable Rect rect_;
    mutable std::uint64_t rectStampSeen_ = 0;  // 0: never worked out
    mutable const Transform* rectParentSeen_ = nullptr;
    mutable const Transform* parentSeen_ = nullptr;
    mutable RectTransform* parentRect_ = nullptr;
    mutable std::uint64_t parentPopulationSeen_ = 0;
    std::vector<ChildSlot> children_;
    std::uint64_t childrenPopulationSeen_ = 0;
};

}  // namespace ew::ui
