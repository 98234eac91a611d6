#pragma once

#include <string>

#include "platform/core/Callback.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/core/Reflection.h"
#include "platform/ui/PointerHandlers.h"

namespace ew {

/// A navigation button: on click it shows the screen `togo`, hides `todisable`
/// (empty: the screen on this widget's object; "current": the current screen;
/// "dontset": nothing, and the current screen stays) and sets the shown screen's
/// way back (`toback`, or the hidden screen). With `togo` and `todisable` both
/// empty it is a back button.
class NGotoObject : public Component, public ui::IPointerClickHandler {
    EW_COMPONENT(NGotoObject, Component)
public:
    std::string todisable;
    std::string togo;
    std::string toback;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("todisable", &NGotoObject::todisable);
        f("togo", &NGotoObject::togo);
        f("toback", &NGotoObject::toback);
    }

    void OnPointerClick(ui::PointerEventData&) override { Click(); }
    /// What a click does.
    void Click();
};

/// Reports clicks on its widget to code: `sendit` is raised with the widget's object.
class OnClickEvent : public Component, public ui::IPointerClickHandler {
    EW_COMPONENT(OnClickEvent, Component)
public:
    Event<GameObject*> sendit;
    void OnPointerClick(ui::PointerEventData&) override { sendit(&gameObject()); }
};

/// Hides its object `time` seconds of game time after each time it is shown;
/// a screen fades instead.
class DisableTimer : public Component {
    EW_COMPONENT(DisableTimer, Component)
public:
    float time = 1;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("time", &DisableTimer::time, Range{0, 1000000});
    }

    void OnEnable() override;

private:
    Routine hideLater();
};

}  // namespace ew
