/*
 * Runs a one-advert cycle on a single state shared by the whole process. Fetch() starts a
 * countdown, Update() runs it down, and Show() uses up the advert, calls the hook and may start
 * the next countdown. Start() itself fetches nothing, so the first advert needs a call to Fetch().
 */
#include "platform/services/Advertising.h"

#include "platform/core/Log.h"

#include <string>

namespace ew {
namespace {

struct State {
    bool started = false;
    bool autoFetch = true;
    bool fetching = false;
    bool available = false;
    float fetchLeft = 0;
    float fetchSeconds = 1;
    int shown = 0;
    std::function<void()> onShow;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

bool Advertising::isValidPublisherId(std::string_view id) {
    if (id.size() != 32) return false;
    for (char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

bool Advertising::Start(std::string_view publisherId, int flags) {
    State& s = state();
    if (!isValidPublisherId(publisherId)) {
        log::error(std::string("adverts: the publisher id (\"publisherId\" in the \"services\" of "
                               "content/project.json) must be 32 lowercase hexadecimal characters, ") +
                   (publisherId.empty() ? "and none is set" : "got " + std::to_string(publisherId.size()) + " characters") +
                   "; adverts stay off");
        return false;
    }
    s.started = true;
    // Only the lowest bit counts: 1 or 3 turns automatic fetching off, 2 leaves it on.
    s.autoFetch = (flags & 1) == 0;
    return true;
}

bool Advertising::started() { return state().started; }

void Advertising::Fetch() {
    State& s = state();
    if (!s.started || s.available || s.fetching) return;
    s.fetching = true;
    // Copied at the start, so setFetchSeconds() affects the next fetch, not one under way.
    s.fetchLeft = s.fetchSeconds;
}

bool Advertising::IsAvailable() { return state().started && state().available; }

void Advertising::Show() {
    State& s = state();
    if (!IsAvailable()) return;
    // Cleared before the hook runs, so a hook that calls Show() again finds nothing to show.
    s.available = false;
    ++s.shown;
    log::info("adverts: showing a house interstitial");
    if (s.onShow) s.onShow();
    if (s.autoFetch) Fetch();
}

void Advertising::Update(float realSeconds) {
    State& s = state();
    if (!s.fetching) return;
    s.fetchLeft -= realSeconds;
    // A one-second fetch with frames of 0.4 s is ready on the third.
    if (s.fetchLeft <= 0) {
        s.fetching = false;
        s.available = true;
    }
}

void Advertising::setOnShow(std::function<void()> onShow) { state().onShow = std::move(onShow); }

void Advertising::setFetchSeconds(float seconds) { state().fetchSeconds = seconds > 0 ? seconds : 0; }

int Advertising::shownCount() { return state().shown; }

// The hook and the shown count go too.
void Advertising::Reset() { state() = State{}; }

}  // namespace ew
