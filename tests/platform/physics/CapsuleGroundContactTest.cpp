// A capsule's contacts with a terrain's height field must be those of its core segment met
// with every triangle of the field in turn: the same points, normals and distances, handed
// to the manifold in the same order. The walk over the grid and its early rejections may only
// ever skip triangles that give no contact.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/physics/CapsuleTerrainAlgorithm.h"
#include "platform/physics/ShapeTests.h"
#include "platform/physics/TerrainShape.h"

namespace ew::detail {
namespace {

constexpr int kSide = 7;  // samples along each edge: 6 × 6 cells
constexpr btScalar kRadius = 0.45f;
constexpr btScalar kCore = 0.4f;  // between the centres of the capsule's end spheres

struct Contact {
    btVector3 normal, point;  // world frame, the point on the terrain
    btScalar distance;
};

struct Recorder : btManifoldResult {
    Recorder(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b)
        : btManifoldResult(a, b) {}
    void addContactPoint(const btVector3& normal, const btVector3& point,
                         btScalar distance) override {
        contacts.push_back({normal, point, distance});
    }
    std::vector<Contact> contacts;
};

// Every triangle of the field, met with the core directly.
struct EveryTriangle : btTriangleCallback {
    btVector3 a, b;  // the core in the terrain's frame
    btScalar radius = 0, reach = 0;
    btTransform frame;
    std::vector<Contact> contacts;

    void processTriangle(btVector3* t, int, int) override {
        btVector3 onSegment, onTriangle;
        const btScalar d2 =
            ShapeTests::SegmentTriangleDistanceSq(a, b, t[0], t[1], t[2], onSegment, onTriangle);
        const btScalar d = std::sqrt(d2);
        if (d2 > btScalar(1e-10)) {
            if (d - radius <= reach) add((onSegment - onTriangle) / d, onTriangle, d - radius);
            return;
        }
        btVector3 n = (t[1] - t[0]).cross(t[2] - t[0]).normalized();
        if (n.y() < 0) n = -n;
        const btVector3& deep = n.dot(a - t[0]) < n.dot(b - t[0]) ? a : b;
        const btScalar depth = n.dot(deep - t[0]);
        add(n, deep - n * depth, depth - radius);
    }
    void add(const btVector3& normal, const btVector3& point, btScalar distance) {
        contacts.push_back({frame.getBasis() * normal, frame * point, distance});
    }
};

struct Field {
    std::vector<float> heights;
    btVector3 scale{2, 1, 1.5f};  // cells longer along x than along z
    btTransform frame = btTransform(btQuaternion::getIdentity(), btVector3(6, -1, 4.5f));
};

float& at(Field& f, int x, int z) {
    return f.heights[static_cast<std::size_t>(z * kSide + x)];
}

Field flat() {
    Field f;
    f.heights.assign(kSide * kSide, 0.0f);
    return f;
}

Field slope() {
    Field f = flat();
    for (int z = 0; z < kSide; ++z)
        for (int x = 0; x < kSide; ++x) at(f, x, z) = 0.4f * static_cast<float>(x) + 0.1f * z;
    return f;
}

// The slope's height at (x, z) in the shape's frame (sample i is at x = 2 (i - 3)).
btScalar slopeAt(btScalar x, btScalar z) {
    return 0.4f * (x / 2 + 3) + 0.1f * (z / 1.5f + 3);
}

Field ridge() {  // a crest along z at x = 3
    Field f = flat();
    for (int z = 0; z < kSide; ++z)
        for (int x = 0; x < kSide; ++x) at(f, x, z) = 2.0f - 0.9f * std::abs(x - 3.0f);
    return f;
}

Field pit() {  // one sample sunk deep
    Field f = flat();
    at(f, 3, 3) = -1.5f;
    return f;
}

Field bumps() {  // uneven in every cell, both ways across the diagonals
    Field f = flat();
    for (int z = 0; z < kSide; ++z) {
        for (int x = 0; x < kSide; ++x)
            at(f, x, z) = 0.6f * std::sin(1.7f * x + 0.4f) * std::cos(1.1f * z - 0.3f) + 0.05f * x;
    }
    return f;
}

// The capsule's pose in the terrain's frame (as if the frame were at the origin).
struct Pose {
    btVector3 centre;
    btQuaternion turn = btQuaternion::getIdentity();
};

struct Contacts {
    std::vector<Contact> got, want;
};

// The field as a terrain shape and the capsule as a collision object, with a dispatcher
// that knows the capsule–terrain algorithm.
class Ground {
public:
    explicit Ground(Field f) : field_(std::move(f)), shape_(makeShape(field_)) {
        shape_.setLocalScaling(field_.scale);
        terrain_.setCollisionShape(&shape_);
        capsule_.setCollisionShape(&capsuleShape_);
        CapsuleTerrainAlgorithm::Register(dispatcher_, owned_);
    }

