#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"

namespace ew {

class XTweener;

/// A screen: the root object of a panel, registered under `key`. It is shown
/// with its tweens played forwards and hidden with them played backwards; `time`
/// is the length of that transition (0: it switches at once, tweens untouched).
class NavigationObject : public Component {
    EW_COMPONENT(NavigationObject, Component)
public:
    std::string key;
    Ref<NavigationObject> previous;
    float time = 0;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("key", &NavigationObject::key);
        f("previous", &NavigationObject::previous);
        f("time", &NavigationObject::time, Range{0, 10000});
    }

    void Awake() override;

    /// Show with the forward transition.
    void Animate();
    /// Hide with the reverse transition, then deactivate after `time` seconds of
    /// game time unless shown again meanwhile.
    void Fade();
    /// The timed deactivation started by Fade.
    Routine disable();

    bool canceldisable() const { return canceldisable_; }

private:
    void collectTweeners();
    std::vector<Ref<XTweener>> tweeners_;
    bool haveTweeners_ = false;
    bool canceldisable_ = false;
};

}  // namespace ew
