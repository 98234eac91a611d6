/*
 * Tests boxes against the widened lines from the camera to its subjects and eases a fade amount
 * for each thing found in the way. `begin` lays out the views and one box around them all, which
 * mayOcclude uses to reject distant things cheaply. `touch` only records hits and returns the
 * present fade; amounts move in `end`, so a newly found occluder is still solid in its first
 * frame.
 */
#include "platform/render/OccluderFade.h"

#include <algorithm>
#include <cmath>

namespace ew {
namespace {

/// Whether the segment from `a` to `b` meets the box (slabs, one axis at a time).
bool segmentMeetsBox(const Vec3& a, const Vec3& b, const Vec3& lo, const Vec3& hi) {
    // The part of the segment inside all slabs tested so far, as fractions of its length. Each
    // axis can only shrink it, and once `enter` passes `leave` no point lies in all of them.
    float enter = 0, leave = 1;
    for (int axis = 0; axis < 3; ++axis) {
        const float start = a[axis], delta = b[axis] - start;
        const float low = lo[axis], high = hi[axis];
        // A segment parallel to this slab never crosses its planes, and dividing by `delta` would
        // blow up. It is either within the slab all along or misses the box.
        if (std::fabs(delta) < 1e-9f) {
            if (start < low || start > high) return false;
            continue;
        }
        float t0 = (low - start) / delta, t1 = (high - start) / delta;
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    return true;
}

float sqrDistanceToBox(const Vec3& p, const Vec3& lo, const Vec3& hi) {
    const Vec3 nearest = Vec3::Min(Vec3::Max(p, lo), hi);
    return (p - nearest).sqrMagnitude();
}

}  // namespace

void OccluderFade::begin(const Vec3& camera, const Vec3& forward, const ViewSubject* subjects,
                         int count) {
    camera_ = camera;
    // `forward` need not be unit length. A zero vector puts the lens at the camera itself.
    const float along = forward.sqrMagnitude() > 1e-12f ? 1 / std::sqrt(forward.sqrMagnitude()) : 0;
    lens_ = camera + forward * (along * kLensReach);
    subjectCount_ = 0;
    const Vec3 lensReach = Vec3::one() * kLensRadius;
    broadMin_ = lens_ - lensReach;
    broadMax_ = lens_ + lensReach;
    for (int i = 0; i < count && subjectCount_ < kMaxSubjects; ++i) {
        const ViewSubject& s = subjects[i];
        // Writing the test as a negated comparison also rejects a NaN radius. Skipped subjects
        // take up no slot.
        if (!s.object || !(s.radius >= 0) || !std::isfinite(s.radius)) continue;
        const Vec3 toSubject = s.centre - camera;
        const float distance = toSubject.magnitude();
        if (!std::isfinite(distance)) continue;
        // Up to where the widening reaches the subject's near side: what stands beside or
        // behind it hides nothing.
        const float reach = std::max(distance - 2 * s.radius, 0.0f);
        const Vec3 to = distance > 1e-6f ? camera + toSubject * (reach / distance) : camera;
        const auto slot = static_cast<std::size_t>(subjectCount_++);
        views_[slot] = {camera, to, s.radius};
        subjects_[slot] = s.object;
        const Vec3 widen = Vec3::one() * s.radius;
        broadMin_ = Vec3::Min(broadMin_, Vec3::Min(camera, to) - widen);
        broadMax_ = Vec3::Max(broadMax_, Vec3::Max(camera, to) + widen);
    }
    const Vec3 margin = Vec3::one() * kKeepMargin;
    broadMin_ = broadMin_ - margin;
    broadMax_ = broadMax_ + margin;
}

bool OccluderFade::isSubject(const GameObject* object) const {
    for (int i = 0; i < subjectCount_; ++i) {
        if (subjects_[static_cast<std::size_t>(i)] == object) return true;
    }
    return false;
}

bool OccluderFade::mayOcclude(const Vec3& centre, float radius) const {
    if (!active()) return false;
    return sqrDistanceToBox(centre, broadMin_, broadMax_) <= radius * radius;
}

bool OccluderFade::occludes(const Vec3& boxMin, const Vec3& boxMax) const {
    if (!active()) return false;
    for (int i = 0; i < subjectCount_; ++i) {
        const View& v = views_[static_cast<std::size_t>(i)];
        // Widening the box instead of the line: sideways and above by the radius, below by
        // a little of it, so the ground under the subject stays out of its view.
        const Vec3 lo(boxMin.x - v.radius, boxMin.y - v.radius, boxMin.z - v.radius);
        // Raising the box's top has the same effect as reaching below the line. With radius 1,
        // ground topping out at 0 is raised to 0.3, so a line at height 0.5 still clears it.
        const Vec3 hi(boxMax.x + v.radius, boxMax.y + v.radius * kBelowShare, boxMax.z + v.radius);
        if (segmentMeetsBox(v.from, v.to, lo, hi)) return true;
    }
    // Right in front of the lens a thing fills the screen, if it rises to the camera's height.
    return boxMax.y > camera_.y - 1 &&
           sqrDistanceToBox(lens_, boxMin, boxMax) <= kLensRadius * kLensRadius;
}

OccluderFade::Entry* OccluderFade::find(const Key& key) {
    for (Entry& e : entries_) {
        if (e.used && e.key == key) return &e;
    }
    return nullptr;
}

const OccluderFade::Entry* OccluderFade::find(const Key& key) const {
    for (const Entry& e : entries_) {
        if (e.used && e.key == key) return &e;
    }
    return nullptr;
}

float OccluderFade::drawn(float amount) {
    // Smoothstep: the fade starts and settles gently.
    const float t = std::clamp(amount, 0.0f, 1.0f);
    // Half-way gives 0.375 left out, while a quarter of the way gives only about 0.117.
    return t * t * (3 - 2 * t) * kMostLeftOut;
}

float OccluderFade::touch(const Key& key, bool occluding) {
    Entry* e = find(key);
    // Only an occluding thing claims a slot. When the table is full it gets none, and 0 is
    // returned.
    if (!e && occluding) {
        for (Entry& free : entries_) {
            if (!free.used) {
                free = Entry{key, 0, true, false};
                e = &free;
                break;
            }
        }
    }
    if (!e) return 0;
    // Hits accumulate, so a key touched several times in a frame counts as occluding if any one of
    // its touches did.
    e->hit = e->hit || occluding;
    return drawn(e->amount);
}

void OccluderFade::end(float dt) {
    // A frame of 0.03 seconds moves a fade by 0.1. A zero, negative or non-finite time moves
    // nothing.
    const float step = std::isfinite(dt) && dt > 0 ? dt / kEaseSeconds : 0;
    for (Entry& e : entries_) {
        if (!e.used) continue;
        e.amount = std::clamp(e.amount + (e.hit ? step : -step), 0.0f, 1.0f);
        // Things not touched this frame count as no longer in the way, so they ease out as well
        // and free their slot on reaching 0.
        if (!e.hit && e.amount <= 0) e.used = false;
        e.hit = false;
    }
}

float OccluderFade::fade(const Key& key) const {
    const Entry* e = find(key);
    return e ? drawn(e->amount) : 0;
}

std::size_t OccluderFade::fading() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.used; }));
}

}  // namespace ew