    void turnFrame(const btQuaternion& q) { field_.frame.setRotation(q); }

    Contacts contactsOf(const Pose& pose, bool terrainFirst = false) {
        const btTransform& frame = field_.frame;
        terrain_.setWorldTransform(frame);
        const btTransform capsuleXf = frame * btTransform(pose.turn, pose.centre);
        capsule_.setWorldTransform(capsuleXf);
        btCollisionObjectWrapper terrainWrap(nullptr, &shape_, &terrain_, frame, -1, -1);
        btCollisionObjectWrapper capsuleWrap(nullptr, &capsuleShape_, &capsule_, capsuleXf, -1, -1);
        const btCollisionObjectWrapper* first = terrainFirst ? &terrainWrap : &capsuleWrap;
        const btCollisionObjectWrapper* second = terrainFirst ? &capsuleWrap : &terrainWrap;
        btCollisionAlgorithmConstructionInfo ci(&dispatcher_, 0);
        CapsuleTerrainAlgorithm algorithm(ci, first, second, terrainFirst);
        Recorder recorder(first, second);
        algorithm.processCollision(first, second, btDispatcherInfo(), &recorder);

        btManifoldArray manifolds;
        algorithm.getAllContactManifolds(manifolds);
        EveryTriangle every;
        ShapeTests::CapsuleSegment(capsuleShape_, capsuleXf, every.a, every.b, every.radius);
        every.a = frame.invXform(every.a);
        every.b = frame.invXform(every.b);
        every.reach = manifolds.size() > 0 ? manifolds[0]->getContactBreakingThreshold() : 0;
        every.frame = frame;
        const btVector3 far(1e6f, 1e6f, 1e6f);
        shape_.processAllTriangles(&every, -far, far);
        return {recorder.contacts, every.contacts};
    }

private:
    // Bounds symmetric about 0, so that the shape's frame keeps the heights as given.
    static TerrainShape makeShape(const Field& f) {
        float top = 0;
        for (float h : f.heights) top = std::max(top, std::abs(h));
        return TerrainShape(kSide, kSide, f.heights.data(), -top, top);
    }

