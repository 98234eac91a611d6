#include "flow/AdConroller.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/services/Advertising.h"
#include "platform/services/Application.h"

namespace ew {

EW_REGISTER_COMPONENT(AdConroller)

Ref<AdConroller> AdConroller::inst;

void AdConroller::Start() {
    if (AdConroller* other = inst.get(); other && other != this) {
        world().Destroy(&gameObject());
        return;
    }
    // A bad id is one error here, and every call below then does nothing.
    Advertising::Start(Application::publisherId());
    Advertising::Fetch();
    StartCoroutine(startAdvert());
    // The load of the scene we start in came before this, so it shows nothing.
    world().sceneLoaded.add(this, [this](int index) { onSceneLoaded(index); });
    inst = this;
    if (GameObject* o = loadingad.get()) o->SetActive(false);
    world().DontDestroyOnLoad(&gameObject());
}

void AdConroller::Update() {
    if (inst.get() == this) Advertising::Update(Time::unscaledDeltaTime());
}

void AdConroller::OnDestroy() {
    if (inst.get() == this) inst = nullptr;
}

Routine AdConroller::startAdvert() {
    co_await WaitForSeconds{kStartAdvertDelay};
    Advertising::Show();
}

void AdConroller::onSceneLoaded(int index) {
    if (index != 0) return;
    if (Advertising::IsAvailable()) {
        Advertising::Show();
    } else {
        Advertising::Fetch();
    }
}

void AdConroller::LevelLoad() {
    if (Advertising::IsAvailable()) Advertising::Show();
}

}  // namespace ew
