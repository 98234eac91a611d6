/*
 * Logs custom events to a temporary file and parses it back line by line, checking that numbers,
 * booleans and quoted text survive as JSON.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/services/Analytics.h"

namespace ew {
namespace {

TEST(Analytics, EachEventIsOneJsonLineWithItsValues) {
    namespace fs = std::filesystem;
    // The process id in the directory name keeps test runs going on at the same time out of each
    // other's files.
    fs::path file = fs::temp_directory_path() / ("ew-analytics-" + std::to_string(::getpid())) / "a.jsonl";
    fs::remove_all(file.parent_path());
    Analytics::setFile(file);
    // The count is static and may already include other events, so only the difference is checked.
    int before = Analytics::eventCount();
    Analytics::CustomEvent("levelup", {{"level", 2}});
    Analytics::CustomEvent("levelup", {{"level", 3}, {"note", std::string("ten \"quoted\"")}, {"fly", true}});
    // Detaches the log from the file before it is read back and deleted.
    Analytics::setFile({});
    EXPECT_EQ(Analytics::eventCount(), before + 2);

    std::ifstream in(file);
    std::string line;
    std::vector<nlohmann::json> events;
    while (std::getline(in, line)) events.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["event"], "levelup");
    EXPECT_EQ(events[0]["values"]["level"], 2);
    EXPECT_EQ(events[1]["values"]["note"], "ten \"quoted\"");
    EXPECT_EQ(events[1]["values"]["fly"], true);
    EXPECT_TRUE(events[1]["time"].is_string());
    fs::remove_all(file.parent_path());
}

}  // namespace
}  // namespace ew