    Field field_;
    TerrainShape shape_;
    btCapsuleShape capsuleShape_{kRadius, kCore};
    btCollisionObject terrain_, capsule_;
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>> owned_;
};

void expectSame(const Contacts& run, const std::string& what) {
    ASSERT_EQ(run.got.size(), run.want.size()) << what;
    for (std::size_t i = 0; i < run.got.size(); ++i) {
        const Contact &g = run.got[i], &w = run.want[i];
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(g.point[k], w.point[k], 1e-6) << what << ", contact " << i;
            EXPECT_NEAR(g.normal[k], w.normal[k], 1e-6) << what << ", contact " << i;
        }
        EXPECT_NEAR(g.distance, w.distance, 1e-6) << what << ", contact " << i;
    }
}

// Sphere centre of the capsule's lower end at `gap` + radius above height h.
btVector3 standing(btScalar x, btScalar z, btScalar h, btScalar gap) {
    return {x, h + kRadius + gap + kCore / 2, z};
}

struct Case {
    const char* name;
    Field (*field)();
    Pose pose;
    std::size_t atLeast;  // contacts the case is meant to make
};

const btQuaternion kLying(btVector3(0, 0, 1), SIMD_HALF_PI);
const btQuaternion kTilted(btVector3(1, 0, 0), 0.5f);
const btQuaternion kLeaning(btVector3(1, 0, 1).normalized(), 1.0f);

// Positions are in the shape's frame: the grid runs from -6 to 6 along x, -4.5 to 4.5 along z.
const Case kCases[] = {
    {"standing on flat ground", flat, {standing(0.7f, 0.4f, 0, -0.01f)}, 1},
    {"just within reach of flat ground", flat, {standing(0.7f, 0.4f, 0, 0.015f)}, 1},
    {"out of reach above flat ground", flat, {standing(0.7f, 0.4f, 0, 0.2f)}, 0},
    {"on a cell's diagonal", flat, {standing(1.0f, 0.75f, 0, -0.02f)}, 2},
    {"on a cell's edge", flat, {standing(2.0f, 0.3f, 0, -0.02f)}, 2},
    {"on a cell's corner", flat, {standing(2.0f, 1.5f, 0, -0.02f)}, 4},
    {"on a slope", slope, {standing(0.5f, 0.2f, slopeAt(0.5f, 0.2f), -0.05f)}, 1},
    {"astride a ridge", ridge, {standing(0.0f, 0.1f, 2.0f, 0.0f)}, 2},
    {"beside a ridge", ridge, {standing(-1.0f, 0.1f, 1.55f, -0.1f)}, 1},
    {"over a pit", pit, {standing(0.05f, 0.1f, -1.4f, 0.0f)}, 1},
    {"at a pit's rim", pit, {standing(1.6f, 1.3f, 0, -0.01f)}, 1},
    {"lying on flat ground", flat, {{0.3f, kRadius - 0.02f, 0.2f}, kLying}, 2},
    {"lying across a ridge", ridge, {{0.2f, 2.2f, 0.3f}, kLying}, 2},
    {"tilted on bumps", bumps, {{0.4f, 0.8f, -0.6f}, kTilted}, 1},
    {"leaning on bumps", bumps, {{-1.3f, 0.7f, 1.1f}, kLeaning}, 1},
    {"core piercing flat ground", flat, {standing(0.6f, 0.5f, 0, -0.6f)}, 1},
    {"core piercing a slope", slope, {standing(-2.7f, -1.1f, slopeAt(-2.7f, -1.1f), -0.8f)}, 1},
    {"lying core piercing bumps", bumps, {{0.9f, 0.0f, 0.8f}, kLying}, 1},
    {"over the grid's last cell", flat, {standing(5.8f, 4.3f, 0, -0.01f)}, 1},
    {"half off the grid", flat, {standing(6.1f, 0.3f, 0, -0.05f)}, 1},
    {"off the grid", flat, {standing(7.5f, 0.3f, 0, -0.01f)}, 0},
    {"below the ground", flat, {standing(0.5f, 0.5f, -3, 0)}, 0},
};

TEST(CapsuleGroundContact, GivesTheContactsOfEveryTriangleInTurn) {
    for (const Case& c : kCases) {
        Ground ground(c.field());
        const Contacts run = ground.contactsOf(c.pose);
        EXPECT_GE(run.want.size(), c.atLeast) << c.name << " (the case lost its point)";
        expectSame(run, c.name);
    }
}

TEST(CapsuleGroundContact, IsTheSameWithTheTerrainFirstOrTheFrameTurned) {
    for (const Case& c : kCases) {
        Ground ground(c.field());
        expectSame(ground.contactsOf(c.pose, true), std::string(c.name) + ", terrain first");
        ground.turnFrame(btQuaternion(btVector3(0, 1, 0), 0.7f));
        expectSame(ground.contactsOf(c.pose), std::string(c.name) + ", frame turned");
    }
}

// Standing, lying and leaning capsules swept over every part of an uneven field, at heights
// round the reach of the contacts: the rejections must never drop a triangle in reach.
TEST(CapsuleGroundContact, SweptOverUnevenGroundMatchesEveryTriangle) {
    Ground ground(bumps());
    const btQuaternion turns[] = {btQuaternion::getIdentity(), kLying, kTilted, kLeaning};
    std::size_t contacts = 0;
    for (const btQuaternion& turn : turns) {
        for (int iz = 0; iz <= 40; ++iz) {
            for (int ix = 0; ix <= 50; ++ix) {
                const btScalar x = -6.5f + 0.26f * ix, z = -5.0f + 0.25f * iz;
                for (btScalar up : {0.3f, 0.62f, 0.75f, 0.9f, 1.4f}) {
                    const Contacts run = ground.contactsOf({{x, up, z}, turn});
                    contacts += run.want.size();
                    expectSame(run, "at (" + std::to_string(x) + ", " + std::to_string(up) + ", " +
                                        std::to_string(z) + ")");
                    if (::testing::Test::HasFailure()) return;
                }
            }
        }
    }
    EXPECT_GT(contacts, 4000u);  // the sweep really met the ground
}

// The room the rejections keep for rounding grows with the coordinates: a coarse field (cells
// hundreds of units wide, tall hills) far from the world's origin, with capsules placed just
// above, on and just below its surface, near its cells' edges and diagonals.
// Flat, the lower bound is as near as the contact itself.
TEST(CapsuleGroundContact, CoarseFieldFarFromTheOriginMatchesEveryTriangle) {
    for (float hills : {40.0f, 0.0f}) {
        Field field = bumps();
        for (float& h : field.heights) h *= hills;
        field.scale = {300, 1, 220};
        field.frame.setOrigin({4000, 50, -2500});
        // The surface's height at (x, z) of the shape's frame, on the cell's two triangles.
        auto surface = [&field](btScalar x, btScalar z) {
            const btScalar u = x / field.scale.x() + 3, v = z / field.scale.z() + 3;
            const int i = std::clamp(static_cast<int>(u), 0, kSide - 2);
            const int j = std::clamp(static_cast<int>(v), 0, kSide - 2);
            const btScalar fu = u - static_cast<btScalar>(i), fv = v - static_cast<btScalar>(j);
            const btScalar h00 = at(field, i, j), h10 = at(field, i + 1, j);
            const btScalar h01 = at(field, i, j + 1), h11 = at(field, i + 1, j + 1);
            return fu + fv <= 1 ? h00 + fu * (h10 - h00) + fv * (h01 - h00)
                                : h11 + (1 - fu) * (h01 - h11) + (1 - fv) * (h10 - h11);
        };
        Ground ground(field);
        std::size_t contacts = 0;
        for (const btQuaternion& turn : {btQuaternion::getIdentity(), kLeaning}) {
            for (int iz = 0; iz < 30; ++iz) {
                for (int ix = 0; ix < 30; ++ix) {
                    // Every fifth column within a unit of a cell's edge.
                    const btScalar x = -880 + 61.3f * ix + ((ix % 5 == 0) ? 0.7f : 0.0f);
                    const btScalar z = -640 + 44.9f * iz;
                    for (btScalar gap : {-0.3f, 0.0f, 0.01f, 0.02f, 0.05f}) {
                        const Pose pose{standing(x, z, surface(x, z), gap), turn};
                        const Contacts run = ground.contactsOf(pose);
                        contacts += run.want.size();
                        expectSame(run, "hills " + std::to_string(hills) + " at (" +
                                            std::to_string(x) + ", " + std::to_string(z) + "), " +
                                            std::to_string(gap) + " above");
                        if (::testing::Test::HasFailure()) return;
                    }
                }
            }
        }
        EXPECT_GT(contacts, 3000u) << "hills " << hills;  // the capsules really met the ground
    }
}

}  // namespace
}  // namespace ew::detail
