/*
 * Maps keys to shared entries and changes an existing entry in place, which is how widgets that
 * looked a key up earlier see later registrations. Getters and actions share one entry per key,
 * and registering one kind leaves the other untouched.
 */
#include "ui/GameGUI.h"

namespace ew {

// The transparent comparator lets find take a string_view without building a std::string for each
// lookup.
std::map<std::string, std::shared_ptr<GUIVal>, std::less<>> GameGUI::values;

namespace {

// Nullptr, not a new entry: a lookup never registers a key.
GUIVal* find(std::string_view key) {
    // The plain pointer is valid only while the map or another holder keeps the entry, so the
    // callers below use it at once.
    auto it = GameGUI::values.find(key);
    return it == GameGUI::values.end() ? nullptr : it->second.get();
}

}  // namespace

void GameGUI::Register(std::string_view key, GUIGetter getter) {
    if (GUIVal* e = find(key)) {
        e->SetObj(std::move(getter));
        return;
    }
    values.emplace(std::string(key), std::make_shared<GUIVal>(std::move(getter)));
}

void GameGUI::RegisterText(std::string_view key, GUITextWriter writer) {
    if (GUIVal* e = find(key)) {
        e->SetText(std::move(writer));
        return;
    }
    auto entry = std::make_shared<GUIVal>();
    entry->SetText(std::move(writer));
    values.emplace(std::string(key), std::move(entry));
}

void GameGUI::RegisterP(std::string_view key, GUIAction action) {
    if (GUIVal* e = find(key)) {
        // Leaves exactly one action however many there were: an entry with three, or with none,
        // ends up with one.
        e->objparam.assign(1, std::move(action));
        return;
    }
    values.emplace(std::string(key), std::make_shared<GUIVal>(std::move(action)));
}

void GameGUI::RegisterPAdd(std::string_view key, GUIAction action) {
    if (GUIVal* e = find(key)) {
        e->objparam.push_back(std::move(action));
        return;
    }
    values.emplace(std::string(key), std::make_shared<GUIVal>(std::move(action)));
}

void GameGUI::Call(std::string_view key, const std::vector<GValue>& params) {
    // Keep the entry alive: the action may empty the registry (the back key loads a scene).
    if (std::shared_ptr<GUIVal> e = GetVal(key)) e->Invoke(params);
}

GValue GameGUI::Get(std::string_view key) {
    if (std::shared_ptr<GUIVal> e = GetVal(key)) return e->GetValue();
    return {};
}

std::shared_ptr<GUIVal> GameGUI::GetVal(std::string_view key) {
    auto it = values.find(key);
    // Returns a shared copy, so the entry outlives Clear for as long as the caller holds it.
    return it == values.end() ? nullptr : it->second;
}

void GameGUI::Clear() { values.clear(); }

}  // namespace ew
