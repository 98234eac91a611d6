#pragma once

#include <string>

namespace ew {

/// Facts about the application, from the "services" section of project.json:
///   "services": {"packageIdentifier": "com.emberwing.game",
///                "publisherId": "<32 lowercase hex>",
///                "storeBase": "https://play.google.com/store/apps/details"}
class Application {
public:
    /// The application's package identifier (store link, analytics).
    static std::string packageIdentifier();
    /// The advertising publisher id.
    static std::string publisherId();
    /// The app store's details-page link base.
    static std::string storeBase();
};

}  // namespace ew
