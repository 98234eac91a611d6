#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/math/Vec3.h"

namespace ew {

class GameObject;

/// Something a camera keeps in view: a sphere around it in world units, and the
/// object itself, which (with everything under it) never fades.
struct ViewSubject {
    const GameObject* object = nullptr;
    Vec3 centre;
    float radius = 0;
};

/// Decides, frame by frame, what stands between the camera and what it keeps in
/// view (the player's character, the monster it fights), so that the renderer can
/// draw those things faded, and eases each one's fade in and out.
///
/// The view of a subject is the line from the camera toward the subject, widened
/// by the subject's radius to the sides and upward and by a little of it downward
/// (so the ground the subject stands on never counts), ending where the widened
/// view meets the subject's near side (so nothing behind or beside it counts). Whatever crowds the lens (within reach of
/// the camera and rising to its height, such as a trunk right in front of it)
/// counts too.
///
/// Use: `begin` at the start of a frame; for each drawn thing that `mayOcclude`,
/// `touch` its key with whether it `occludes` and draw it with the fade returned;
/// `end` with the frame's time. It holds a fixed table of `kCapacity` fading things
/// and never allocates; things beyond that stay solid until there is room.
class OccluderFade {
  public:
    static constexpr int kMaxSubjects = 2;
    static constexpr std::size_t kCapacity = 64;
    /// Seconds from solid to fully faded and back.
    static constexpr float kEaseSeconds = 0.3f;
    /// The share of a fully faded thing's pixels left out.
    static constexpr float kMostLeftOut = 0.75f;
    /// The share of a subject's radius its view reaches below the line.
    static constexpr float kBelowShare = 0.3f;
    /// The lens: a sphere this far in front of the camera, of this radius.
    static constexpr float kLensReach = 1.5f;
    static constexpr float kLensRadius = 2.5f;
    /// Fading things keep their fade while within this margin of the views, so a
    /// thing leaving them eases out instead of snapping back.
    static constexpr float kKeepMargin = 4;

    /// What is faded: an object, or one of the numbered things an owner draws (a
    /// terrain's trees).
    struct Key {
        const void* owner = nullptr;
        std::uint32_t index = 0;
        bool operator==(const Key& o) const { return owner == o.owner && index == o.index; }
    };
    static Key keyOf(const GameObject* object) { return {object, ~0u}; }

    /// Starts a frame for a camera at `camera` looking along `forward`, keeping
    /// `count` subjects in view (at most kMaxSubjects are used; none: nothing fades
    /// in, and whatever is faded eases out).
    void begin(const Vec3& camera, const Vec3& forward, const ViewSubject* subjects, int count);
    /// True while the frame keeps any subject in view.
    bool active() const { return subjectCount_ > 0; }
    /// True when `object` is one of this frame's subjects.
    bool isSubject(const GameObject* object) const;
    /// The broad test: false when nothing within `radius` of `centre` can stand in a
    /// view or keep a fade (no need to look closer).
    bool mayOcclude(const Vec3& centre, float radius) const;
    /// The close test: true when a box (world axes) stands in a subject's view or
    /// crowds the lens.
    bool occludes(const Vec3& boxMin, const Vec3& boxMax) const;

    /// Notes that `key` was drawn this frame, standing in a view or not, and returns
    /// the share of its pixels to leave out now (0 … kMostLeftOut).
    float touch(const Key& key, bool occluding);
    /// Ends the frame: every fade moves toward faded (if its thing stood in a view)
    /// or solid over `dt` seconds; solid things that no longer stand in the way are
    /// forgotten.
    void end(float dt);

    /// The share of `key`'s pixels left out as of the last `end` (0 if not fading).
    float fade(const Key& key) const;
    /// Things fading in, faded or fading out.
    std::size_t fading() const;

  private:
    struct Entry {
        Key key;
        float amount = 0;  // 0 solid … 1 faded, eased on the way
        bool used = false;
        bool hit = false;
    };
    struct View {
        Vec3 from, to;
        float radius = 0;
    };
    static float drawn(float amount);
    Entry* find(const Key& key);
    const Entry* find(const Key& key) const;

    std::array<Entry, kCapacity> entries_{};
    std::array<View, kMaxSubjects> views_{};
    std::array<const GameObject*, kMaxSubjects> subjects_{};
    int subjectCount_ = 0;
    Vec3 camera_, lens_;
    Vec3 broadMin_, broadMax_;
};

}  // namespace ew
