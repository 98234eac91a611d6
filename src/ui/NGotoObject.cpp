/*
 * Click picks one screen to show and one to hide, either by key or as a step back, then animates
 * the first, fades the second and links them through `previous`. The current screen is shared
 * state in NavigationManager. DisableTimer starts a timed hide each time its object is enabled.
 */
#include "ui/NGotoObject.h"

#include "assets/AssetManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "ui/NavigationManager.h"
#include "ui/NavigationObject.h"

namespace ew {

EW_REGISTER_COMPONENT(NGotoObject)
EW_REGISTER_COMPONENT(OnClickEvent)
EW_REGISTER_COMPONENT(DisableTimer)

void NGotoObject::Click() {
    AssetManager::playSound("Click", Vec3::zero(), false, 0, 1);
    NavigationObject* show = nullptr;
    NavigationObject* hide = nullptr;
    if (todisable.empty() && togo.empty()) {
        hide = NavigationManager::current.get();
        if (!hide) return;
        show = hide->previous.get();
        if (show) {
            // The link is turned round, so a second back click returns to the screen just left.
            show->previous = hide;
            NavigationManager::current = show;
        }
    } else {
        show = togo.empty() ? nullptr : NavigationManager::Get(togo);
        if (todisable.empty()) {
            hide = gameObject().GetComponent<NavigationObject>();
        } else if (todisable == "current") {
            hide = NavigationManager::current.get();
        } else {
            hide = NavigationManager::Get(todisable);
        }
    }
    if (show) {
        // Activation comes first because Animate returns without activating a screen whose time is
        // 0.
        show->gameObject().SetActive(true);
        show->Animate();
        if (todisable != "dontset") NavigationManager::current = show;
    }
    if (hide) hide->Fade();
    // From here `hide` means the way back. It changes only after the fade, so the `toback` screen
    // itself is not faded.
    if (!toback.empty()) hide = NavigationManager::Get(toback);
    if (show) show->previous = hide;
}

void DisableTimer::OnEnable() { StartCoroutine(hideLater()); }

Routine DisableTimer::hideLater() {
    co_await WaitForSeconds{time};
    if (auto* screen = gameObject().GetComponent<NavigationObject>()) {
        screen->Fade();
    } else {
        gameObject().SetActive(false);
    }
}

}  // namespace ew
