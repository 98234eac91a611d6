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
/// Its text is best drawn over the scene (`TextMesh::overlay`), so neither its own
/// monster nor a club hides it.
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
    /// Rise at least `height` above the starting point by the end of the number's
    /// second (the curve keeps its shape, stretched), so a number that starts inside a
    /// tall body ends clear above it. Call before its first frame.
    void riseAbove(float height);

private:
    Ref<TextMesh> text_;
    Color ca_;
    float time_ = 0;
    Vec3 pos_;
    float riseScale_ = 1;
};

}  // namespace ew
