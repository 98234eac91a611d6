/*
 * Turns a set of body proportions into a bone list and coloured, skinned meshes, and reads those
 * proportions from JSON. The bone list is the common ground: attachment points name its bones, and
 * mesh building takes both rest positions and weight indices from it, so its order must agree with
 * the bones a renderer is given. Mesh parts are written through the Skin helper, which appends
 * triangles to one mesh. Loading checks each file, builds and registers the meshes of every
 * variant, and then stores the model for lookup by name.
 */
#include "dragon/model/DragonModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/core/Content.h"
#include "platform/core/ContentError.h"
#include "platform/math/Color.h"
#include "platform/render/SkinnedMeshLibrary.h"

namespace ew {

namespace {

constexpr float kPi = 3.14159265358979f;

/// Up to four bones holding one vertex.
struct Weights {
    // Positions in the list from bones(), cut to eight bits, so a bone past index 255 could not be
    // addressed.
    std::array<std::uint8_t, 4> index{0, 0, 0, 0};
    // Unused slots keep bone 0 with weight 0, which adds nothing. The weights made by One and
    // Blend sum to 1.
    Vec4 weight{1, 0, 0, 0};
};

Weights One(int bone) {
    Weights w;
    w.index[0] = static_cast<std::uint8_t>(bone);
    return w;
}

Weights Blend(int a, int b, float toB) {
    Weights w;
    w.index = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), 0, 0};
    // Clamping keeps both shares between 0 and 1, so a caller may pass a position that lies past
    // either bone.
    toB = std::clamp(toB, 0.0f, 1.0f);
    w.weight = Vec4(1 - toB, toB, 0, 0);
    return w;
}

/// Held along a chain of bones the way a tube is: a point `u` bone lengths
/// from the chain's start is held by the two bones whose middles are either
/// side of it.
Weights Along(const std::vector<int>& chain, float u) {
    const int n = static_cast<int>(chain.size());
    // Shifting by half a bone measures from the middles. With four bones, u = 1.75 gives s = 1.25,
    // so bone 1 holds 0.75 and bone 2 holds 0.25. Below 0.5 the first bone holds everything, and
    // from 3.5 on the last one does. The chain must not be empty, or the clamp range would be
    // inverted.
    const float s = std::clamp(u - 0.5f, 0.0f, static_cast<float>(n - 1));
    const int first = std::min(static_cast<int>(std::floor(s)), n - 1);
    const int second = std::min(first + 1, n - 1);
    return Blend(chain[static_cast<std::size_t>(first)], chain[static_cast<std::size_t>(second)],
                 second == first ? 0.0f : s - static_cast<float>(first));
}

// A corner in the rest pose, measured in the rig's space, with the bones that will move it.
struct Vertex {
    Vec3 p;
    Weights w;
};

/// Writes flat-shaded, skinned triangles.
class Skin {
  public:
    explicit Skin(Mesh& mesh) : mesh_(mesh) {}

    /// One triangle facing `outward` (its winding is turned to face that way).
    void tri(const Vertex& a, const Vertex& b, const Vertex& c, const Vec3& outward,
             Color32 color) {
        // The cross product of the two edges is the side the winding faces. For corners (0,0,0),
        // (1,0,0) and (0,1,0) it is +z, so an outward of -z makes b and c trade places.
        const bool flip = Vec3::Dot(Vec3::Cross(b.p - a.p, c.p - a.p), outward) < 0;
        const Vertex* order[3] = {&a, flip ? &c : &b, flip ? &b : &c};
        // Taken before the corners are added. Every triangle owns its three vertices, even where
        // neighbours meet, because a shared vertex could not carry two flat normals or colours.
        const auto base = static_cast<std::uint32_t>(mesh_.positions.size());
        const Vec3 n = outward.normalized();
        for (const Vertex* v : order) {
            mesh_.positions.push_back(v->p);
            mesh_.normals.push_back(n);
            mesh_.colors.push_back(color);
            // Nothing here is textured, but each vertex array must stay the same length as the
            // positions.
            mesh_.uvs.push_back(Vec2());
            mesh_.boneIndices.push_back(v->w.index);
            mesh_.boneWeights.push_back(v->w.weight);
        }
        mesh_.indices.insert(mesh_.indices.end(), {base, base + 1, base + 2});
    }

    /// Both faces of a thin sheet (a wing membrane, a fin).
    void sheet(const Vertex& a, const Vertex& b, const Vertex& c, Color32 front, Color32 back) {
        // The front is the side the cross product of a, b and c points to, so the order of the
        // corners decides which face gets which colour. The second call reverses the winding
        // inside tri.
        const Vec3 n = Vec3::Cross(b.p - a.p, c.p - a.p);
        tri(a, b, c, n, front);
        tri(a, b, c, -n, back);
    }

    /// A cross-section of a loft.
    struct Ring {
        Vec3 centre;
        float rx = 0.1f;  // across (along the ring's side axis)
        float ry = 0.1f;  // up (along the ring's up axis)
        Weights w;
    };

