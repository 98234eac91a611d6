#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"

namespace ew {

class GameObject;
namespace ui {
class Button;
class Text;
}

/// Draws the adverts the advertising service shows on this platform: our own
/// full-screen interstitial for another of our scenes, over everything else,
/// with a close button that can be pressed after `closeSeconds` of real time.
/// The game goes on behind it; nothing waits for it. Put it on the surviving
/// advert controller's object so an advert shown as a scene loads stays up.
class HouseAdvert : public Component {
    EW_COMPONENT(HouseAdvert, Component)
  public:
    float closeSeconds = 3;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("closeSeconds", &HouseAdvert::closeSeconds, Range{0, 60});
    }

    void Awake() override;
    void OnDestroy() override;

    /// Put an interstitial up (replacing one still showing).
    void Show();
    /// The interstitial showing, or nullptr.
    GameObject* showing() const { return advert_.get(); }
    /// Build index of the scene the showing (or last) advert is for, -1 before the first.
    int advertisedScene() const { return advertised_; }
    /// Take the interstitial down (its close button).
    void Close();

  private:
    Routine enableClose();
    int nextScene();

    static Ref<HouseAdvert> drawing_;
    Ref<GameObject> advert_;
    Ref<ui::Button> close_;
    Ref<ui::Text> closeLabel_;
    int advertised_ = -1;
    int shown_ = 0;
};

}  // namespace ew
