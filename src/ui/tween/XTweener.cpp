/*
 * Runs the clock shared by the tweens. Start captures the property through SetValue and sets up
 * the delay; each Update then moves tweenTimer by the frame time, maps it through the curve to a
 * factor and hands that to the virtual ChangeValue. At either end the play style decides what
 * follows. The play operations only set the timer, direction and flags that Update reads.
 */
#include "ui/tween/XTweener.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Register.h"
#include "platform/core/Time.h"

namespace ew {

EW_REGISTER_COMPONENT(XTweener)

AnimationCurve XTweener::defaultCurve() {
    AnimationCurve c;
    c.AddKey(Keyframe(0, 0, 0, 1));
    c.AddKey(Keyframe(1, 1, 1, 0));
    return c;
}

void XTweener::Play() {
    playing = true;
    SetStartValue();
}

void XTweener::PlayForward() {
    playing = true;
    tweenTimer = 0;
    reverse = 0;
}

void XTweener::PlayReverse() {
    playing = true;
    reverse = -1;
    // Just short of the end, because Update returns without moving a timer that has reached
    // duration.
    tweenTimer = duration - 0.01f;
}

void XTweener::PlayBack() {
    playing = true;
    if (reverse == -1) {
        tweenTimer = 0;
        reverse = 0;
        SetStartValue();
    } else {
        reverse = -1;
        tweenTimer = duration - 0.01f;
        SetEndValue();
    }
}

void XTweener::ResetToBegin() {
    playing = true;
    tweenTimer = 0;
    reverse = 0;
    SetStartValue();
}

void XTweener::Stop() { playing = false; }

void XTweener::Sample(float factor) {
    playing = false;
    ChangeValue(factor);
}

void XTweener::Start() {
    if (start_) return;
    SetValue();
    if (reverse != -1) {
        startDelay = std::abs(startDelay);
        tweenTimer = -startDelay;
    }
    if (whileclick) playing = false;
    start_ = true;
}

void XTweener::Update() {
    if (!ignoreTimescale && Time::timeScale() < 1) return;
    if (!playing) return;
    const float dt = std::min(0.2f, Time::unscaledDeltaTime());
    // Negative time is the start delay: with a delay of 0.5 the timer counts up from -0.5 and the
    // property is left alone.
    if (tweenTimer < 0) {
        tweenTimer += dt;
        return;
    }
    if (duration == 0) ChangeValue(reverse == -1 ? 0.0f : 1.0f);
    if (tweenTimer >= duration) return;
    tweenTimer += reverse == -1 ? -dt : dt;
    // The fraction is computed in this order on purpose: designers' curves were
    // tuned against it.
    ChangeValue(animationCurve.Evaluate((tweenTimer / (duration / 100)) / 100));
    if (tweenTimer >= 0 && tweenTimer < duration) return;
    switch (playStyle) {
        case Style::PingPong:
            // Forward is 0 at first and 1 after a bounce; turning 0 into 1 lets the sign flip give
            // -1.
            if (reverse == 0) reverse = 1;
            reverse = -reverse;
            if (tweenTimer >= duration) tweenTimer = duration - 0.01f;
            break;
        case Style::Loop:
            tweenTimer = reverse == -1 ? duration - 0.01f : 0;
            break;
        case Style::Once:
            playing = false;
            tweenTimer = duration;
            setEnabled(false);
            break;
    }
}

void XTweener::OnPointerDown(ui::PointerEventData&) {
    if (whileclick) playing = true;
}

void XTweener::OnPointerUp(ui::PointerEventData&) {
    if (whileclick) playing = false;
}

}  // namespace ew
