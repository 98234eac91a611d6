#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ew {

/// The advertising service: interstitial video adverts. On this platform the
/// adverts are the game's own ("house") interstitials: fetching one makes it
/// available after `fetchSeconds` of real time, and showing it hands it to
/// whoever draws it (the UI's house interstitial) through `onShow`. Nothing
/// here ever blocks play; an advert that is not available is simply not shown.
class Advertising {
public:
    /// Start with a publisher id: 32 lowercase hexadecimal characters. Another id
    /// is refused with an error and adverts stay off for the run. `flags` 0 keeps
    /// automatic fetching on (a new advert is fetched after each one is shown).
    static bool Start(std::string_view publisherId, int flags = 0);
    static bool started();
    /// Ask for an advert; it becomes available a little later.
    static void Fetch();
    /// True when an advert is ready to show.
    static bool IsAvailable();
    /// Show the ready advert (nothing when none is available).
    static void Show();

    /// Advance the fetching clock by `realSeconds` (the app calls it every frame).
    static void Update(float realSeconds);
    /// Called for every advert shown (the UI draws the interstitial).
    static void setOnShow(std::function<void()> onShow);
    /// Real seconds a fetch takes.
    static void setFetchSeconds(float seconds);
    static int shownCount();
    /// Back to not started (tests).
    static void Reset();

    static bool isValidPublisherId(std::string_view id);
};

}  // namespace ew
