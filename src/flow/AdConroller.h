#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"

namespace ew {

class GameObject;

/// The one advert controller of the run. The first one to start keeps its
/// object across scene loads, starts the advertising service with the
/// publisher id of the project's settings, shows an advert 2 s of game time
/// later and one each time the scene with build index 0 is loaded again;
/// copies in reloaded scenes remove themselves. Nothing waits for an advert:
/// one that is not ready is skipped or fetched for next time.
class AdConroller : public Component {
    EW_COMPONENT(AdConroller, Component)
  public:
    /// Hidden when the controller starts (a "loading advert" placeholder).
    Ref<GameObject> loadingad;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("loadingad", &AdConroller::loadingad);
    }

    /// Seconds of game time from the controller's start to the first advert.
    static constexpr float kStartAdvertDelay = 2;

    void Start() override;
    /// Drives the advertising service's clock on real time.
    void Update() override;
    void OnDestroy() override;

    /// Show an advert if one is ready; otherwise nothing.
    static void LevelLoad();
    /// The surviving controller, or nullptr before one started.
    static AdConroller* instance() { return inst.get(); }

  private:
    Routine startAdvert();
    void onSceneLoaded(int index);

    static Ref<AdConroller> inst;
};

}  // namespace ew
