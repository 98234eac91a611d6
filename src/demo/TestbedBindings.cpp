/*
 * Connects named widget values and actions to a combatant, the game clock and the main camera.
 * Awake registers them all with this component as owner; the callbacks run later and look up the
 * combatant or camera each time, so either may be absent.
 */
#include "demo/TestbedBindings.h"

#include "combat/Hitable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/render/Camera.h"
#include "ui/GameGUI.h"

namespace ew {

EW_REGISTER_COMPONENT(TestbedBindings)

void TestbedBindings::Awake() {
    target_ = gameObject().GetComponent<Hitable>();
    // Registered at creation, so the widgets find the keys on their first frame.
    GameGUI::Register("hp", [this]() -> GValue { return target_ ? target_->HP : 0.0f; }, this);
    GameGUI::Register("hptext", [this]() -> GValue {
        const Hitable* h = target_.get();
        if (!h) return std::string("Health -");
        return "Health " + std::to_string(Mathf::ToIntSaturated(h->HP)) + "/" +
               std::to_string(h->maxhp);
    }, this);
    GameGUI::RegisterP("Skill_Fire", [this](const std::vector<GValue>&) {
        if (Hitable* h = target_.get()) h->Hit(fireDamage, &gameObject());
    }, this);
    GameGUI::RegisterP("pause", [](const std::vector<GValue>&) {
        // Any scale other than 0 counts as running, so the first press stops time and the next
        // sets it to 1.
        Time::setTimeScale(Time::timeScale() == 0 ? 1.0f : 0.0f);
    }, this);
    GameGUI::RegisterP("cameraswitch", [this](const std::vector<GValue>& args) {
        Camera* cam = Camera::main();
        if (!cam) return;
        Transform& t = cam->transform();
        // The first view is the camera's own pose, recorded before the first switch moves it;
        // recorded later, it could be the second view.
        if (!haveFirstView_) {
            firstViewPosition_ = t.position();
            firstViewRotation_ = t.rotation();
            haveFirstView_ = true;
        }
        // A call without arguments selects the first view.
        const bool second = !args.empty() && args[0].asFloat() != 0;
        t.SetPositionAndRotation(second ? secondViewPosition : firstViewPosition_,
                                 second ? Quat::Euler(secondViewAngles) : firstViewRotation_);
    }, this);
}

}  // namespace ew
