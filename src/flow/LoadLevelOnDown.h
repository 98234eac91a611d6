#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"
#include "platform/ui/PointerHandlers.h"

namespace ew {

/// A button that loads a scene by build index when clicked, optionally behind the
/// "Loading" screen and after offering an advert. The target is `level`, or a base
/// that the options add to: `nextlevel` (the active scene + 1), `levelbutton` (the
/// widget's index among its siblings, so a row of level buttons shares one base),
/// `additive` (the active scene's index). 999 reloads the active scene.
///
/// The load runs on the first component of the widget's root object, so it goes on
/// when the widget's screen is hidden. A button loads once: later clicks only log
/// and, with `loadad`, offer another advert.
class LoadLevelOnDown : public Component, public ui::IPointerClickHandler {
    EW_COMPONENT(LoadLevelOnDown, Component)
  public:
    /// The level that means "the scene we are in".
    static constexpr int kReload = 999;

    int level = 0;
    /// A scene of the build list by name; when set, its index is the base instead of
    /// `level`. A button whose scene is not in this build hides itself.
    std::string scene;
    bool nextlevel = false;
    bool levelbutton = false;
    bool additive = false;
    /// Seconds of real time behind the "Loading" screen before the load; 0 loads at
    /// the end of the frame without showing it.
    float delay = 0;
    bool loadad = false;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("level", &LoadLevelOnDown::level, Range{0, kReload});
        f("scene", &LoadLevelOnDown::scene);
        f("nextlevel", &LoadLevelOnDown::nextlevel);
        f("levelbutton", &LoadLevelOnDown::levelbutton);
        f("additive", &LoadLevelOnDown::additive);
        f("delay", &LoadLevelOnDown::delay, Range{0, 3600});
        f("loadad", &LoadLevelOnDown::loadad);
    }

    void Start() override;
    void OnPointerClick(ui::PointerEventData&) override { Click(); }
    /// What a click does.
    void Click();
    /// True once a load has been started.
    bool loading() const { return loading_; }

    /// How far the load under way has come, 0 to 1 (0 when none is): it moves over
    /// the real-time delay and reaches 1 in the frame whose end loads the scene.
    static float progress();

  private:
    bool loading_ = false;
};

}  // namespace ew
