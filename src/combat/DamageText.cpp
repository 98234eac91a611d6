/*
 * Moves, fades and turns a damage number each frame from one clock, then destroys its whole object
 * once that clock passes one second.
 */
#include "combat/DamageText.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/TextMesh.h"

namespace ew {

EW_REGISTER_COMPONENT(DamageText)

void DamageText::Start() {
    pos_ = transform().position();
    text_ = gameObject().GetComponentInChildren<TextMesh>();
    if (text_) ca_ = text_->color;
}

void DamageText::riseAbove(float height) {
    // The number's last frame is at about one second.
    const float top = curve.Evaluate(1);
    // With a curve ending at 1, a height of 3 stretches the rise threefold; a lower height, or a
    // curve ending near zero, keeps scale 1.
    riseScale_ = top > 1e-3f && height > top ? height / top : 1;
}

void DamageText::Update() {
    transform().setPosition(pos_ + Vec3::up() * (curve.Evaluate(time_) * riseScale_));
    time_ += Time::deltaTime();
    ca_.a = alpha.Evaluate(time_);
    if (TextMesh* t = text_.get()) t->color = ca_;
    if (time_ > 1) world().Destroy(&gameObject());
    if (Camera* cam = Camera::main()) {
        Vec3 away = transform().position() - cam->transform().position();
        // Facing uses the position just set; a number exactly at the camera has no direction and
        // keeps its rotation.
        if (away.sqrMagnitude() > 1e-12f) transform().setRotation(Quat::LookRotation(away, Vec3::up()));
    }
}

}  // namespace ew
