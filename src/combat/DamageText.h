#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/math/AnimationCurve.h"
#include "platform/math/Color.h"
#include "platform/math/Vec3.h"

namespace ew {

class TextMesh;

/// One floating damage number: it rises along `curve`, fades along `alpha`,
/// faces the main camera and is gone just over a second after it appeared.
class DamageText : public Component {
    EW_COMPONENT(DamageText, Component)
public:
    AnimationCurve curve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    AnimationCurve alpha = AnimationCurve::EaseInOut(0.5f, 1, 1, 0);

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("curve", &DamageText::curve);
        f("alpha", &DamageText::alpha);
    }

    void Start() override;
    void Update() override;

    float elapsed() const { return time_; }

private:
    Ref<TextMesh> text_;
    Color ca_;
    float time_ = 0;
    Vec3 pos_;
};

}  // namespace ew
