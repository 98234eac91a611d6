#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/CollisionListener.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace ew::test {

/// One physics step of the default fixed length per frame.
constexpr float kStep = 0.02f;

/// A world with the layers the physics tests use; the project settings are put
/// back afterwards (other suites load their own).
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = ProjectSettings::current();
        auto& layers = ProjectSettings::current().layers;
        layers.fill("");
        layers[0] = "Default";
        layers[2] = "Ignore Raycast";
        layers[4] = "Water";
        layers[9] = "Player";
        layers[10] = "Ground";
        layers[11] = "Enemy";
        layers[12] = "Mate";
        ProjectSettings::current().physics = nlohmann::json::object();
        world_ = std::make_unique<World>();
    }
    void TearDown() override {
        world_.reset();
        ProjectSettings::current() = saved_;
    }

    World& world() { return *world_; }
    PhysicsWorld& physics() { return world_->service<PhysicsWorld>(); }

    void run(int steps) {
        for (int i = 0; i < steps; ++i) world_->Tick(kStep);
    }

    GameObject* make(const std::string& name, const Vec3& position,
                     const std::string& layer = "Default") {
        GameObject* o = world_->CreateGameObject(name);
        o->transform().setPosition(position);
        o->setLayer(LayerMask::NameToLayer(layer));
        return o;
    }

    /// A static box (a floor or a wall).
    BoxCollider* staticBox(const std::string& name, const Vec3& center, const Vec3& size,
                           const std::string& layer = "Default") {
        auto* box = make(name, center, layer)->AddComponent<BoxCollider>();
        box->size = size;
        return box;
    }

    /// A floor whose top face is at y = 0.
    BoxCollider* floor(const std::string& layer = "Default") {
        return staticBox("Floor", {0, -1, 0}, {100, 2, 100}, layer);
    }

    template <class C>
    Rigidbody* dynamic(const std::string& name, const Vec3& position,
                       const std::string& layer = "Default") {
        GameObject* o = make(name, position, layer);
        o->AddComponent<C>();
        return o->AddComponent<Rigidbody>();
    }

private:
    ProjectSettings saved_;
    std::unique_ptr<World> world_;
};

/// Counts the collision-begin steps it hears, keeping a copy of each.
class ContactLog : public Component, public CollisionListener {
    EW_COMPONENT(ContactLog, Component)
public:
    struct Seen {
        std::string other;     // the other body's object
        std::string thisPart;  // first contact: this side's collider's object
        std::string otherPart;
        Vec3 normal;
        int contacts = 0;
        int frame = 0;
    };
    std::vector<Seen> collisions;
    std::vector<std::string> triggers;

    void OnCollisionEnter(const Collision& c) override {
        const ContactPoint& first = c.GetContact(0);
        collisions.push_back({c.gameObject->name, first.thisCollider->gameObject().name,
                              first.otherCollider->gameObject().name, first.normal,
                              c.contactCount(), world().clock().frameCount});
    }
    void OnTriggerEnter(Collider& other) override { triggers.push_back(other.gameObject().name); }
};

}  // namespace ew::test
