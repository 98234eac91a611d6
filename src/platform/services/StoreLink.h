#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ew {

/// Opens the application's page in the platform's app store.
class StoreLink {
public:
    /// True for a well-formed package identifier: two or more dot-separated
    /// parts, each a letter followed by letters, digits or underscores
    /// ("com.emberwing.game").
    static bool isValidPackageIdentifier(std::string_view id);
    /// The store's details-page link for `packageId` (query key `id`), or "" if
    /// the identifier is not valid.
    static std::string detailsLink(std::string_view storeBase, std::string_view packageId);
    /// Open the details page of `packageId` through the platform (SDL_OpenURL).
    /// An invalid identifier is refused with an error; nothing is opened.
    /// Returns whether the link was handed to the platform.
    static bool Open(std::string_view packageId);

    /// Where links go instead of the platform (tests, headless runs). Empty: the platform.
    static void setOpener(std::function<void(const std::string&)> opener);
    /// The store's link base, up to the query (a setting). Only https:// and
    /// market:// links are taken; others are refused with an error.
    static void setStoreBase(std::string base);
};

}  // namespace ew
