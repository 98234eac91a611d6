/*
 * Holds the scene's screens in a static table by key, together with the current one, and switches
 * between them. Awake fills both, so lookups give useful results only after it has run; the
 * transitions themselves are left to each screen's Animate and Fade.
 */
#include "ui/NavigationManager.h"

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "ui/NavigationObject.h"

namespace ew {

EW_REGISTER_COMPONENT(NavigationManager)

Ref<NavigationObject> NavigationManager::current;
std::map<std::string, Ref<NavigationObject>, std::less<>> NavigationManager::vals_;

void NavigationManager::Awake() {
    // The table is static and outlives the manager, so entries from an earlier scene must go
    // first.
    vals_.clear();
    std::vector<NavigationObject*> screens;
    world().FindObjectsOfType<NavigationObject>(screens, true);
    // When two screens share a key, the one found last wins.
    for (NavigationObject* s : screens) Set(s->key, s);
    current = Get("Main");
}

void NavigationManager::Set(std::string_view key, NavigationObject* obj) {
    if (key.empty()) return;
    vals_[std::string(key)] = obj;
}

NavigationObject* NavigationManager::Get(std::string_view key) {
    auto it = vals_.find(key);
    return it == vals_.end() ? nullptr : it->second.get();
}

void NavigationManager::SetActive(std::string_view key, bool val) { SetActive(Get(key), val); }

void NavigationManager::SetActive(NavigationObject* obj, bool val) {
    if (!obj) return;
    obj->gameObject().SetActive(val);
    if (val) {
        obj->Animate();
    } else {
        obj->Fade();
    }
}

void NavigationManager::Back() {
    NavigationObject* c = current.get();
    NavigationObject* p = c ? c->previous.get() : nullptr;
    if (!c || !p) return;  // the callers promise both; do nothing rather than crash
    c->Fade();
    p->Animate();
    // The left screen becomes the way back, so calling Back twice ends on the starting screen.
    p->previous = c;
    current = p;
}

}  // namespace ew
