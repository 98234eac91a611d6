#include "platform/services/Application.h"

#include "platform/core/ProjectSettings.h"

namespace ew {
namespace {

std::string setting(const char* key, const char* fallback) {
    const auto& s = ProjectSettings::current().services;
    if (s.is_object() && s.contains(key) && s.at(key).is_string()) return s.at(key).get<std::string>();
    return fallback;
}

}  // namespace

std::string Application::packageIdentifier() { return setting("packageIdentifier", "com.emberwing.game"); }

std::string Application::publisherId() { return setting("publisherId", ""); }

std::string Application::storeBase() {
    return setting("storeBase", "https://play.google.com/store/apps/details");
}

}  // namespace ew
