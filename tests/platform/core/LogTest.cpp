/*
 * Checks how the log limits its output by catching written lines through a sink and comparing them
 * with the per-level counts. The counts and the sink are global to the log, so the fixture resets
 * them before and after a test. The tests flood the log, then look at how many lines arrived and
 * what the last one says.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace ew::test {
namespace {

/// Keeps the lines the log writes (and off standard error) while it lives.
class LogLines : public ::testing::Test {
protected:
    void SetUp() override {
        log::resetCounts();
        log::setSink([this](LogLevel, std::string_view text) { lines.emplace_back(text); });
    }
    void TearDown() override {
        log::setSink(nullptr);
        log::resetCounts();
    }
    std::vector<std::string> lines;
};

// A name made of letters only: numbers in a line do not make it another line.
std::string lettersFor(std::size_t i) {
    // Base 26 with the lowest digit first: 0 gives a, 25 gives z, 26 gives ab, so no two indices
    // share a name.
    std::string s;
    do {
        s += static_cast<char>('a' + i % 26);
        i /= 26;
    } while (i);
    return s;
}

TEST_F(LogLines, ARepeatedLineIsWrittenTwentyTimesThenOnlyCounted) {
    for (int i = 0; i < 1000; ++i) log::warning("Wolf 12: no ground below");
    ASSERT_EQ(lines.size(), log::kRepeatLimit);
    EXPECT_EQ(lines.front(), "Wolf 12: no ground below");
    // The notice is appended to the twentieth line, not written as a line of its own, so the size
    // stays at the limit.
    EXPECT_EQ(lines.back(),
              "Wolf 12: no ground below (repeated 20 times; further repeats are counted, not written)");
    EXPECT_EQ(log::count(LogLevel::Warning), 1000u);
}

TEST_F(LogLines, LinesThatDifferOnlyInTheirNumbersAreTheSameLine) {
    for (int i = 0; i < 100; ++i) {
        log::error("Wolf " + std::to_string(i) + " is " + std::to_string(i * 3.5) + " away");
    }
    EXPECT_EQ(lines.size(), log::kRepeatLimit);
    EXPECT_EQ(log::count(LogLevel::Error), 100u);
}

TEST_F(LogLines, DifferentLinesAndLevelsAreEachWritten) {
    // 30 is above the repeat limit, so treating these as one line would lose some. The level is
    // part of a line's identity, hence 30 + 1 + 1 = 32.
    for (int i = 0; i < 30; ++i) log::info("loaded " + lettersFor(static_cast<std::size_t>(i)));
    log::info("same");
    log::warning("same");
    EXPECT_EQ(lines.size(), 32u);
}

TEST_F(LogLines, NoRunWritesMoreThanTheLineLimit) {
    const std::size_t total = log::kMaxWrittenLines + 500;
    for (std::size_t i = 0; i < total; ++i) log::info("object " + lettersFor(i) + " moved");
    // The one extra line is the closing notice; the count below still includes the 500 dropped
    // lines.
    ASSERT_EQ(lines.size(), log::kMaxWrittenLines + 1);
    EXPECT_EQ(lines.back(), "the log has written 100000 lines; further lines are counted, not written");
    EXPECT_EQ(log::count(LogLevel::Info), total);
    log::error("still counted");
    EXPECT_EQ(lines.size(), log::kMaxWrittenLines + 1);
    EXPECT_EQ(log::count(LogLevel::Error), 1u);
}

TEST_F(LogLines, ResettingTheCountsStartsTheLimitsAgain) {
    for (int i = 0; i < 30; ++i) log::warning("spam");
    log::resetCounts();
    log::warning("spam");
    EXPECT_EQ(lines.size(), log::kRepeatLimit + 1);
    EXPECT_EQ(lines.back(), "spam");
}

}  // namespace
}  // namespace ew::test
