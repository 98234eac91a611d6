/*
 * Takes adverts through their cycle of start, fetch, wait, show and automatic refetch, with time
 * advanced by hand through `Update`. The state is static, so the fixture resets it around each
 * test and sets a fetch to take half a second.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/services/Advertising.h"

namespace ew {
namespace {

class AdvertisingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Advertising::Reset();
        Advertising::setFetchSeconds(0.5f);
    }
    void TearDown() override { Advertising::Reset(); }
    static constexpr const char* kId = "0123456789abcdef0123456789abcdef";
};

TEST_F(AdvertisingTest, PublisherIdMustBe32LowercaseHexCharacters) {
    EXPECT_TRUE(Advertising::isValidPublisherId(kId));
    EXPECT_FALSE(Advertising::isValidPublisherId("0123456789ABCDEF0123456789ABCDEF"));
    // This id is one character short, at 31; the next has the full 32 but ends in g, which is no
    // hex digit.
    EXPECT_FALSE(Advertising::isValidPublisherId("0123456789abcdef0123456789abcde"));
    EXPECT_FALSE(Advertising::isValidPublisherId("0123456789abcdef0123456789abcdeg"));
    log::setSink([](LogLevel, std::string_view) {});
    EXPECT_FALSE(Advertising::Start("nope"));
    log::setSink(nullptr);
    Advertising::Fetch();
    // One second is twice the fetch time, so only the refused id can explain why no advert is
    // there.
    Advertising::Update(1);
    EXPECT_FALSE(Advertising::IsAvailable()) << "adverts stay off without a valid id";
}

TEST_F(AdvertisingTest, FetchedAdvertIsAvailableLaterAndShowingUsesItUp) {
    int shown = 0;
    Advertising::setOnShow([&] { ++shown; });
    ASSERT_TRUE(Advertising::Start(kId));
    Advertising::Show();
    EXPECT_EQ(shown, 0) << "nothing to show yet: skipped, never waited for";
    Advertising::Fetch();
    Advertising::Update(0.3f);
    EXPECT_FALSE(Advertising::IsAvailable());
    // 0.3 s falls short of the 0.5 s fetch; the second update brings the total to 0.6 s.
    Advertising::Update(0.3f);
    ASSERT_TRUE(Advertising::IsAvailable());
    Advertising::Show();
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(Advertising::IsAvailable());
    // No `Fetch` call comes before this.
    Advertising::Update(0.6f);
    EXPECT_TRUE(Advertising::IsAvailable()) << "automatic fetching brings the next one";
}

}  // namespace
}  // namespace ew
