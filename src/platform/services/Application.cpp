/*
 * Validates the services section of the project settings and reads single values from it, with
 * built-in fallbacks. CheckSettings() stops at the first bad entry with a ContentError naming the
 * file and the JSON path. The getters do not check formats again, so they rely on the section
 * having passed CheckSettings() first.
 */
#include "platform/services/Application.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/core/ContentError.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Reflection.h"
#include "platform/services/Advertising.h"
#include "platform/services/StoreLink.h"

namespace ew {
namespace {

// The fallback covers a missing section, a missing key and a value that is not a string.
std::string setting(const char* key, const char* fallback) {
    const auto& s = ProjectSettings::current().services;
    if (s.is_object() && s.contains(key) && s.at(key).is_string()) return s.at(key).get<std::string>();
    return fallback;
}

// The store link is this base, "?id=" and the identifier, handed to the platform to open.
bool usableStoreBase(const std::string& base) {
    constexpr std::size_t kMaxLength = 2000;
    std::size_t scheme = base.rfind("https://", 0) == 0    ? 8
                         : base.rfind("market://", 0) == 0 ? 9
                                                           : 0;
    if (scheme == 0 || base.size() == scheme || base.size() > kMaxLength) return false;
    // A '?' or '#' in the base would put the appended "?id=" inside an existing query or fragment.
    return std::none_of(base.begin(), base.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // As a signed char, bytes above 0x7f would be negative and be refused as control
        // characters; unsigned, they pass.
        return u <= ' ' || u == 0x7f || c == '?' || c == '#' || c == '"' || c == '<' || c == '>' ||
               c == '\\';
    });
}

}  // namespace

void Application::CheckSettings(const nlohmann::json& section, const std::string& file) {
    // A project without the section is valid and runs on the fallbacks.
    if (section.is_null()) return;
    if (!section.is_object()) {
        throw ContentError(file, "/services", "expected an object, got " + describeJson(section));
    }
    // A new setting has to be listed here, or projects that use it are refused as having an
    // unknown key.
    static const std::vector<std::string> keys{"packageIdentifier", "publisherId", "storeBase"};
    for (auto it = section.begin(); it != section.end(); ++it) {
        const std::string where = "/services/" + it.key();
        if (std::find(keys.begin(), keys.end(), it.key()) == keys.end()) {
            std::string hint = closestName(it.key(), keys);
            throw ContentError(file, where,
                               "unknown key \"" + it.key() + "\" in the services settings" +
                                   (hint.empty() ? "" : " (did you mean \"" + hint + "\"?)"));
        }
        if (!it.value().is_string()) {
            throw ContentError(file, where, "expected a string, got " + describeJson(it.value()));
        }
        const std::string& v = it.value().get_ref<const std::string&>();
        if (it.key() == "packageIdentifier" &&
            (v.size() > 255 || !StoreLink::isValidPackageIdentifier(v))) {
            // Quoted values are cut to 80 characters to keep the message short.
            throw ContentError(file, where,
                               "\"" + v.substr(0, 80) +
                                   "\" is not a package identifier (two or more parts separated "
                                   "by dots, each a letter followed by letters, digits or "
                                   "underscores, like \"com.emberwing.game\")");
        }
        // A project without a publisher leaves the key out, since a blank value fails this check
        // too.
        if (it.key() == "publisherId" && !Advertising::isValidPublisherId(v)) {
            throw ContentError(file, where,
                               "a publisher id is 32 lowercase hexadecimal characters, got \"" +
                                   v.substr(0, 80) + "\"");
        }
        if (it.key() == "storeBase" && !usableStoreBase(v)) {
            throw ContentError(file, where,
                               "expected an https:// or market:// link without a query, spaces "
                               "or quotes (at most 2000 characters), got \"" +
                                   v.substr(0, 80) + "\"");
        }
    }
}

std::string Application::packageIdentifier() { return setting("packageIdentifier", "com.emberwing.game"); }

std::string Application::publisherId() { return setting("publisherId", ""); }

// The fallback keeps to the rule for configured bases: it has no query, so "?id=" can follow it
// directly.
std::string Application::storeBase() {
    return setting("storeBase", "https://play.google.com/store/apps/details");
}

}  // namespace ew
