#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Log.h"
#include "platform/services/Prefs.h"

namespace ew {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using Value = std::variant<int, float, std::string>;

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

std::uint32_t bitsOf(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Compares a stored value through the getter of its own type; floats bit for bit, so a value
// that comes back as its neighbour (or as +0 for -0) fails.
void expectHolds(const Prefs& prefs, const std::string& key, const Value& expected) {
    ASSERT_TRUE(prefs.HasKey(key)) << key;
    if (const int* i = std::get_if<int>(&expected)) {
        EXPECT_EQ(prefs.GetInt(key, *i == 42 ? 43 : 42), *i) << key;
    } else if (const float* f = std::get_if<float>(&expected)) {
        EXPECT_EQ(bitsOf(prefs.GetFloat(key, -1)), bitsOf(*f)) << key << " = " << *f;
    } else {
        const std::string& s = std::get<std::string>(expected);
        EXPECT_EQ(prefs.GetString(key, s + "?"), s) << key;
    }
}

void store(Prefs& prefs, const std::string& key, const Value& value) {
    if (const int* i = std::get_if<int>(&value)) {
        prefs.SetInt(key, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
        prefs.SetFloat(key, *f);
    } else {
        prefs.SetString(key, std::get<std::string>(value));
    }
}

class PrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        root_ = fs::temp_directory_path() / ("ew-prefs-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(root_);
        fresh();
        log::setSink([this](LogLevel level, std::string_view text) {
            (level == LogLevel::Error     ? errors_
             : level == LogLevel::Warning ? warnings_
                                          : infos_)
                .emplace_back(text);
        });
    }

    void TearDown() override {
        log::setSink({});
        fs::remove_all(root_);
    }

    // A new empty folder for the next case of a table, with the log cleared.
    void fresh() {
        dir_ = root_ / std::to_string(++cases_);
        fs::create_directories(dir_);
        errors_.clear();
        warnings_.clear();
        infos_.clear();
    }

    fs::path file() const { return dir_ / "prefs.json"; }
    fs::path sibling(const std::string& suffix) const { return dir_ / ("prefs.json" + suffix); }

    // Files in the case's folder whose names start with `prefix`.
    std::vector<fs::path> filesStarting(const std::string& prefix) const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            if (entry.path().filename().string().rfind(prefix, 0) == 0) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root_;
    fs::path dir_;
    int cases_ = 0;
    std::vector<std::string> errors_;
    std::vector<std::string> warnings_;
    std::vector<std::string> infos_;
};

// --- values through the file -------------------------------------------------------------------

TEST_F(PrefsTest, EveryKindOfValueSurvivesSaveAndReload) {
    const std::vector<std::pair<std::string, Value>> cases = {
        {"level", 10},
        {"zero", 0},
        {"debt", -7},
        {"intmax", INT_MAX},
        {"intmin", INT_MIN},
        {"terrainerror", 150.0f},
        {"volume", 0.1f},
        {"tiny", -2.5e-7f},
        {"huge", 1e20f},
        {"floatmax", FLT_MAX},
        {"denormal", FLT_TRUE_MIN},
        // Read back through a double this one rounds twice and lands on its neighbour.
        {"doublerounding", 7.038531e-26f},
        {"negativezero", -0.0f},
        {"empty", std::string()},
        {"name", std::string("Drákon 🐉")},
        {"escapes", std::string("say \"hi\"\\\n\t\x01 end")},
        // Keys are exact: these two are different preferences.
        {"Level", 11},
        {"", std::string("empty key")},
        {"key with spaces · ü", 3.5f},
    };
    {
        Prefs prefs(file());
        for (const auto& [key, value] : cases) store(prefs, key, value);
        ASSERT_TRUE(prefs.Save());
    }
    const Prefs reloaded(file());
    for (const auto& [key, value] : cases) expectHolds(reloaded, key, value);
    EXPECT_FALSE(reloaded.dirty());
    EXPECT_TRUE(errors_.empty());
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(PrefsTest, IntsAreWrittenWithoutAPointAndFloatsAlwaysWithOne) {
    {
        Prefs prefs(file());
        prefs.SetFloat("terrainerror", 150.0f);
        prefs.SetInt("level", 10);
        ASSERT_TRUE(prefs.Save());
    }
    EXPECT_EQ(readText(file()), "{\n    \"level\": 10,\n    \"terrainerror\": 150.0\n}\n");

    const std::vector<std::pair<Value, std::string>> cases = {
        {150, "150"},    {-3, "-3"},         {150.0f, "150.0"},  {0.5f, "0.5"},
        {-0.0f, "-0.0"}, {1e20f, "1.0e+20"}, {1e-7f, "1.0e-07"}, {std::string("150"), "\"150\""},
    };
    for (const auto& [value, text] : cases) {
        fresh();
        Prefs prefs(file());
        store(prefs, "k", value);
        ASSERT_TRUE(prefs.Save());
        EXPECT_EQ(readText(file()), "{\n    \"k\": " + text + "\n}\n");
    }
}

TEST_F(PrefsTest, HandSeededFileLoadsByTheKindOfEachNumber) {
    struct Case {
        std::string json;
        std::optional<Value> expected;  // none: the key is skipped with one warning
    };
    const std::vector<Case> cases = {
        {"10", 10},
        {"-4", -4},
        {"150.0", 150.0f},
        {"1e3", 1000.0f},
        {"1.5E-3", 1.5e-3f},
        {"1e-50", 0.0f},
        {"\"fast\"", std::string("fast")},
        {"3000000000", std::nullopt},
        {"-3000000000", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"1e300", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
        {"[1, 2]", std::nullopt},
        {"{\"a\": 1}", std::nullopt},
        {"[{\"deep\": [1, {}]}, 2]", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        fresh();
        writeText(file(), "{\"before\": 1, \"v\": " + c.json + ", \"after\": \"x\"}");
        const Prefs prefs(file());
        // A skipped value never costs the player the rest of the file.
        expectHolds(prefs, "before", 1);
        expectHolds(prefs, "after", std::string("x"));
        EXPECT_TRUE(errors_.empty());
        if (c.expected) {
            expectHolds(prefs, "v", *c.expected);
            EXPECT_TRUE(warnings_.empty());
        } else {
            EXPECT_FALSE(prefs.HasKey("v"));
            ASSERT_EQ(warnings_.size(), 1u);
            EXPECT_THAT(warnings_[0], HasSubstr(file().string()));
            EXPECT_THAT(warnings_[0], HasSubstr("\"v\""));
        }
    }
}

// --- reading and changing ----------------------------------------------------------------------

TEST_F(PrefsTest, OnlyTheGetterOfTheStoredTypeReadsAKey) {
    Prefs prefs(file());
    prefs.SetInt("i", 3);
    prefs.SetFloat("f", 2.5f);
    prefs.SetString("s", "x");
    prefs.SetInt("retyped", 1);
    prefs.SetString("retyped", "now a string");

    enum class Kind { None, Int, Float, String };
    const std::vector<std::pair<std::string, Kind>> cases = {
        {"i", Kind::Int},          {"f", Kind::Float},      {"s", Kind::String},
        {"retyped", Kind::String}, {"missing", Kind::None}, {"I", Kind::None},
    };
    for (const auto& [key, kind] : cases) {
        SCOPED_TRACE(key);
        EXPECT_EQ(prefs.HasKey(key), kind != Kind::None);
        EXPECT_EQ(prefs.GetInt(key, -99) != -99, kind == Kind::Int);
        EXPECT_EQ(prefs.GetFloat(key, -9.5f) != -9.5f, kind == Kind::Float);
        EXPECT_EQ(prefs.GetString(key, "def") != "def", kind == Kind::String);
    }
    EXPECT_EQ(prefs.GetInt("missing"), 0);
    EXPECT_EQ(prefs.GetFloat("missing"), 0.0f);
    EXPECT_EQ(prefs.GetString("missing"), "");
}

TEST_F(PrefsTest, DirtyOnlyAfterARealChange) {
    writeText(file(), "{\"level\": 3, \"name\": \"Ash\", \"speed\": 1.5}");
    struct Case {
        const char* what;
        std::function<void(Prefs&)> change;
        bool dirty;
    };
    const std::vector<Case> cases = {
        {"nothing", [](Prefs&) {}, false},
        {"same int", [](Prefs& p) { p.SetInt("level", 3); }, false},
        {"same string", [](Prefs& p) { p.SetString("name", "Ash"); }, false},
        {"same float", [](Prefs& p) { p.SetFloat("speed", 1.5f); }, false},
        {"other int", [](Prefs& p) { p.SetInt("level", 4); }, true},
        {"same number, other type", [](Prefs& p) { p.SetFloat("level", 3.0f); }, true},
        {"new key", [](Prefs& p) { p.SetInt("gold", 0); }, true},
        {"delete missing key", [](Prefs& p) { p.DeleteKey("gold"); }, false},
        {"delete key", [](Prefs& p) { p.DeleteKey("level"); }, true},
        {"delete all", [](Prefs& p) { p.DeleteAll(); }, true},
        {"refused NaN", [](Prefs& p) { p.SetFloat("speed", NAN); }, false},
        {"refused infinity", [](Prefs& p) { p.SetFloat("speed", INFINITY); }, false},
        {"change then save",
         [](Prefs& p) {
             p.SetInt("level", 9);
             ASSERT_TRUE(p.Save());
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs prefs(file());
        ASSERT_FALSE(prefs.dirty());
        c.change(prefs);
        EXPECT_EQ(prefs.dirty(), c.dirty);
    }
}

TEST_F(PrefsTest, RefusedNonFiniteFloatKeepsTheOldValueAndWarns) {
    Prefs prefs(file());
    prefs.SetFloat("speed", 1.5f);
    prefs.SetFloat("speed", NAN);
    EXPECT_EQ(prefs.GetFloat("speed"), 1.5f);
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_THAT(warnings_[0], HasSubstr("\"speed\""));
}

TEST_F(PrefsTest, SaveWritesEvenWhenNothingChanged) {
    Prefs prefs(file());
    prefs.SetInt("level", 2);
    ASSERT_TRUE(prefs.Save());
    fs::remove(file());
    ASSERT_FALSE(prefs.dirty());
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(Prefs(file()).GetInt("level"), 2);
}

// --- the backup and bad files ------------------------------------------------------------------

TEST_F(PrefsTest, MissingFileIsAnEmptyStoreWithoutComplaint) {
    const Prefs prefs(dir_ / "not-yet" / "prefs.json");
    EXPECT_FALSE(prefs.HasKey("level"));
    EXPECT_FALSE(prefs.dirty());
    EXPECT_TRUE(errors_.empty());
    EXPECT_TRUE(warnings_.empty());
    EXPECT_FALSE(fs::exists(dir_ / "not-yet"));
}

TEST_F(PrefsTest, SaveKeepsThePreviousFileAsTheBackup) {
    Prefs prefs(file());
    prefs.SetInt("level", 1);
    ASSERT_TRUE(prefs.Save());
    prefs.SetInt("level", 2);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(Prefs(sibling(".bak")).GetInt("level"), 1);

    // The backup is what a later corruption falls back to.
    writeText(file(), "{\"level\": 2,");
    EXPECT_EQ(Prefs(file()).GetInt("level"), 1);
}

TEST_F(PrefsTest, CorruptFileIsReportedSetAsideAndReplacedByTheBackup) {
    struct Bad {
        const char* what;
        std::string bytes;
        const char* problem;
    };
    const std::vector<Bad> bads = {
        {"cut short", "{\"level\": 10,", "not valid JSON"},
        {"empty", "", "not valid JSON"},
        {"trailing text", "{\"level\": 10} and more", "not valid JSON"},
        {"not text", std::string("\x00\xff\xfe\x01{", 5), "not valid JSON"},
        {"array", "[10, 150.0]", "not a JSON object"},
        {"bare string", "\"level\"", "not a JSON object"},
    };
    enum class Backup { None, Good, Corrupt };
    const std::string goodBackup = "{\"level\": 7}";
    const std::string badBackup = "{\"lev";

    for (const Bad& bad : bads) {
        for (const Backup backup : {Backup::None, Backup::Good, Backup::Corrupt}) {
            SCOPED_TRACE(std::string(bad.what) + ", backup " +
                         std::to_string(static_cast<int>(backup)));
            fresh();
            writeText(file(), bad.bytes);
            if (backup == Backup::Good) writeText(sibling(".bak"), goodBackup);
            if (backup == Backup::Corrupt) writeText(sibling(".bak"), badBackup);

            Prefs prefs(file());

            ASSERT_FALSE(errors_.empty());
            EXPECT_THAT(errors_[0], HasSubstr(file().string()));
            EXPECT_THAT(errors_[0], HasSubstr(bad.problem));
            EXPECT_FALSE(fs::exists(file()));
            const auto aside = filesStarting("prefs.json.corrupt-");
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(readText(aside[0]), bad.bytes);
            EXPECT_TRUE(prefs.dirty());

            if (backup == Backup::Good) {
                EXPECT_EQ(prefs.GetInt("level"), 7);
                EXPECT_EQ(errors_.size(), 1u);
                EXPECT_THAT(warnings_, testing::Contains(HasSubstr("backup")));
            } else {
                EXPECT_FALSE(prefs.HasKey("level"));
            }
            if (backup == Backup::Corrupt) {
                // A bad backup is kept as well, not replaced by the next save's backup.
                ASSERT_EQ(errors_.size(), 2u);
                EXPECT_THAT(errors_[1], HasSubstr(sibling(".bak").string()));
                const auto backupAside = filesStarting("prefs.json.bak.corrupt-");
                ASSERT_EQ(backupAside.size(), 1u);
                EXPECT_EQ(readText(backupAside[0]), badBackup);
            }

            // The next save writes a fresh file and leaves the bad one where it was put.
            prefs.SetInt("gold", 5);
            ASSERT_TRUE(prefs.Save());
            const Prefs reloaded(file());
            EXPECT_EQ(reloaded.GetInt("gold"), 5);
            EXPECT_EQ(reloaded.GetInt("level"), backup == Backup::Good ? 7 : 0);
            EXPECT_EQ(readText(aside[0]), bad.bytes);
        }
    }
}

TEST_F(PrefsTest, SecondCorruptionDoesNotOverwriteTheFirstOnesCopy) {
    const std::vector<std::string> bads = {"{first", "{second", "{third"};
    for (const std::string& bytes : bads) {
        writeText(file(), bytes);
        Prefs prefs(file());
    }
    std::vector<std::string> kept;
    for (const fs::path& aside : filesStarting("prefs.json.corrupt-")) {
        kept.push_back(readText(aside));
    }
    EXPECT_THAT(kept, testing::UnorderedElementsAreArray(bads));
}

// --- saves that do not finish ------------------------------------------------------------------

TEST_F(PrefsTest, CrashBeforeTheRenameLeavesTheOldFileWhole) {
    for (const Prefs::SaveStep step :
         {Prefs::SaveStep::AfterTempFile, Prefs::SaveStep::AfterBackup}) {
        SCOPED_TRACE(static_cast<int>(step));
        fresh();
        Prefs prefs(file());
        prefs.SetInt("level", 1);
        ASSERT_TRUE(prefs.Save());
        const std::string before = readText(file());

        prefs.SetInt("level", 2);
        prefs.interruptSaveForTesting(step);
        EXPECT_FALSE(prefs.Save());
        ASSERT_TRUE(fs::exists(sibling(".tmp")));  // the crash left its temporary file behind

        EXPECT_EQ(readText(file()), before);
        const Prefs afterCrash(file());
        EXPECT_EQ(afterCrash.GetInt("level"), 1);
        EXPECT_TRUE(errors_.empty());

        // The game starts again and saves normally over the leftovers.
        Prefs restarted(file());
        restarted.SetInt("level", 3);
        ASSERT_TRUE(restarted.Save());
        EXPECT_EQ(Prefs(file()).GetInt("level"), 3);
        EXPECT_EQ(Prefs(sibling(".bak")).GetInt("level"), 1);
        EXPECT_FALSE(fs::exists(sibling(".tmp")));
    }
}

TEST_F(PrefsTest, HalfWrittenTemporaryFileIsIgnored) {
    writeText(file(), "{\"level\": 4}");
    writeText(sibling(".tmp"), "{\"level\": 5, \"na");
    Prefs prefs(file());
    EXPECT_EQ(prefs.GetInt("level"), 4);
    EXPECT_TRUE(errors_.empty());
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(entries(), (std::vector<std::string>{"prefs.json", "prefs.json.bak"}));
}

TEST_F(PrefsTest, SaveThatCannotWriteFailsLoudlyAndLeavesNothingBehind) {
    writeText(dir_ / "blocker", "a regular file");
    Prefs prefs(dir_ / "blocker" / "sub" / "prefs.json");
    prefs.SetInt("level", 1);
    EXPECT_FALSE(prefs.Save());
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_THAT(errors_[0], HasSubstr(prefs.path().string()));
    EXPECT_THAT(errors_[0], HasSubstr(std::strerror(ENOTDIR)));
    EXPECT_EQ(entries(), std::vector<std::string>{"blocker"});
    EXPECT_EQ(readText(dir_ / "blocker"), "a regular file");
    EXPECT_TRUE(prefs.dirty());
}

TEST_F(PrefsTest, SaveWhoseRenameFailsRemovesItsTemporaryFile) {
    Prefs prefs(file());
    prefs.SetInt("level", 1);
    // Something else took the file's name: rename cannot replace a folder that has contents.
    fs::create_directories(file());
    writeText(file() / "keep", "x");
    EXPECT_FALSE(prefs.Save());
    ASSERT_FALSE(errors_.empty());
    EXPECT_THAT(errors_.back(), HasSubstr(file().string()));
    EXPECT_FALSE(fs::exists(sibling(".tmp")));
    EXPECT_EQ(readText(file() / "keep"), "x");
}

// --- the game's store --------------------------------------------------------------------------

TEST_F(PrefsTest, OpenRebindsTheGlobalStoreAndDropsUnsavedChanges) {
    const fs::path first = dir_ / "first.json";
    const fs::path second = dir_ / "second.json";
    writeText(first, "{\"level\": 5}");
    writeText(second, "{\"quality\": 2}");

    Prefs::open(first);
    Prefs& prefs = Prefs::global();
    EXPECT_EQ(prefs.path(), first);
    EXPECT_EQ(prefs.GetInt("level"), 5);
    prefs.SetInt("level", 6);

    Prefs::open(second);
    EXPECT_EQ(&Prefs::global(), &prefs);
    EXPECT_EQ(prefs.path(), second);
    EXPECT_FALSE(prefs.HasKey("level"));
    EXPECT_EQ(prefs.GetInt("quality"), 2);

    Prefs::open(first);
    EXPECT_EQ(prefs.GetInt("level"), 5);
}

class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(PrefsTest, DefaultPathIsInTheUsersDataFolder) {
    writeText(dir_ / "blocker", "a regular file");
    struct Case {
        const char* what;
        std::string xdgDataHome;
        std::string home;
        fs::path expected;
        bool warns;
    };
    const std::vector<Case> cases = {
        {"SDL's folder", (dir_ / "data").string(), (dir_ / "home").string(),
         dir_ / "data" / "Emberwing" / "Emberwing" / "prefs.json", false},
        {"SDL cannot make its folder", (dir_ / "blocker").string(), (dir_ / "home").string(),
         dir_ / "home" / ".local" / "share" / "Emberwing" / "prefs.json", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        warnings_.clear();
        const ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome);
        const ScopedEnv home("HOME", c.home);
        const fs::path path = Prefs::defaultPath();
        EXPECT_EQ(path, c.expected);
        EXPECT_EQ(warnings_.size(), c.warns ? 1u : 0u);
    }
    EXPECT_TRUE(fs::is_directory(dir_ / "data" / "Emberwing" / "Emberwing"));
}

}  // namespace
}  // namespace ew
