#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace ew {

/// Facts about the application, from the "services" section of project.json:
///   "services": {"packageIdentifier": "com.emberwing.game",
///                "publisherId": "<32 lowercase hex>",
///                "storeBase": "https://play.google.com/store/apps/details"}
/// Every key is optional.
class Application {
public:
    /// Check a "services" section: only the keys above, each a string; a package
    /// identifier the store link accepts (StoreLink::isValidPackageIdentifier), a
    /// publisher id of 32 lowercase hexadecimal characters, a store base that is an
    /// https:// or market:// link without a query. Throws ContentError naming
    /// `file`, the place (/services/...) and the fault.
    static void CheckSettings(const nlohmann::json& section,
                              const std::string& file = "content/project.json");

    /// The application's package identifier (store link, analytics).
    static std::string packageIdentifier();
    /// The advertising publisher id.
    static std::string publisherId();
    /// The app store's details-page link base.
    static std::string storeBase();
};

}  // namespace ew