    /// A closed skin through `rings` (at least two), `sides` around, capped at
    /// both ends. Each ring faces along the path; `sideHint` is the ring's
    /// across axis where the path allows. `color` picks a face's colour from its
    /// outward normal.
    template <class ColorOf>
    void loft(const std::vector<Ring>& rings, int sides, const Vec3& sideHint, ColorOf color) {
        const std::size_t n = rings.size();
        if (n < 2) return;
        std::vector<std::vector<Vertex>> at(n);
        std::vector<Vec3> along(n);
        for (std::size_t k = 0; k < n; ++k) {
            // An inner ring faces along the line between its two neighbours, which halves the bend
            // at a joint; an end ring has one neighbour and faces straight along its segment.
            const Vec3 prev = rings[k == 0 ? 0 : k - 1].centre;
            const Vec3 next = rings[k + 1 == n ? n - 1 : k + 1].centre;
            Vec3 t = (next - prev).normalized();
            along[k] = t;
            // Removing the part of the hint that runs along the path leaves a side axis square to
            // it. If almost nothing is left, the hint was parallel to the path and a horizontal
            // axis square to the path is used instead.
            Vec3 side = sideHint - t * Vec3::Dot(sideHint, t);
            if (side.sqrMagnitude() < 1e-6f) side = Vec3::Cross(Vec3::up(), t);
            side = side.normalized();
            const Vec3 up = Vec3::Cross(t, side).normalized();
            for (int j = 0; j < sides; ++j) {
                // The half step turns the ring so that four sides have corners at 45, 135, 225 and
                // 315 degrees, with flat faces towards the axes. Such a ring reaches only about
                // 0.71 of rx across.
                const float a =
                    2 * kPi * (static_cast<float>(j) + 0.5f) / static_cast<float>(sides);
                at[k].push_back({rings[k].centre + side * (std::cos(a) * rings[k].rx) +
                                     up * (std::sin(a) * rings[k].ry),
                                 rings[k].w});
            }
        }
        for (std::size_t k = 0; k + 1 < n; ++k) {
            const Vec3 mid = (rings[k].centre + rings[k + 1].centre) * 0.5f;
            for (int j = 0; j < sides; ++j) {
                const auto j0 = static_cast<std::size_t>(j);
                const auto j1 = static_cast<std::size_t>((j + 1) % sides);
                const Vertex& a = at[k][j0];
                const Vertex& b = at[k][j1];
                const Vertex& c = at[k + 1][j1];
                const Vertex& d = at[k + 1][j0];
                const Vec3 face = (a.p + b.p + c.p + d.p) * 0.25f;
                // Outwards is from the segment's middle to the face's middle, less the part along
                // the path. A tapering tube is therefore shaded as if it were straight, and tri
                // uses the same vector to settle the winding.
                Vec3 out = face - mid;
                out = out - along[k] * Vec3::Dot(out, along[k]);
                const Color32 col = color(out.normalized());
                tri(a, b, c, out, col);
                tri(a, c, d, out, col);
            }
        }
        // The first ring looks back along the path and the last one forward, so both caps face
        // away from the skin.
        cap(at.front(), rings.front(), -along.front(), color);
        cap(at.back(), rings.back(), along.back(), color);
    }

  private:
    template <class ColorOf>
    void cap(const std::vector<Vertex>& ring, const Ring& r, const Vec3& out, ColorOf color) {
        // A ring shrunk to a point, such as a horn's tip, needs no cap; its triangles would have
        // no area.
        if (r.rx < 1e-4f && r.ry < 1e-4f) return;
        // The cap is a fan about the ring's centre, which takes the ring's own weights so that it
        // moves with the rim.
        const Vertex centre{r.centre, r.w};
        const Color32 col = color(out);
        for (std::size_t j = 0; j < ring.size(); ++j) {
            tri(centre, ring[j], ring[(j + 1) % ring.size()], out, col);
        }
    }

    Mesh& mesh_;
};

// Limb positions are written for the right side, where x is positive; a side of -1 gives the left
// one and 1 changes nothing.
Vec3 Mirror(const Vec3& v, float side) {
    return Vec3(v.x * side, v.y, v.z);
}

}  // namespace

