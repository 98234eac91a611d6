/*
 * Works out a rectangle from anchors, pivot and size, and drives the Transform's local position
 * from the same values. Rectangles are remembered under a global stamp that the setters move when
 * a sizing value changes, so a read recomputes only after the stamp or a parent link differs.
 * Layout runs downwards, with place() handing each child its parent's finished rectangle, while
 * rect() climbs to the parents instead. Remembered RectTransform pointers hold only while the
 * global population count stays the same. A direct move of the Transform is absorbed before a
 * setter applies its change.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/Transform.h"
#include "platform/math/Mat4.h"
#include "platform/render/Screen.h"

namespace ew::ui {

EW_REGISTER_COMPONENT(RectTransform)

RectTransform::RectTransform() {
    ++population_;
    rectInputsChanged();
}

RectTransform::~RectTransform() {
    // Relatives may still remember this object in parentRect_ or children_; the new count makes
    // them search again before they use the pointer.
    ++population_;
    rectInputsChanged();
}

void RectTransform::Awake() {
    // Content and templates fill the fields in directly, after construction.
    rectInputsChanged();
}

Transform& RectTransform::ownTransform() const {
    // An object's transform lives as long as the object.
    if (!transform_) transform_ = &transform();
    return *transform_;
}

RectTransform* RectTransform::cachedParentRect() const {
    const Transform* p = ownTransform().parent();
    // The population test catches a RectTransform added to or removed from the same parent, which
    // comparing parents alone would miss. A null result is remembered too.
    if (p != parentSeen_ || parentPopulationSeen_ != population_) {
        parentSeen_ = p;
        parentRect_ = p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
        parentPopulationSeen_ = population_;
    }
    return parentRect_;
}

RectTransform* RectTransform::parentRect() const {
    return cachedParentRect();
}

Rect RectTransform::parentRectOrEmpty() const {
    RectTransform* p = parentRect();
    return p ? p->rect() : Rect{};
}

bool RectTransform::rectCurrent() const {
    // The whole chain is checked because moving a grandparent to another parent does not touch the
    // stamp; only that ancestor's rectParentSeen_ shows it.
    for (const RectTransform* r = this; r; r = r->cachedParentRect()) {
        if (r->rectStampSeen_ != rectStamp_ || r->ownTransform().parent() != r->rectParentSeen_)
            return false;
    }
    return true;
}

Rect RectTransform::rect() const {
    if (rectCurrent()) return rect_;
    // The argument calls the parent's rect() first, so stale ancestors are brought up to date from
    // the top down. Without a parent RectTransform the size is just sizeDelta_.
    return computeRect(parentRectOrEmpty());
}

Rect RectTransform::rectUnder(const Rect& parent) const {
    // The caller has just brought the parent's rectangle up to date: had it changed, the
    // stamp would have moved.
    if (rectStampSeen_ == rectStamp_ && ownTransform().parent() == rectParentSeen_) return rect_;
    return computeRect(parent);
}

// With anchors 0 and 1 across a parent 800 wide and a sizeDelta of -20, the width is 780; a pivot
// of 0.5 then puts the left edge at -390. A driven canvas ignores its parent's size.
Rect RectTransform::computeRect(const Rect& parent) const {
    Vec2 size = sizeDelta_;
    if (!canvasDriven_) {
        size.x += (anchorMax_.x - anchorMin_.x) * parent.width;
        size.y += (anchorMax_.y - anchorMin_.y) * parent.height;
    }
    const Rect r{-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
    // A rectangle that came out different (its parent moved to another parent) makes every
    // remembered one below it stale too.
    if (rectStampSeen_ != 0 && !(r == rect_)) rectInputsChanged();
    rect_ = r;
    // The stamp is read after the possible bump above, so this rectangle counts as current while
    // the others are checked again.
    rectStampSeen_ = rectStamp_;
    rectParentSeen_ = ownTransform().parent();
    return r;
}

Vec2 RectTransform::referencePoint() const {
    return referencePointIn(parentRectOrEmpty());
}

// Finds both anchor points in the parent and blends between them by the pivot. A parent from -400
// with width 800 and anchors 0.25 and 0.75 gives -200 and 200, so a pivot of 0.5 lands on 0.
Vec2 RectTransform::referencePointIn(const Rect& parent) const {
    Vec2 a0{parent.x + anchorMin_.x * parent.width, parent.y + anchorMin_.y * parent.height};
    Vec2 a1{parent.x + anchorMax_.x * parent.width, parent.y + anchorMax_.y * parent.height};
    return {a0.x + (a1.x - a0.x) * pivot_.x, a0.y + (a1.y - a0.y) * pivot_.y};
}

void RectTransform::syncFromTransform() const {
    // Before the first placement there is no written position to compare with, so the Transform's
    // starting position is not taken for a move.
    if (!hasWritten_ || canvasDriven_) return;
    Vec3 lp = ownTransform().localPosition();
    if (lp.x != written_.x || lp.y != written_.y) {
        anchoredPosition_ += Vec2(lp.x, lp.y) - written_;
        // Remembering the new position keeps the same move from being added twice.
        written_ = {lp.x, lp.y};
    }
}

Vec2 RectTransform::anchoredPosition() const {
    syncFromTransform();
    return anchoredPosition_;
}

void RectTransform::applyLayout(bool recursive) {
    place(parentRectOrEmpty(), recursive);
}

void RectTransform::place(const Rect& parent, bool recursive) {
    if (!canvasDriven_) {
        // This has to come before the target is computed, or a direct move of the Transform would
        // be overwritten and lost.
        syncFromTransform();
        Vec2 target = referencePointIn(parent) + anchoredPosition_;
        Transform& t = ownTransform();
        Vec3 lp = t.localPosition();
        if (lp.x != target.x || lp.y != target.y) t.setLocalPosition({target.x, target.y, lp.z});
        written_ = target;
        hasWritten_ = true;
    }
    if (recursive) placeChildren(rectUnder(parent));
}

void RectTransform::placeChildren(const Rect& mine) {
    // The children's RectTransforms are remembered while the children and the
    // set of RectTransforms stay the same: the layout walks every frame.
    const std::vector<Transform*>& kids = ownTransform().children();
    // Children are compared by pointer and order, so adding, removing or reordering them rebuilds
    // the list; the population covers RectTransforms that come or go on the same children.
    bool same = childrenPopulationSeen_ == population_ && kids.size() == children_.size();
    for (std::size_t i = 0; same && i < kids.size(); ++i) same = children_[i].transform == kids[i];
    if (!same) {
        children_.clear();
        for (const Transform* child : kids)
            children_.push_back({child, child->gameObject().GetComponent<RectTransform>()});
        childrenPopulationSeen_ = population_;
    }
    for (const ChildSlot& child : children_) {
        if (child.rect) child.rect->place(mine, true);
    }
}

void RectTransform::driveAsCanvas(Vec2 sizeInUnits, Vec3 position, float scale) {
    // Switching to driven mode counts as a change even at equal size, because computeRect() then
    // stops adding the parent's share.
    if (!canvasDriven_ || sizeDelta_ != sizeInUnits || anchorMin_ != Vec2::zero() ||
        anchorMax_ != Vec2::zero())
        rectInputsChanged();
    canvasDriven_ = true;
    sizeDelta_ = sizeInUnits;
    anchorMin_ = anchorMax_ = Vec2::zero();
    anchoredPosition_ = Vec2::zero();
    Transform& t = transform();
    if (t.localPosition() != position) t.setLocalPosition(position);
    if (t.localScale() != Vec3(scale, scale, 1)) t.setLocalScale({scale, scale, 1});
    if (!(t.localRotation() == Quat::identity())) t.setLocalRotation(Quat::identity());
}

void RectTransform::setAnchorMin(Vec2 v) {
    syncFromTransform();
    if (anchorMin_ != v) rectInputsChanged();
    anchorMin_ = v;
    applyLayout();
}

void RectTransform::setAnchorMax(Vec2 v) {
    syncFromTransform();
    if (anchorMax_ != v) rectInputsChanged();
    anchorMax_ = v;
    applyLayout();
}

void RectTransform::setPivot(Vec2 v) {
    // The anchored position is kept, so the rectangle shifts around its pivot: at width 100, going
    // from pivot 0.5 to 0 moves the left edge from 50 units left of the pivot onto it.
    syncFromTransform();
    if (pivot_ != v) rectInputsChanged();
    pivot_ = v;
    applyLayout();
}

void RectTransform::setAnchoredPosition(Vec2 v) {
    // A pending move must be absorbed before the overwrite; otherwise place() would add it on top
    // of the new value.
    syncFromTransform();
    anchoredPosition_ = v;
    applyLayout();
}

void RectTransform::setSizeDelta(Vec2 v) {
    syncFromTransform();
    if (sizeDelta_ != v) rectInputsChanged();
    sizeDelta_ = v;
    applyLayout();
}

Vec2 RectTransform::offsetMin() const {
    Vec2 p = anchoredPosition();
    return {p.x - sizeDelta_.x * pivot_.x, p.y - sizeDelta_.y * pivot_.y};
}

Vec2 RectTransform::offsetMax() const {
    Vec2 p = anchoredPosition();
    return {p.x + sizeDelta_.x * (1 - pivot_.x), p.y + sizeDelta_.y * (1 - pivot_.y)};
}

void RectTransform::setOffsetMin(Vec2 v) {
    Vec2 d = v - offsetMin();
    syncFromTransform();
    if (d != Vec2::zero()) rectInputsChanged();
    sizeDelta_ -= d;
    // Moves the pivot so that the opposite corner stays put: at width 100 and pivot 0.5, a d of 10
    // gives width 90 and a shift of 5, leaving the right offset unchanged.
    anchoredPosition_ += Vec2(d.x * (1 - pivot_.x), d.y * (1 - pivot_.y));
    applyLayout();
}

void RectTransform::setOffsetMax(Vec2 v) {
    Vec2 d = v - offsetMax();
    syncFromTransform();
    if (d != Vec2::zero()) rectInputsChanged();
    sizeDelta_ += d;
    anchoredPosition_ += Vec2(d.x * pivot_.x, d.y * pivot_.y);
    applyLayout();
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    Rect parent = parentRectOrEmpty();
    float parentSize = axis == 0 ? parent.width : parent.height;
    Vec2 d = sizeDelta_;
    // Subtracts what the anchors already provide: for size 300 in a parent 800 wide with anchors 0
    // and 0.25, sizeDelta becomes 100.
    d[axis] = size - parentSize * (anchorMax_[axis] - anchorMin_[axis]);
    setSizeDelta(d);
}

std::array<Vec3, 4> RectTransform::worldCorners() const {
    Rect r = rect();
    Mat4 m = transform().localToWorldMatrix();
    return {
        m.MultiplyPoint3x4({r.xMin(), r.yMin(), 0}), m.MultiplyPoint3x4({r.xMin(), r.yMax(), 0}),
        m.MultiplyPoint3x4({r.xMax(), r.yMax(), 0}), m.MultiplyPoint3x4({r.xMax(), r.yMin(), 0})};
}

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
    auto c = worldCorners();
    std::copy(c.begin(), c.end(), out);
}

Rect RectTransform::screenRect() const {
    auto c = worldCorners();
    const float h = static_cast<float>(Screen::height());
    // Flips y from bottom-up to top-down: at screen height 1080, y 1000 becomes 80. All four
    // corners are then measured, since rotation can make any of them the extreme.
    Vec2 lo{c[0].x, h - c[0].y}, hi = lo;
    for (const Vec3& p : c) {
        Vec2 w{p.x, h - p.y};
        lo = Vec2::Min(lo, w);
        hi = Vec2::Max(hi, w);
    }
    return Rect::MinMax(lo, hi);
}

bool RectTransform::ScreenPointToLocalPoint(Vec2 screenPoint, Vec2& localPoint) const {
    // Cast a ray into the screen and meet the rectangle's plane: also right for
    // objects tilted about x or y.
    Mat4 toLocal = transform().worldToLocalMatrix();
    Vec3 origin = toLocal.MultiplyPoint3x4({screenPoint.x, screenPoint.y, 0});
    Vec3 dir = toLocal.MultiplyVector({0, 0, 1});
    // A ray almost parallel to the plane has no usable crossing; localPoint is then left
    // untouched.
    if (std::abs(dir.z) < 1e-6f) return false;
    float t = -origin.z / dir.z;
    localPoint = {origin.x + dir.x * t, origin.y + dir.y * t};
    return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 screenPoint) const {
    Vec2 local;
    if (!ScreenPointToLocalPoint(screenPoint, local)) return false;
    Rect r = rect();
    // Inclusive edges: a point on the border of a button still hits it.
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

}  // namespace ew::ui
