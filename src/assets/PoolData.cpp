/*
 * Keeps copies of a template moving between an idle list and an in-use list. Initialize comes
 * first; GetObject and ReturnObject then move copies across, and Destroy brings the used ones home
 * before removing the holder. Handles can go empty at any time, so both lists are checked as they
 * are used.
 */
#include "assets/PoolData.h"

#include <algorithm>

#include "assets/TransformExtensions.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace ew {

namespace {

// Destroyed elsewhere, now or at the end of this frame.
bool gone(const Ref<GameObject>& r) { return !r || r->destroying(); }

}  // namespace

void PoolData::Initialize(const GameObject& aTemplate, int anAmount) {
    World& world = aTemplate.world();
    GameObject* h = world.CreateGameObject(aTemplate.name + "_Pool");
    holder = h;
    freeObjects.clear();
    inUseObjects.clear();

    // The first copy serves as the source and as an ordinary idle copy, so it can be handed out
    // too. It is made whatever the amount, which is why the loop starts at 1.
    GameObject* first = world.Instantiate(aTemplate);
    source = first;
    park(*first);
    freeObjects.push_back(first);
    for (int i = 1; i < anAmount; ++i) addCopy();
    h->SetActive(false);
}

bool PoolData::addCopy() {
    if (gone(source) || !holder) return false;
    GameObject* from = source.get();
    GameObject* copy = from->world().Instantiate(*from);
    copy->name = from->name;
    park(*copy);
    freeObjects.push_back(copy);
    return true;
}

void PoolData::park(GameObject& copy) {
    TransformExtensions::ResetToParent(copy.transform(), &holder->transform());
}

GameObject* PoolData::GetObject() {
    // Each round ends with a free copy, adds one, shortens the in-use list or gives up, so the
    // loop cannot run forever.
    for (;;) {
        // Copies destroyed elsewhere are dropped, never handed out.
        std::erase_if(freeObjects, gone);
        if (!freeObjects.empty()) break;
        if (allowNew && addCopy()) continue;
        std::erase_if(inUseObjects, [](const Ref<GameObject>& r) { return !r; });
        if (forceReturn && !inUseObjects.empty()) {
            // A copy already being destroyed leaves the list without becoming free. With A dying
            // and B in use, one round drops A, the next parks B and the third hands B out.
            ReturnObject(inUseObjects.front().get());
            continue;
        }
        return nullptr;
    }
    GameObject* copy = freeObjects.front().get();
    freeObjects.erase(freeObjects.begin());
    copy->transform().SetParent(nullptr, true);
    copy->SetActive(true);
    inUseObjects.push_back(copy);
    return copy;
}

void PoolData::ReturnObject(GameObject* anObject) {
    if (!anObject) return;
    // Out of the list first, whatever follows: Destroy and GetObject loop until
    // a copy has left it.
    auto it = std::find(inUseObjects.begin(), inUseObjects.end(), anObject);
    if (it != inUseObjects.end()) inUseObjects.erase(it);
    if (anObject->destroying() || !holder) return;
    // Returned twice, it would sit twice in freeObjects and be handed out twice.
    if (std::find(freeObjects.begin(), freeObjects.end(), anObject) != freeObjects.end()) {
        log::warning("pool \"" + holder->name + "\": \"" + anObject->name + "\" is already idle");
        return;
    }
    park(*anObject);
    anObject->SetActive(false);
    freeObjects.push_back(anObject);
}

void PoolData::Destroy() {
    while (!inUseObjects.empty()) {
        GameObject* last = inUseObjects.back().get();
        if (last) {
            ReturnObject(last);
        } else {
            inUseObjects.pop_back();
        }
    }
    // The returned copies are the holder's children by now and go with it. If the holder was
    // already gone, copies in use were only forgotten and stay where they are.
    if (GameObject* h = holder.get()) h->world().Destroy(h);
}

}  // namespace ew
