#pragma once

namespace ew {

class GameObject;
class Component;

/// An engine service that takes part in the frame (input, physics, animation,
/// rendering). The World calls each registered subsystem at its phase, in order
/// of `priority` (lower first).
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual int priority() const { return 0; }

    /// Phase 1: gather input and events.
    virtual void beginFrame() {}
    /// Phase 4: after each round of FixedUpdate steps (physics steps here and
    /// delivers its collision callbacks).
    virtual void fixedStep(float) {}
    /// Phase 7: animators.
    virtual void animate(float) {}
    /// Phase 9: draw the frame (before the GUI pass).
    virtual void render() {}
    /// Phase 11: before an object is destroyed (after its OnDestroy steps).
    virtual void objectDestroyed(GameObject&) {}
    /// Before a scene is replaced by another.
    virtual void sceneUnloading() {}
};

}  // namespace ew
