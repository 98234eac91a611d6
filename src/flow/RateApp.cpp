/*
 * Stores 1 under the key on a click, and at Start shows the linked object only while that value is
 * 0, which is also the default.
 */
#include "flow/RateApp.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/services/Application.h"
#include "platform/services/Prefs.h"
#include "platform/services/StoreLink.h"

namespace ew {

EW_REGISTER_COMPONENT(RateApp)

void RateApp::Start() {
    if (key.empty()) return;
    if (GameObject* o = todisable.get()) o->SetActive(Prefs::global().GetInt(key, 0) == 0);
}

void RateApp::Click() {
    if (!key.empty()) {
        Prefs::global().SetInt(key, 1);
        // Saved before the store page opens, since the app may not survive being left.
        Prefs::global().Save();
    }
    StoreLink::Open(Application::packageIdentifier());
}

}  // namespace ew