// Rest positions are in the rig's space, with y up from the ground and z towards the head. The
// order does not depend on the proportions, and a parent must be added before its children, since
// callers look parents up by index while walking the list.
std::vector<DragonModel::Bone> DragonModel::bones() const {
    std::vector<Bone> out;
    auto add = [&out](std::string name, int parent, Vec3 p) {
        out.push_back({std::move(name), parent, p});
        return static_cast<int>(out.size()) - 1;
    };
    const float H = hipsHeight, L = bodyLength;
    const int root = add("Root", -1, Vec3(0, 0, 0));
    // The trunk's joints are spaced by body length around z 0: for a length of 2 the hips are at
    // -0.56, the spine at 0 and the chest at 0.6. The trunk's weights rely on the hips being
    // behind 0 and the chest ahead of it.
    const int hips = add(std::string(kHips), root, Vec3(0, H, -0.28f * L));
    const int spine = add("Spine", hips, Vec3(0, H + 0.03f, 0));
    const int chest = add("Chest", spine, Vec3(0, H + 0.06f, 0.3f * L));

    const float rise = neckRise * kPi / 180;
    // A rise of 0 degrees points the neck straight ahead and 30 gives about (0, 0.5, 0.87).
    const Vec3 neckDir(0, std::sin(rise), std::cos(rise));
    const Vec3 neckBase(0, H + 0.2f * bodyHeight, 0.46f * L);
    // The first neck bone stands at the base and the last one a step short of the head, so each
    // bone covers an equal length.
    const float neckStep = neckLength / kNeckBones;
    int up = chest;
    for (int i = 0; i < kNeckBones; ++i) {
        up = add("Neck" + std::to_string(i + 1), up,
                 neckBase + neckDir * (neckStep * static_cast<float>(i)));
    }
    const Vec3 headAt = neckBase + neckDir * neckLength;
    const int head = add("Head", up, headAt);
    add("Jaw", head, headAt + Vec3(0, -0.32f * headHeight, 0.12f * headLength));

    const float tailStep = tailLength / kTailBones;
    up = hips;
    for (int i = 0; i < kTailBones; ++i) {
        const float k = static_cast<float>(i);
        // Each tail bone is a step further back and a tenth of the hip height lower: for hips at 1
        // the heights run 1.05, 0.95, 0.85 and so on.
        up = add("Tail" + std::to_string(i + 1), up,
                 Vec3(0, H + 0.05f - 0.1f * H * k, -0.48f * L - tailStep * k));
    }

    for (int s = 0; s < 2; ++s) {
        const float side = s == 0 ? -1.0f : 1.0f;
        const std::string lr = s == 0 ? "L" : "R";
        const float x = legSpread;
        // Front legs hang from the chest and hind legs from the hips, so they follow different
        // ends of the trunk when it bends.
        int a = add("Arm" + lr, chest, Mirror(Vec3(x, H - 0.08f, 0.3f * L), side));
        a = add("Forearm" + lr, a, Mirror(Vec3(x + 0.03f, 0.52f * H, 0.34f * L), side));
        add("Hand" + lr, a, Mirror(Vec3(x + 0.03f, 0.1f, 0.3f * L), side));
        int b = add("Thigh" + lr, hips, Mirror(Vec3(x + 0.04f, H - 0.02f, -0.3f * L), side));
        b = add("Shin" + lr, b, Mirror(Vec3(x + 0.06f, 0.5f * H, -0.38f * L), side));
        add("Foot" + lr, b, Mirror(Vec3(x + 0.06f, 0.1f, -0.3f * L), side));
    }
    for (int s = 0; s < 2; ++s) {
        const float side = s == 0 ? -1.0f : 1.0f;
        const std::string lr = s == 0 ? "L" : "R";
        const Vec3 shoulder(0.28f * bodyWidth, H + 0.4f * bodyHeight, 0.2f * L);
        // Elbow and wrist use 0.36 and 0.32 of wingSpan, and BuildMesh puts the small body's tip
        // 0.3 beyond the wrist, so one wing reaches 0.98 of wingSpan out from its shoulder.
        const Vec3 elbow = shoulder + Vec3(0.36f * wingSpan, 0.12f, -0.05f);
        const Vec3 wrist = elbow + Vec3(0.32f * wingSpan, 0.05f, 0.12f);
        int w = add("Wing" + lr + "1", chest, Mirror(shoulder, side));
        w = add("Wing" + lr + "2", w, Mirror(elbow, side));
        // The webs hold the membrane's trailing edge: folding, the clips draw them in along the
        // arm.
        add("Web" + lr + "2", w, Mirror(elbow, side));
        // The web's index was not kept, so w is still the second wing bone here and the web stays
        // a side branch of the arm.
        w = add("Wing" + lr + "3", w, Mirror(wrist, side));
        add("Web" + lr + "3", w, Mirror(wrist, side));
    }
    return out;
}

