/*
 * Builds a store details link from a base and a package identifier, then hands it to the installed
 * opener or, without one, to SDL. The opener and base live in one shared state, so both last from
 * call to call. Open fills an empty base through setStoreBase, which puts the project's setting
 * through the same scheme check as a base set directly.
 */
#include "platform/services/StoreLink.h"

#include <SDL.h>

#include "platform/core/Log.h"
#include "platform/services/Application.h"

namespace ew {
namespace {

struct State {
    std::function<void(const std::string&)> opener;
    std::string base;  // empty: the project's setting
};

State& state() {
    static State s;
    return s;
}

bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool StoreLink::isValidPackageIdentifier(std::string_view id) {
    int parts = 0;
    std::size_t start = 0;
    // The bound includes id.size() so that a trailing dot yields an empty last part and is
    // refused: "a." comes back with start 2, equal to its size. An empty identifier fails the same
    // way.
    while (start <= id.size()) {
        std::size_t dot = id.find('.', start);
        std::string_view part = id.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (part.empty() || !letter(part[0])) return false;
        for (char c : part) {
            if (!letter(c) && !digit(c) && c != '_') return false;
        }
        ++parts;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts >= 2;
}

std::string StoreLink::detailsLink(std::string_view storeBase, std::string_view packageId) {
    // The identifier's alphabet needs no escaping; anything else is refused above.
    if (!isValidPackageIdentifier(packageId)) return "";
    return std::string(storeBase) + "?id=" + std::string(packageId);
}

bool StoreLink::Open(std::string_view packageId) {
    // A refused setting leaves the base empty, so this call returns false and the next one tries
    // the setting again.
    if (state().base.empty()) setStoreBase(Application::storeBase());
    if (state().base.empty()) return false;
    std::string link = detailsLink(state().base, packageId);
    if (link.empty()) {
        log::error("store link: \"" + std::string(packageId) + "\" is not a valid package identifier");
        return false;
    }
    if (state().opener) {
        state().opener(link);
        return true;
    }
    if (SDL_OpenURL(link.c_str()) != 0) {
        log::warning("store link: the platform could not open " + link + ": " + SDL_GetError());
        return false;
    }
    return true;
}

void StoreLink::setOpener(std::function<void(const std::string&)> opener) { state().opener = std::move(opener); }

void StoreLink::setStoreBase(std::string base) {
    // Only store pages: a link of another scheme could start any program.
    if (base.rfind("https://", 0) != 0 && base.rfind("market://", 0) != 0) {
        log::error("store link: \"" + base + "\" is not an https:// or market:// link");
        return;
    }
    state().base = std::move(base);
}

}  // namespace ew
