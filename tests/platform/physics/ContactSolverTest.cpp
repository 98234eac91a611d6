#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/physics/ContactSolver.h"

namespace ew::detail {
namespace {

// A crowd on a floor, in a raw Bullet world: upright capsules that do not turn, walking into
// one another, and a few boxes that tumble among them.
struct Crowd {
    struct Case {
        const char* name;
        btScalar capsuleFriction;  // every capsule
        btScalar floorFriction;
        bool boxes;                // tumbling boxes too (turning bodies, other normals)
        int solverMode;
    };

    Crowd(std::unique_ptr<btSequentialImpulseConstraintSolver> s, const Case& c)
        : solver(std::move(s)) {
        world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, solver.get(),
                                                          &config);
        world->setGravity(btVector3(0, -9.81f, 0));
        world->getSolverInfo().m_solverMode = c.solverMode;
        world->getSolverInfo().m_minimumSolverBatchSize = 1;
        add(floorShape, 0, btVector3(0, -1, 0), c.floorFriction);
        for (int i = 0; i < 24; ++i) {
            const btVector3 at(static_cast<btScalar>(i % 6) * 0.95f - 2.4f, 1.2f,
                               static_cast<btScalar>(i / 6) * 0.95f - 1.5f);
            btRigidBody* b = add(capsule, 1, at, c.capsuleFriction);
            b->setAngularFactor(0);
            b->setLinearVelocity(btVector3(-at.x(), 0, -at.z()) * 2);  // all towards the middle
            b->setActivationState(DISABLE_DEACTIVATION);
        }
        if (c.boxes) {
            for (int i = 0; i < 4; ++i) {
                btRigidBody* b =
                    add(box, 2, btVector3(static_cast<btScalar>(i) - 1.5f, 3, 0.3f), 0.5f);
                b->setAngularVelocity(btVector3(1, static_cast<btScalar>(i), 0.5f));
            }
        }
    }
    ~Crowd() {
        for (auto& b : bodies) world->removeRigidBody(b.get());
    }

    btRigidBody* add(btCollisionShape& shape, btScalar mass, const btVector3& at,
                     btScalar friction) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape.calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
        info.m_startWorldTransform.setOrigin(at);
        info.m_friction = friction;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world->addRigidBody(bodies.back().get());
        return bodies.back().get();
    }

    void walk(int steps) {
        for (int s = 0; s < steps; ++s) {
            for (std::size_t i = 1; i <= 24; ++i) {  // the capsules keep walking, as monsters do
                btRigidBody& b = *bodies[i];
                const btVector3 p = b.getWorldTransform().getOrigin();
                b.setLinearVelocity(btVector3(-p.x(), b.getLinearVelocity().y() - 0.5f, -p.z()));
            }
            world->stepSimulation(btScalar(0.02), 0, btScalar(0.02));
        }
    }

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    btBoxShape floorShape{btVector3(20, 1, 20)};
    btCapsuleShape capsule{0.45f, 0.4f};
    btBoxShape box{btVector3(0.3f, 0.3f, 0.3f)};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};

constexpr int kDefaultMode = SOLVER_USE_WARMSTARTING | SOLVER_SIMD;

// Friction as the game combines it (the mean of the two sides), so that a frictionless capsule
// on a rough floor still has friction there and the rows to drop lie between rows to keep.
btScalar meanFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) / 2;
}

struct CombinedFriction {
    CombinedFriction() { gCalculateCombinedFrictionCallback = meanFriction; }
    ~CombinedFriction() { gCalculateCombinedFrictionCallback = before; }
    CalculateCombinedCallback before = gCalculateCombinedFrictionCallback;
};

TEST(ContactSolver, BodiesMoveExactlyAsUnderBulletsOwnSolver) {
    const CombinedFriction mean;
    const Crowd::Case cases[] = {
        {"frictionless crowd on a rough floor", 0, 0.6f, false, kDefaultMode},
        {"frictionless crowd on a frictionless floor", 0, 0, false, kDefaultMode},
        {"frictionless crowd and tumbling boxes", 0, 0.6f, true, kDefaultMode},
        {"every contact with friction", 0.4f, 0.6f, true, kDefaultMode},
        {"two friction directions", 0, 0.6f, true,
         kDefaultMode | SOLVER_USE_2_FRICTION_DIRECTIONS},
        {"friction solved in turn with each contact", 0, 0.6f, true,
         kDefaultMode | SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS},
    };
    for (const Crowd::Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ours = std::make_unique<ContactSolver>();
        const ContactSolver* solver = ours.get();
        Crowd bullet(std::make_unique<btSequentialImpulseConstraintSolver>(), c);
        Crowd mine(std::move(ours), c);
        bullet.walk(150);
        mine.walk(150);
        ASSERT_GT(mine.dispatcher.getNumManifolds(), 24) << "the crowd touches";
        for (std::size_t i = 0; i < bullet.bodies.size(); ++i) {
            SCOPED_TRACE(i);
            const btRigidBody& a = *bullet.bodies[i];
            const btRigidBody& b = *mine.bodies[i];
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(a.getWorldTransform().getOrigin()[k], b.getWorldTransform().getOrigin()[k]);
                EXPECT_EQ(a.getLinearVelocity()[k], b.getLinearVelocity()[k]);
                EXPECT_EQ(a.getAngularVelocity()[k], b.getAngularVelocity()[k]);
            }
        }
        // Each contact point reads back the impulses that held it, friction's too.
        ASSERT_EQ(bullet.dispatcher.getNumManifolds(), mine.dispatcher.getNumManifolds());
        for (int m = 0; m < mine.dispatcher.getNumManifolds(); ++m) {
            const btPersistentManifold& a = *bullet.dispatcher.getManifoldByIndexInternal(m);
            const btPersistentManifold& b = *mine.dispatcher.getManifoldByIndexInternal(m);
            ASSERT_EQ(a.getNumContacts(), b.getNumContacts());
            for (int p = 0; p < a.getNumContacts(); ++p) {
                EXPECT_EQ(a.getContactPoint(p).m_appliedImpulse, b.getContactPoint(p).m_appliedImpulse);
                EXPECT_EQ(a.getContactPoint(p).m_appliedImpulseLateral1,
                          b.getContactPoint(p).m_appliedImpulseLateral1);
            }
        }
        // The rows dropped are those of the frictionless pairs: the capsules among themselves,
        // and the capsules on a frictionless floor; never in the modes that place rows by count.
        const bool drops = (c.solverMode & (SOLVER_USE_2_FRICTION_DIRECTIONS |
                                            SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS)) == 0 &&
                           c.capsuleFriction == 0;
        EXPECT_EQ(solver->droppedRows() > 0, drops);
    }
}

}  // namespace
}  // namespace ew::detail
