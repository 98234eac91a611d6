#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/AnimationCurve.h"
#include "platform/ui/PointerHandlers.h"

namespace ew {

/// What a tween does at the end of its range.
enum class Style { Once = 0, Loop = 1, PingPong = 2 };

template <>
struct EnumNames<Style> {
    static constexpr std::string_view names[] = {"Once", "Loop", "PingPong"};
};

/// The tween base: timing, curve, play style, direction and time-scale policy
/// for one animated property. The kinds map a factor in [0, 1] onto their
/// property through the virtual operations. Tweens advance on unscaled time,
/// at most 0.2 s per frame. Screens drive them through the public operations.
class XTweener : public Component, public ui::IPointerDownHandler, public ui::IPointerUpHandler {
    EW_COMPONENT(XTweener, Component)
public:
    Style playStyle = Style::Once;
    AnimationCurve animationCurve = defaultCurve();
    float duration = 1;
    float startDelay = 0;
    bool ignoreTimescale = true;
    float tweenTimer = 0;
    int reverse = 0;
    bool playing = true;
    bool whileclick = false;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("playStyle", &XTweener::playStyle);
        f("animationCurve", &XTweener::animationCurve);
        f("duration", &XTweener::duration, Range{0, 100000});
        f("startDelay", &XTweener::startDelay, Range{0, 100000});
        f("ignoreTimescale", &XTweener::ignoreTimescale);
        f("tweenTimer", &XTweener::tweenTimer);
        f("reverse", &XTweener::reverse, Range{-1, 0});
        f("playing", &XTweener::playing);
        f("whileclick", &XTweener::whileclick);
    }

    /// The straight line (0, 0) → (1, 1) with unit tangents, held outside [0, 1].
    static AnimationCurve defaultCurve();

    // --- what each kind fills in ---
    /// Capture the property's current value and prepare the start and end values.
    virtual void SetValue() {}
    /// Compute and apply the property's value for `factor`.
    virtual void ChangeValue(float factor) { (void)factor; }
    /// Apply the stored value to the target.
    virtual void ObjectType() {}
    virtual void SetStartValue() {}
    virtual void SetEndValue() {}

    // --- operations for screens and widget events ---
    void Play();
    void PlayForward();
    void PlayReverse();
    void PlayBack();
    void ResetToBegin();
    void Stop();
    /// Stop playing and show the property at `factor`.
    void Sample(float factor);
    void SetPlayStyle(Style style) { playStyle = style; }
    /// Enable or disable the tween (a disabled tween gets no frame steps).
    void SetActive(bool aBool) { setEnabled(aBool); }

    /// The start step: once, on the first active frame or when a screen calls it first.
    void Start() override;
    /// The frame step: every frame while enabled, and whenever a screen calls it.
    void Update() override;

    /// Pointer held on the object (a `whileclick` tween plays only meanwhile).
    void OnPointerDown(ui::PointerEventData&) override;
    void OnPointerUp(ui::PointerEventData&) override;

    bool started() const { return start_; }

private:
    bool start_ = false;
};

}  // namespace ew