// Rebuilds the whole bone list on each call, which suits set-up work rather than use in every
// frame. Gives -1 for a name that is not in the list.
int DragonModel::boneIndex(std::string_view name) const {
    const std::vector<Bone> all = bones();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

std::string DragonModel::bonePath(int index) const {
    const std::vector<Bone> all = bones();
    std::string path;
    // Climbs from the bone to the root, putting each parent's name in front, so the path begins
    // with "Root". A negative index gives an empty path.
    for (int i = index; i >= 0; i = all[static_cast<std::size_t>(i)].parent) {
        path = path.empty() ? all[static_cast<std::size_t>(i)].name
                            : all[static_cast<std::size_t>(i)].name + "/" + path;
    }
    return path;
}

std::vector<DragonModel::Point> DragonModel::points() const {
    // Offsets are local to the named bone, which is unrotated at rest, so z is still forwards. The
    // mouth lies just past the snout at 1.02 head lengths, and the breath starts breathReach
    // further on.
    const Vec3 mouth(0, -0.2f * headHeight, 1.02f * headLength);
    return {{"Mouth", "Head", mouth},
            {"Breath", "Head", mouth + Vec3(0, 0, breathReach)},
            {"Claw", "HandR", Vec3(0, -0.02f, 2.4f * legRadius)}};
}

// Builds one skin in the rest pose. The bones are the same for all four combinations, so the small
// and grown bodies can share a rig: grown thickens the parts around those bones and lengthens
// horns, spines and wing tips, while far uses fewer rings and sides and leaves out small details.
// Anything added here must be placed by the rest positions in rig, or it will not match the bind
// poses.
Mesh DragonModel::BuildMesh(const DragonColors& colors, bool grown, bool far) const {
    const std::vector<Bone> rig = bones();
    auto bone = [&](std::string_view name) {
        // Searches the one list made above instead of rebuilding it for each name. A name that is
        // not found gives bone 0, the root, without any error.
        for (std::size_t i = 0; i < rig.size(); ++i) {
            if (rig[i].name == name) return static_cast<int>(i);
        }
        return 0;
    };
    auto pos = [&](std::string_view name) {
        return rig[static_cast<std::size_t>(bone(name))].position;
    };
    const float bulk = grown ? grownBulk : 1.0f;
    const float H = hipsHeight, L = bodyLength;
    Mesh mesh;
    Skin skin(mesh);
    using Ring = Skin::Ring;
    // A normal with y below -0.4 points more than about 24 degrees under the horizontal; those
    // faces form the belly.
    auto bellied = [&](const Vec3& n) { return n.y < -0.4f ? colors.belly : colors.body; };
    auto plain = [](Color32 c) { return [c](const Vec3&) { return c; }; };

    // Trunk, from the rump to the shoulders.
    {
        const int hips = bone("Hips"), spine = bone("Spine"), chest = bone("Chest");
        const float zh = pos("Hips").z, zc = pos("Chest").z;
        struct Key {
            float z, size, lift;
        };
        // Each row is a position in body lengths, a share of the full half width and height, and a
        // lift. The trunk is widest at the middle and rises towards the shoulders.
        const Key keys[] = {{-0.58f, 0.45f, 0.02f}, {-0.45f, 0.78f, 0.0f}, {-0.25f, 0.95f, 0.0f},
                            {0.0f, 1.0f, -0.02f},   {0.25f, 0.97f, 0.02f}, {0.45f, 0.8f, 0.08f},
                            {0.6f, 0.5f, 0.16f}};
        std::vector<Ring> rings;
        for (const Key& k : keys) {
            const float z = k.z * L;
            // Between two joints the share follows the distance. For a body length of 2, the ring
            // at z -0.5 lies between the hips at -0.56 and the spine at 0, so the spine holds
            // about 0.11 of it; the ring at 0.5 is held 0.83 by the chest.
            Weights w = z <= zh   ? One(hips)
                        : z <= 0  ? Blend(hips, spine, (z - zh) / -zh)
                        : z <= zc ? Blend(spine, chest, z / zc)
                                  : One(chest);
            rings.push_back({Vec3(0, H + 0.08f + k.lift, z), 0.5f * bodyWidth * k.size * bulk,
                             0.5f * bodyHeight * k.size * bulk, w});
        }
        skin.loft(rings, far ? 6 : 10, Vec3::right(), bellied);
    }

    // Neck: a throat of belly gold under the ember scales.
    std::vector<int> neck;
    for (int i = 1; i <= kNeckBones; ++i) neck.push_back(bone("Neck" + std::to_string(i)));
    {
        const Vec3 base = pos("Neck1"), headAt = pos("Head");
        const Vec3 dir = (headAt - base).normalized();
        std::vector<Ring> rings;
        // The first ring is sunk into the trunk and held by the chest, so the seam stays covered
        // when the neck bends.
        rings.push_back({base - dir * 0.25f, neckRadius * 1.5f * bulk, neckRadius * 1.6f * bulk,
                         One(bone("Chest"))});
        const int steps = far ? 3 : 8;
        for (int k = 0; k <= steps; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(steps);
            // The radius falls evenly from 1.2 to 0.85 of neckRadius. The position handed to Along
            // runs from 0 to kNeckBones, so the last ring is held by the last neck bone and not by
            // the head.
            const float r = neckRadius * (1.2f - 0.35f * t) * bulk;
            rings.push_back({base + (headAt - base) * t, r, r, Along(neck, t * kNeckBones)});
        }
        skin.loft(rings, far ? 5 : 8, Vec3::right(), bellied);
    }

    // Head: a skull tapering to the snout, a jaw below, horns swept back, eyes.
    const int head = bone("Head"), jaw = bone("Jaw");
    const Vec3 headAt = pos("Head");
    // The head dips about 7 degrees. Crossing forwards with right, in this order, gives the axis
    // that points up, roughly (0, 0.99, 0.12); the other order would turn the head's parts upside
    // down.
    const Vec3 fwd = Vec3(0, -0.12f, 1).normalized();
    const Vec3 hup = Vec3::Cross(fwd, Vec3::right()).normalized();
    // Bulk thickens the head but leaves its length alone, because the mouth point and the jaw bone
    // do not depend on grown.
    const float hl = headLength, hw = headWidth * bulk, hh = headHeight * bulk;
    {
        const Vec3 c = headAt + hup * (0.1f * hh);
        skin.loft({{c - fwd * (0.15f * hl), 0.42f * hw, 0.42f * hh, One(head)},
                   {c + fwd * (0.2f * hl), 0.52f * hw, 0.55f * hh, One(head)},
                   {c + fwd * (0.6f * hl), 0.36f * hw, 0.34f * hh, One(head)},
                   {c + fwd * (0.95f * hl) - hup * (0.05f * hh), 0.24f * hw, 0.2f * hh, One(head)}},
                  far ? 5 : 8, Vec3::right(), plain(colors.body));
        const Vec3 j = pos("Jaw");
        // Held wholly by the jaw bone, so turning that bone opens the mouth. Faces that look up
        // into the mouth take the claw colour and the rest the belly colour.
        skin.loft({{j - fwd * (0.1f * hl), 0.34f * hw, 0.14f * hh, One(jaw)},
                   {j + fwd * (0.45f * jawLength), 0.3f * hw, 0.12f * hh, One(jaw)},
                   {j + fwd * (0.9f * jawLength), 0.18f * hw, 0.07f * hh, One(jaw)}},
                  far ? 4 : 6, Vec3::right(),
                  [&](const Vec3& n) { return n.y > 0.5f ? colors.claw : colors.belly; });
        // Fangs at the front of the upper jaw; too small to see from afar.
        for (float s : {-1.0f, 1.0f}) {
            if (far) break;
            const Vec3 root =
                c + fwd * (0.85f * hl) + Vec3::right() * (s * 0.16f * hw) - hup * (0.16f * hh);
            skin.loft(
                {{root, 0.03f, 0.03f, One(head)}, {root - hup * (0.14f * hh), 0, 0, One(head)}}, 3,
                Vec3::right(), plain(colors.horn));
        }
        for (float s : {-1.0f, 1.0f}) {
            const Vec3 base =
                c - fwd * (0.02f * hl) + Vec3::right() * (s * 0.3f * hw) + hup * (0.35f * hh);
            // Mostly backwards, partly up and a little outwards, with s sending the two horns to
            // opposite sides.
            const Vec3 dir = (-fwd * 0.85f + hup * 0.45f + Vec3::right() * (s * 0.3f)).normalized();
            const float length = hornLength * (grown ? 1.35f : 1.0f);
            if (far) {
                skin.loft({{base, 0.075f * bulk, 0.075f * bulk, One(head)},
                           {base + dir * length, 0, 0, One(head)}},
                          3, Vec3::right(), plain(colors.horn));
                // Besides ending the simple horn, this skips the eye below, which the far skin
                // does without.
                continue;
            }
            skin.loft({{base, 0.075f * bulk, 0.075f * bulk, One(head)},
                       {base + dir * (0.55f * length) + hup * 0.04f, 0.05f * bulk, 0.05f * bulk,
                        One(head)},
                       {base + dir * length, 0, 0, One(head)}},
                      5, Vec3::right(), plain(colors.horn));
            const Vec3 eye =
                c + fwd * (0.32f * hl) + Vec3::right() * (s * 0.47f * hw) + hup * (0.22f * hh);
            // The eye is a small spindle, pointed at both ends, half sunk in the side of the
            // skull. Its thickness is fixed and does not grow with bulk.
            skin.loft({{eye - fwd * 0.07f, 0, 0, One(head)},
                       {eye, 0.045f, 0.06f, One(head)},
                       {eye + fwd * 0.07f, 0, 0, One(head)}},
                      4, Vec3::right(), plain(colors.eye));
        }
    }

    // Tail: from the rump to a spade, with a ridge of spines along the top.
    std::vector<int> tail;
    for (int i = 1; i <= kTailBones; ++i) tail.push_back(bone("Tail" + std::to_string(i)));
    {
        std::vector<Vec3> joints;
        for (int b : tail) joints.push_back(rig[static_cast<std::size_t>(b)].position);
        // The last bone has no child to mark its end, so one more joint is added by repeating the
        // last step. That gives every tail bone a segment of its own.
        joints.push_back(joints.back() + (joints.back() - joints[joints.size() - 2]));
        auto at = [&](float u) {
            // At u = kTailBones the index is held at the last segment and f becomes 1, which gives
            // the added end joint instead of reading past the list.
            const int i = std::min(static_cast<int>(std::floor(u)), kTailBones - 1);
            const float f = u - static_cast<float>(i);
            return joints[static_cast<std::size_t>(i)] +
                   (joints[static_cast<std::size_t>(i) + 1] - joints[static_cast<std::size_t>(i)]) *
                       f;
        };
        std::vector<Ring> rings;
        const int steps = far ? kTailBones : 2 * kTailBones;
        for (int k = 0; k <= steps; ++k) {
            const float u = static_cast<float>(k) / static_cast<float>(steps) * kTailBones;
            const float t = u / kTailBones;
            const float r = (tailRadius * (1 - t) + 0.035f * t) * bulk;
            // The first ring is shared equally with the hips, so the tail's root follows the rump
            // when the tail swings.
            Weights w = k == 0 ? Blend(bone("Hips"), tail[0], 0.5f) : Along(tail, u);
            rings.push_back({at(u) + Vec3(0, 0.05f * (1 - t), 0), r, r * 1.1f, w});
        }
        skin.loft(rings, far ? 5 : 7, Vec3::right(), bellied);
        // The spade at the tip, flat and wide enough to read from behind.
        const Vec3 tip = at(static_cast<float>(kTailBones));
        const Vec3 back = (tip - at(kTailBones - 0.5f)).normalized();
        const Weights w = One(tail.back());
        // Four corners make a flat diamond, 0.48 wide and 0.55 long whatever the proportions,
        // split into two sheets along its middle. All are held by the last tail bone, so it stays
        // stiff.
        const Vertex a{tip - back * 0.1f, w}, b{tip + back * 0.45f, w},
            l{tip + back * 0.05f - Vec3::right() * 0.24f, w},
            r{tip + back * 0.05f + Vec3::right() * 0.24f, w};
        skin.sheet(a, l, b, colors.ridge, colors.ridge);
        skin.sheet(a, b, r, colors.ridge, colors.ridge);
    }

    // Spines down the back, from the head to the tail tip; taller on the grown body.
    {
        const float spine = (grown ? 0.26f : 0.16f) * bodyHeight;
        auto fin = [&](const Vec3& at, const Vec3& along, float height, const Weights& w) {
            // A fin of height 0.1 has a base from -0.06 to 0.06 along the given direction and a
            // tip 0.036 back from the middle. All three corners share one set of weights, so a fin
            // moves without shearing.
            const Vec3 d = along.normalized() * (0.6f * height);
            skin.sheet({at - d, w}, {at + d, w}, {at - d * 0.6f + Vec3(0, height, 0), w},
                       colors.ridge, colors.ridge);
        };
        for (int k = 0; k < 5; ++k) {
            const float z = (-0.4f + 0.2f * static_cast<float>(k)) * L;
            // The base is sunk 0.03 below the trunk's nominal top so that no gap shows. Each fin
            // belongs to the bone whose stretch it stands on.
            fin(Vec3(0, H + 0.08f + 0.5f * bodyHeight * bulk - 0.03f, z), Vec3::forward(), spine,
                z < pos("Hips").z    ? One(bone("Hips"))
                : z < pos("Chest").z ? One(bone("Spine"))
                                     : One(bone("Chest")));
        }
        for (std::size_t i = 0; i < (far ? 0 : neck.size()); ++i) {
            const Vec3 p = rig[static_cast<std::size_t>(neck[i])].position;
            const Vec3 n = (pos("Head") - pos("Neck1")).normalized();
            // Neck fins are pushed out square to the neck's slope, since straight up would be
            // wrong for a steep neck, and 0.9 of the radius keeps their base under the skin.
            fin(p + Vec3::Cross(n, Vec3::right()).normalized() * (neckRadius * 0.9f * bulk), n,
                spine * 0.7f, One(neck[i]));
        }
        for (std::size_t i = 0; i < tail.size(); ++i) {
            // A tail fin stands at the next bone's joint but is held by its own bone; the last has
            // no next one and uses its own joint.
            const Vec3 p = rig[i + 1 < tail.size() ? static_cast<std::size_t>(tail[i + 1])
                                                   : static_cast<std::size_t>(tail[i])]
                               .position;
            const float t = static_cast<float>(i) / kTailBones;
            const float r = tailRadius * (1 - t) + 0.035f * t;
            // Heights drop by 0.15 of the full height per bone: 1, 0.85, 0.7 and on towards the
            // tip. The radius above repeats the tail's own taper to keep each base just inside the
            // skin.
            fin(p + Vec3(0, r * 0.95f * bulk, 0), Vec3::back(),
                spine * (1 - 0.15f * static_cast<float>(i)), One(tail[i]));
        }
    }

    // Legs: a thigh, a shin and a foot with three claws.
    for (int s = 0; s < 2; ++s) {
        const std::string lr = s == 0 ? "L" : "R";
        for (int front = 0; front < 2; ++front) {
            const int a = bone((front ? "Arm" : "Thigh") + lr);
            const int b = bone((front ? "Forearm" : "Shin") + lr);
            const int c = bone((front ? "Hand" : "Foot") + lr);
            const Vec3 pa = rig[static_cast<std::size_t>(a)].position;
            const Vec3 pb = rig[static_cast<std::size_t>(b)].position;
            const Vec3 pc = rig[static_cast<std::size_t>(c)].position;
            // Hind legs are a fifth thicker than front ones, and their thighs swell further still
            // by the factor below.
            const float r = legRadius * bulk * (front ? 1.0f : 1.2f);
            const float thigh = front ? 1.6f : 2.1f;
            if (far) {
                skin.loft({{pa + Vec3(0, 0.15f, 0), r * thigh * 0.8f, r * thigh, One(a)},
                           {pb, r * 1.05f, r * 1.05f, Blend(a, b, 0.5f)},
                           {pc + Vec3(0, 0.05f, 0), r * 0.8f, r * 0.8f, Blend(b, c, 0.5f)}},
                          4, Vec3::forward(), plain(colors.body));
            } else {
                // The knee and ankle rings are shared equally by the bones on either side, so the
                // skin bends there without opening, while the rings between joints follow a single
                // bone and keep their shape. The top ring starts 0.15 above the joint, to reach
                // into the trunk.
                skin.loft({{pa + Vec3(0, 0.15f, 0), r * thigh * 0.8f, r * thigh, One(a)},
                           {pa + (pb - pa) * 0.35f, r * thigh * 0.9f, r * thigh * 0.9f, One(a)},
                           {pb, r * 1.05f, r * 1.05f, Blend(a, b, 0.5f)},
                           {pb + (pc - pb) * 0.5f, r * 0.8f, r * 0.8f, One(b)},
                           {pc + Vec3(0, 0.05f, 0), r * 0.8f, r * 0.8f, Blend(b, c, 0.5f)}},
                          6, Vec3::forward(), plain(colors.body));
            }
            const Vec3 foot = pc + Vec3(0, -0.02f, 0);
            skin.loft({{foot - Vec3::forward() * (0.6f * r), r * 1.0f, r * 0.55f, One(c)},
                       {foot + Vec3::forward() * (0.9f * r), r * 1.25f, r * 0.5f, One(c)},
                       {foot + Vec3::forward() * (1.6f * r), r * 0.9f, r * 0.3f, One(c)}},
                      far ? 4 : 6, Vec3::right(), plain(colors.body));
            // For the far skin the upper limit is -2, so the loop does not run and the foot has no
            // claws; otherwise k takes -1, 0 and 1, one claw each.
            for (int k = -1; k <= (far ? -2 : 1); ++k) {
                const Vec3 root = foot + Vec3::forward() * (1.5f * r) +
                                  Vec3::right() * (0.55f * r * static_cast<float>(k));
                skin.loft({{root, 0.045f, 0.045f, One(c)},
                           {root + Vec3(0, -0.06f, 0.2f) * bulk, 0, 0, One(c)}},
                          3, Vec3::up(), plain(colors.claw));
            }
        }
    }

    // Wings: a bony arm to the tip and a membrane from it back to the hip.
    for (int s = 0; s < 2; ++s) {
        const std::string lr = s == 0 ? "L" : "R";
        const float side = s == 0 ? -1.0f : 1.0f;
        const int w1 = bone("Wing" + lr + "1"), w2 = bone("Wing" + lr + "2"),
                  w3 = bone("Wing" + lr + "3");
        // Widens only what lies beyond the wrist. Elbow and wrist come from the shared bones and
        // cannot move for the grown body.
        const float span = grown ? 1.1f : 1.0f;
        const Vec3 sh = rig[static_cast<std::size_t>(w1)].position;
        const Vec3 el = rig[static_cast<std::size_t>(w2)].position;
        const Vec3 wr = rig[static_cast<std::size_t>(w3)].position;
        const Vec3 tip = wr + Mirror(Vec3(0.3f * wingSpan * span, -0.06f, -0.3f * wingChord), side);
        const float r = 0.07f * bulk;
        skin.loft({{sh, r * 1.5f, r * 1.5f, One(w1)},
                   {el, r, r, Blend(w1, w2, 0.5f)},
                   {wr, r * 0.8f, r * 0.8f, Blend(w2, w3, 0.5f)},
                   {tip, 0, 0, One(w3)}},
                  far ? 3 : 5, Vec3::forward(), plain(colors.wing));
        // These corners repeat the positions and weights of the arm's rings, so the membrane stays
        // on the bone as the wing folds. F1 and F2 below follow the web bones, and R is held by
        // the hips, which fastens the inner edge to the body.
        const Vertex S{sh, One(w1)}, E{el, Blend(w1, w2, 0.5f)}, W{wr, Blend(w2, w3, 0.5f)},
            T{tip, One(w3)};
        const int web2 = bone("Web" + lr + "2"), web3 = bone("Web" + lr + "3");
        const Vertex F1{
            wr + Mirror(Vec3(0.12f * wingSpan * span, -0.05f, -0.95f * wingChord), side),
            One(web3)};
        const Vertex F2{el + Mirror(Vec3(0.02f * wingSpan, -0.05f, -1.0f * wingChord), side),
                        One(web2)};
        const Vertex R{Mirror(Vec3(0.3f * bodyWidth, H + 0.3f * bodyHeight, -0.42f * L), side),
                       One(bone("Hips"))};
        const Color32 front = colors.membrane,
                      back = Color32::Lerp(colors.membrane, colors.wing, 0.35f);
        // Five triangles cover the wing from the body to the tip. Neighbours use the same corners
        // with the same weights, so their edges stay together in any pose.
        skin.sheet(S, E, R, front, back);
        skin.sheet(E, F2, R, front, back);
        skin.sheet(E, W, F2, front, back);
        skin.sheet(W, F1, F2, front, back);
        skin.sheet(W, T, F1, front, back);
        // Finger bones through the membrane.
        for (const Vertex* f : {&F1, &F2}) {
            // F1 is reached from the wrist and F2 from the elbow. Each finger is a sliver 0.03
            // high at its root that narrows to nothing at the trailing edge.
            const Vertex& from = f == &F1 ? W : E;
            const Vec3 off = Vec3(0, 0.03f, 0);
            skin.sheet(from, *f, {from.p + off, from.w}, colors.wing, colors.wing);
        }
    }
    // Has to come after the last triangle, or the bounds would miss parts of the dragon.
    mesh.recalculateBounds();
    return mesh;
}

namespace {

// Ties a JSON key to the member it fills and the limits it must keep. The parser and its error
// text both read this table, so a new proportion needs a row here to be accepted.
struct FloatField {
    const char* name;
    float DragonModel::*field;
    float min, max;
};

// The smallest values keep lengths that are divided by or turned into directions away from zero;
// bodyLength, for one, sets the hips' distance that the trunk's weights are divided by.
constexpr FloatField kFields[] = {
    {"hipsHeight", &DragonModel::hipsHeight, 0.1f, 100},
    {"bodyLength", &DragonModel::bodyLength, 0.1f, 100},
    {"bodyWidth", &DragonModel::bodyWidth, 0.05f, 100},
    {"bodyHeight", &DragonModel::bodyHeight, 0.05f, 100},
    {"neckLength", &DragonModel::neckLength, 0.05f, 100},
    {"neckRadius", &DragonModel::neckRadius, 0.01f, 10},
    {"neckRise", &DragonModel::neckRise, -30, 89},
    {"headLength", &DragonModel::headLength, 0.05f, 20},
    {"headWidth", &DragonModel::headWidth, 0.05f, 20},
    {"headHeight", &DragonModel::headHeight, 0.05f, 20},
    {"jawLength", &DragonModel::jawLength, 0.05f, 20},
    {"hornLength", &DragonModel::hornLength, 0, 20},
    {"legRadius", &DragonModel::legRadius, 0.01f, 10},
    {"legSpread", &DragonModel::legSpread, 0, 20},
    {"tailLength", &DragonModel::tailLength, 0.1f, 200},
    {"tailRadius", &DragonModel::tailRadius, 0.01f, 20},
    {"wingSpan", &DragonModel::wingSpan, 0.1f, 200},
    {"wingChord", &DragonModel::wingChord, 0.05f, 100},
    {"breathReach", &DragonModel::breathReach, 0, 100},
    {"farDistance", &DragonModel::farDistance, 0, 100000},
    {"grownScale", &DragonModel::grownScale, 1, 10},
    {"grownBulk", &DragonModel::grownBulk, 0.5f, 4},
};

struct ColorField {
    const char* name;
    Color32 DragonColors::*field;
};

constexpr ColorField kColors[] = {
    {"body", &DragonColors::body},         {"belly", &DragonColors::belly},
    {"ridge", &DragonColors::ridge},       {"wing", &DragonColors::wing},
    {"membrane", &DragonColors::membrane}, {"horn", &DragonColors::horn},
    {"eye", &DragonColors::eye},           {"claw", &DragonColors::claw},
};

// Joins the accepted names for the error message, adding "variants", which is not a number and so
// has no row in the table.
std::string Fields() {
    std::string all;
    for (const FloatField& f : kFields) all += std::string(all.empty() ? "" : ", ") + f.name;
    return all + ", variants";
}

// Strict about what is present and lenient about what is absent: an unknown key throws, while a
// proportion left out keeps the member's default. At least one variant is required. The first
// problem ends the reading with a ContentError that names the place, such as
// "/variants/ember/body".
DragonModel FromJson(const nlohmann::json& j, const std::string& file, std::string name) {
    if (!j.is_object())
        throw ContentError(file, "", "a dragon model is an object of proportions and \"variants\"");
    DragonModel model;
    model.name = std::move(name);
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const std::string at = "/" + key;
        if (key == "variants") continue;
        const FloatField* f = nullptr;
        for (const FloatField& candidate : kFields) {
            if (key == candidate.name) f = &candidate;
        }
        if (!f)
            throw ContentError(file, at,
                               "unknown field \"" + key + "\" (the fields are " + Fields() + ")");
        if (!it->is_number()) throw ContentError(file, at, "expected a number");
        const double v = it->get<double>();
        if (!std::isfinite(v) || v < f->min || v > f->max) {
            throw ContentError(file, at,
                               "expected a number from " + std::to_string(f->min) + " to " +
                                   std::to_string(f->max) + ", got " + it->dump());
        }
        model.*(f->field) = static_cast<float>(v);
    }
    const auto variants = j.find("variants");
    if (variants == j.end() || !variants->is_object() || variants->empty()) {
        throw ContentError(file, "/variants",
                           "expected an object of colour variants (\"ember\": {…})");
    }
    for (auto v = variants->begin(); v != variants->end(); ++v) {
        const std::string at = "/variants/" + v.key();
        if (!v->is_object()) throw ContentError(file, at, "expected an object of colours");
        // Starts from the default colours, so a variant may list just the ones it changes, even
        // none.
        DragonColors colors;
        for (auto c = v->begin(); c != v->end(); ++c) {
            const ColorField* f = nullptr;
            for (const ColorField& candidate : kColors) {
                if (c.key() == candidate.name) f = &candidate;
            }
            if (!f) {
                throw ContentError(
                    file, at + "/" + c.key(),
                    "unknown colour \"" + c.key() +
                        "\" (the colours are body, belly, ridge, wing, membrane, horn, eye, claw)");
            }
            // A value that is not a string and a string that is not a colour both end up empty
            // here and give the same error.
            const std::optional<Color> color =
                c->is_string() ? Color::FromHex(c->get<std::string>()) : std::nullopt;
            if (!color)
                throw ContentError(file, at + "/" + c.key(),
                                   "expected a colour \"#RRGGBB\", got " + c->dump());
            colors.*(f->field) = Color32::FromColor(*color);
        }
        model.variants.emplace(v.key(), colors);
    }
    return model;
}

// Created on first use, so it is ready whichever code asks first. The transparent comparison lets
// Find search with a string_view without making a string.
std::map<std::string, DragonModel, std::less<>>& Models() {
    static std::map<std::string, DragonModel, std::less<>> models;
    return models;
}

}  // namespace

