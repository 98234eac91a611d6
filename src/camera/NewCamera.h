#pragma once

#include <cstdint>
#include <vector>

#include "camera/CameraType.h"
#include "camera/NewCameraSettings.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/math/Vec3.h"
#include "ui/GValue.h"

namespace ew {

class Camera;
class GameObject;
class Hitable;
class Rigidbody;
class Transform;

/// The follow camera of a play scene: a rig moved to the player's character
/// after every per-frame update, whose first child (`offset`) holds the view
/// relative to the rig; the camera itself sits on or under `offset`. The
/// character's NewCameraSettings say which modes it offers and where the view
/// sits in each; the UI action "cameraswitch" cycles through them, and a new
/// player character brings its own current setup.
class NewCamera : public Component {
    EW_COMPONENT(NewCamera, Component)
public:
    /// The scene's camera, from its first frame on.
    static Ref<NewCamera> instance;

    /// When set, followed instead of the player's character (the view's
    /// placements still come from the character's containers).
    Ref<GameObject> t_target;
    /// The rig's first child, found on the first frame.
    Ref<GameObject> offset;
    /// Orbit turn rates, degrees per second at full input.
    float xSpeed = 120;
    float ySpeed = 120;
    /// The kick of the strongest blow, as a share of the view's distance from the rig.
    float kickShare = 0.04f;
    /// Seconds a kick takes to die away.
    float kickTime = 0.3f;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("t_target", &NewCamera::t_target);
        f("xSpeed", &NewCamera::xSpeed, Range{-100000, 100000});
        f("ySpeed", &NewCamera::ySpeed, Range{-100000, 100000});
        f("kickShare", &NewCamera::kickShare, Range{0, 1});
        f("kickTime", &NewCamera::kickTime, Range{0.01, 5});
    }

    /// Registers "cameraswitch".
    void Awake() override;
    /// Follows changes of the player's character while enabled.
    void OnEnable() override;
    void OnDisable() override;
    /// Takes the player's character and its current setup.
    void Start() override;
    /// Moves and turns the rig for the current mode, once the characters have moved,
    /// and has the view keep the followed character (and what it is locked on to)
    /// in view: whatever stands in between is drawn faded.
    void LateUpdate() override;

    /// The "cameraswitch" action: the character's next setup (nothing without settings).
    void switchcam(const std::vector<GValue>& v = {});
    /// Enters the mode of `c`, placing the view at its container.
    void SetCam(const NewCameraSettings::CameraSetting& c);
    /// Restarts the fly-by of Velocity mode at `Target`.
    void repos(const Transform& Target);
    /// Takes the game manager's current player character (the argument is not read).
    void playewrchange(GameObject* changed);

    CameraType currentType() const { return type; }

    /// Jolt the view for a blow that took `share` of the character's maximum health:
    /// the rig is thrown back and down from where its mode placed it and shakes back
    /// to that place within `kickTime`. The mode's placement itself never changes.
    /// Blows taken by the followed player character kick on their own; nothing
    /// kicks with the player's reduced motion setting.
    void kick(float share);
    /// How far the kick moves the rig from its placement now (zero when still).
    Vec3 kickOffset() const { return kickApplied_; }

private:
    void takeCharacter();
    /// The object followed now: `t_target` if set, else the player's character.
    GameObject* followed() const;
    void keepInView(GameObject* target);

    Ref<GameObject> c_target;
    Ref<Rigidbody> targetbody;
    Ref<NewCameraSettings> settings;
    Ref<Camera> view_;  // the camera under the rig
    Vec3 m_RollUp;
    float m_TurnSpeed = 1;
    CameraType type = CameraType::SmoothFollow;
    float time = 0;
    Vec3 velocitypos;
    Vec3 velocity;
    float x = 0;
    float y = 0;
    void watchBlows();
    Vec3 kickNow() const;

    Ref<Hitable> watched_;
    float watchedHP_ = 0;
    float kickAmplitude_ = 0;
    float kickAge_ = 0;
    Vec3 kickApplied_;
    std::uint64_t subscription_ = 0;
    bool subscribed_ = false;
};

}  // namespace ew
