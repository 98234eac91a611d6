/*
 * Turns timed script actions into device input, a batch per frame. feedInput first lifts the mouse
 * presses left by the previous call, then walks the time-sorted list from next_ and hands each due
 * action to perform, which reports to the input layer or calls the world or renderer directly. An
 * action that cannot be carried out is logged and skipped, and the script goes on.
 */
#include "app/ScriptPlayer.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/HardwareInput.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Renderer.h"
#include "platform/ui/RectTransform.h"

namespace ew {

ScriptPlayer::ScriptPlayer(World& world, Script script, Renderer* renderer)
    : world_(world), script_(std::move(script)), renderer_(renderer) {}

void ScriptPlayer::feedInput() {
    // These go out before new actions run, so a click made further down keeps its Up until the
    // next call.
    for (const PointerSample& up : pendingUps_) PointerInput::push(up);
    pendingUps_.clear();
    // Half a microsecond of slack: fixed steps add up to a time a hair short of T.
    const double now = world_.clock().unscaledTime + 5e-7;
    // A long frame plays all overdue actions in list order. With T = 0.1 and a clock at 0.0999999,
    // now is 0.1000004, so the action is not held back a frame.
    while (next_ < script_.actions.size() && script_.actions[next_].at <= now)
        perform(script_.actions[next_++]);
}

void ScriptPlayer::perform(const ScriptAction& a) {
    const std::string where = script_.file + ":" + std::to_string(a.line) + ": ";
    switch (a.kind) {
        case ScriptAction::Kind::Key:
            HardwareInput::SetKey(a.name, a.down);
            // Escape is the device back key, as on a keyboard.
            if (a.name == "Escape" && !a.down) HardwareInput::setBackReleased(true);
            break;
        case ScriptAction::Kind::Touch:
            PointerInput::push({a.phase, a.finger, a.position});
            break;
        case ScriptAction::Kind::Click: {
            GameObject* target = world_.Find(a.name);
            auto* rect = target ? target->GetComponent<ui::RectTransform>() : nullptr;
            if (!rect) {
                log::error(where + "click " + a.name +
                           (target ? ": the object has no RectTransform"
                                   : ": no active object of that name"));
                break;
            }
            const Vec2 centre = rect->screenRect().center();
            PointerInput::push({PointerSample::Kind::Down, -1, centre});
            // The Up reuses the point of the Down, so an object that moves in between does not
            // shift the release.
            pendingUps_.push_back({PointerSample::Kind::Up, -1, centre});
            break;
        }
        case ScriptAction::Kind::Screenshot:
            if (renderer_) {
                renderer_->requestScreenshot(a.name);
            } else {
                log::error(where + "screenshot " + a.name + ": nothing is drawn in this run");
            }
            break;
        case ScriptAction::Kind::Quit:
            world_.requestQuit();
            break;
    }
}

}  // namespace ew