DragonModel DragonModel::Load(const std::filesystem::path& file, const std::string& shownName) {
    // The model is named after the file, so "dragon.json" gives "dragon"; shownName appears only
    // in errors.
    return FromJson(Content::readJson(file, shownName), shownName, file.stem().string());
}

DragonModel DragonModel::Parse(std::string_view text, const std::string& shownName) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // Turns the JSON library's exception into the error type the other checks throw, so
        // callers have one kind to handle.
        throw ContentError(shownName, "", std::string("not valid JSON: ") + e.what());
    }
    return FromJson(j, shownName, std::filesystem::path(shownName).stem().string());
}

void DragonModelLibrary::loadContent(const std::filesystem::path& contentDir) {
    const std::filesystem::path dir = contentDir / "models";
    std::error_code ec;
    // A missing folder is not an error; it just leaves no models to add.
    if (!std::filesystem::is_directory(dir, ec)) return;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    }
    // Directory order is not specified, so sorting makes the order of loading, and which bad file
    // is reported first, the same on each run.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        Add(DragonModel::Load(file, "content/models/" + file.filename().string()));
    }
}

// Builds the near and far meshes of both bodies for each variant up front, so two variants give
// eight meshes, and later changes of skin need only a name. A model with the same name is
// replaced.
void DragonModelLibrary::Add(DragonModel model) {
    for (const auto& [variant, colors] : model.variants) {
        for (bool grown : {false, true}) {
            for (bool far : {false, true}) {
                SkinnedMeshLibrary::Add(
                    MeshName(model.name, variant, grown, far),
                    std::make_shared<Mesh>(model.BuildMesh(colors, grown, far)));
            }
        }
    }
    // Copied first because the model itself is moved into the map on the next line, and the key
    // must not be read from it then.
    std::string name = model.name;
    Models().insert_or_assign(std::move(name), std::move(model));
}

// Gives nullptr for an unknown name. Entries of a map stay in place when others are added, so the
// pointer survives later calls to Add, though adding the same name changes what it points to.
const DragonModel* DragonModelLibrary::Find(std::string_view name) {
    auto it = Models().find(name);
    return it == Models().end() ? nullptr : &it->second;
}

std::string DragonModelLibrary::MeshName(std::string_view model, std::string_view variant,
                                         bool grown, bool far) {
    // Gives names such as "dragon.ember.small" and "dragon.ember.grown.far". DragonBody asks for
    // meshes through this same function, so the form can change here without the two sides
    // drifting apart.
    return std::string(model) + "." + std::string(variant) + (grown ? ".grown" : ".small") +
           (far ? ".far" : "");
}

}  // namespace ew
