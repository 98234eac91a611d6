/*
 * Checks which package identifiers are accepted and which link a successful open hands to the
 * opener. A recording opener takes the place of the platform's, so the links can be compared as
 * strings. Opener, store base and log sink are shared state that no test owns, so the opener and
 * the sink are reset at the end.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/services/StoreLink.h"

namespace ew {
namespace {

TEST(StoreLink, OnlyWellFormedPackageIdentifiersPass) {
    const std::pair<const char*, bool> cases[] = {
        {"com.emberwing.game", true}, {"com.emberwing.game_2", true}, {"a.b", true},
        {"emberwing", false},         {"com..game", false},           {".com.game", false},
        {"com.game.", false},         {"com.1game", false},           {"com.game&x=1", false},
        {"com.game/../x", false},     {"com.game?id=evil", false},    {"", false},
    };
    for (const auto& [id, ok] : cases) EXPECT_EQ(StoreLink::isValidPackageIdentifier(id), ok) << id;
}

TEST(StoreLink, OpensTheDetailsPageWithTheIdQuery) {
    std::vector<std::string> opened;
    // Captures `opened` by reference, so it has to be unset before the vector goes out of scope.
    StoreLink::setOpener([&](const std::string& link) { opened.push_back(link); });
    StoreLink::setStoreBase("https://store.example/apps/details");
    EXPECT_TRUE(StoreLink::Open("com.emberwing.game"));
    log::setSink([](LogLevel, std::string_view) {});
    EXPECT_FALSE(StoreLink::Open("com.emberwing.game&evil=1"));
    StoreLink::setStoreBase("file:///etc/passwd");  // refused: stays on the store
    EXPECT_TRUE(StoreLink::Open("com.emberwing.game"));
    log::setSink(nullptr);
    StoreLink::setOpener(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://store.example/apps/details?id=com.emberwing.game",
                                                "https://store.example/apps/details?id=com.emberwing.game"}));
}

}  // namespace
}  // namespace ew
