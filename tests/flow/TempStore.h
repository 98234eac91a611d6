#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/services/Analytics.h"
#include "platform/services/Prefs.h"

namespace ew::test {

/// The game's preference store and analytics file in a fresh temporary
/// folder for one test; both are emptied and the folder removed afterwards.
class TempStore {
  public:
    TempStore() {
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("ew-store-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(dir_);
        Prefs::open(prefsFile());
        Analytics::setFile(dir_ / "analytics.jsonl");
    }
    ~TempStore() {
        Prefs::global().DeleteAll();
        Analytics::setFile({});
        std::filesystem::remove_all(dir_);
    }
    TempStore(const TempStore&) = delete;
    TempStore& operator=(const TempStore&) = delete;

    std::filesystem::path prefsFile() const { return dir_ / "prefs.json"; }
    /// What a later run would read: the store's file as it is on disk now.
    Prefs onDisk() const { return Prefs(prefsFile(), Prefs::Access::ReadOnly); }
    bool savedOnce() const { return std::filesystem::exists(prefsFile()); }
    /// Every analytics event written so far, one JSON object per line.
    std::vector<nlohmann::json> analytics() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(dir_ / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) {
            if (!line.empty()) out.push_back(nlohmann::json::parse(line));
        }
        return out;
    }

  private:
    std::filesystem::path dir_;
};

}  // namespace ew::test
