/*
 * Checks a JSON-backed preference store from the outside: a test seeds or breaks files in a
 * private folder, drives a Prefs object, then looks at the values, the folder's contents and the
 * captured log. The PrefsTest fixture owns that folder and the log lists, and fresh() swaps in a
 * new folder so that the rows of a table cannot affect each other. The lifetime of a Prefs matters
 * throughout, because a writable store holds a lock on its file: a second one opened while the
 * first lives is read-only and logs a warning. Inner scopes and Access::ReadOnly are how tests
 * look at a file without that clash.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// Binary mode hands the bytes back unchanged, which the exact comparisons below rely on. A file
// that cannot be opened gives an empty string, so existence has to be checked separately.
std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary, so it is flushed and closed when the statement ends and the next line
// of a test sees the whole file. Existing content is replaced. A failed write is silent here.
void writeText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// What is at `at`, in enough detail to tell whether anything moved or changed it.
std::string describe(const fs::path& at) {
    // symlink_status looks at the link itself. Following it would describe the target instead, so
    // a link swapped for a plain file could pass as unchanged.
    const fs::file_status status = fs::symlink_status(at);
    switch (status.type()) {
        case fs::file_type::not_found:
            return "nothing";
        case fs::file_type::symlink:
            return "link to " + fs::read_symlink(at).string();
        // A pipe is recognised by its type and not opened, since opening one for reading waits
        // until something writes to it.
        case fs::file_type::fifo:
            return "pipe";
        case fs::file_type::directory: {
            std::vector<std::string> names;
            for (const auto& entry : fs::directory_iterator(at)) {
                // Recurses, so a change deep inside a folder shows in the text of the outermost
                // one. A folder holding one save reads like "folder: slot1.json=file of 12: ...".
                names.push_back(entry.path().filename().string() + "=" + describe(entry.path()));
            }
            // directory_iterator promises no order; without the sort two looks at an untouched
            // folder could differ.
            std::sort(names.begin(), names.end());
            std::string out = "folder:";
            for (const std::string& name : names) out += " " + name;
            return out;
        }
        case fs::file_type::regular:
            // The full size goes in beside the first 256 bytes, so the text stays short for the 64
            // MiB case while growth or truncation still shows.
            return "file of " + std::to_string(fs::file_size(at)) + ": " +
                   readText(at).substr(0, 256);
        default:
            return "other";
    }
}

// Comparing floats with == would accept 0.0f for -0.0f. Their bits differ, 0x00000000 against
// 0x80000000. memcpy is the defined way to read them; a pointer cast would break the aliasing
// rules.
std::uint32_t bitsOf(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Compares a stored value through the getter of its own type; floats bit for bit, so a value
// that comes back as its neighbour (or as +0 for -0) fails.
void expectHolds(const Prefs& prefs, const std::string& key, const Value& expected) {
    // An ASSERT in a helper leaves just the helper: the calling test records the failure and
    // carries on with its next key.
    ASSERT_TRUE(prefs.HasKey(key)) << key;
    if (const int* i = std::get_if<int>(&expected)) {
        // The default must differ from the expected value, or a getter that found nothing would
        // pass. An expected 42 is read with default 43, and other numbers with default 42.
        EXPECT_EQ(prefs.GetInt(key, *i == 42 ? 43 : 42), *i) << key;
    } else if (const float* f = std::get_if<float>(&expected)) {
        // The default -1 is not among the floats the tables store, so falling back to it shows as
        // a mismatch.
        EXPECT_EQ(bitsOf(prefs.GetFloat(key, -1)), bitsOf(*f)) << key << " = " << *f;
    } else {
        const std::string& s = std::get<std::string>(expected);
        // Appending a character gives a default that differs from any expected string, the empty
        // one included.
        EXPECT_EQ(prefs.GetString(key, s + "?"), s) << key;
    }
}

// The alternative held by the variant picks the setter, so in a table 150 is stored as an int and
// 150.0f as a float. Writing the literal with or without the f suffix therefore changes what is
// tested.
void store(Prefs& prefs, const std::string& key, const Value& value) {
    if (const int* i = std::get_if<int>(&value)) {
        prefs.SetInt(key, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
        prefs.SetFloat(key, *f);
    } else {
        prefs.SetString(key, std::get<std::string>(value));
    }
}

// Gives each test its own folder and a log it can inspect. SetUp creates the first case folder and
// then captures the log; a table test calls fresh() for each further case. Prefs objects local to
// a test body are destroyed before TearDown, so what they log on the way out still reaches live
// vectors.
class PrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Parameterised test names contain slashes, which would turn the single folder name into
        // nested folders.
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        // The process id and the test's name keep test processes that run at the same time out of
        // each other's files.
        root_ = fs::temp_directory_path() / ("ew-prefs-" + std::to_string(::getpid()) + "-" + name);
        // Process ids are reused, so a run that died before its TearDown may have left a folder of
        // this very name.
        fs::remove_all(root_);
        fresh();
        // The conditional yields a reference to one of the three lists, and emplace_back builds a
        // string from the view, so messages outlive the log call. Levels other than Error and
        // Warning land in infos_.
        log::setSink([this](LogLevel level, std::string_view text) {
            (level == LogLevel::Error     ? errors_
             : level == LogLevel::Warning ? warnings_
                                          : infos_)
                .emplace_back(text);
        });
    }

    void TearDown() override {
        // The installed sink captures this fixture, which is destroyed after TearDown. Left in
        // place, the next message logged would write into freed vectors.
        log::setSink({});
        fs::remove_all(root_);
    }

    // A new empty folder for the next case of a table, with the log cleared.
    void fresh() {
        // The counter grows before use, so the first folder is "1", the next "2", and no folder is
        // used twice within a test. file() and sibling() are computed from dir_, so paths taken
        // before this call still name the previous case's folder.
        dir_ = root_ / std::to_string(++cases_);
        fs::create_directories(dir_);
        errors_.clear();
        warnings_.clear();
        infos_.clear();
    }

    fs::path file() const { return dir_ / "prefs.json"; }
    // The suffix goes after the full file name: ".bak" gives prefs.json.bak.
    fs::path sibling(const std::string& suffix) const { return dir_ / ("prefs.json" + suffix); }

    // Files in the case's folder whose names start with `prefix`.
    std::vector<fs::path> filesStarting(const std::string& prefix) const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            // rfind with position 0 can match at the very start alone, which makes this a
            // starts-with test. "prefs.json.corrupt-" therefore does not pick up
            // "prefs.json.bak.corrupt-" files.
            if (entry.path().filename().string().rfind(prefix, 0) == 0) {
                found.push_back(entry.path());
            }
        }
        // The order is whatever the file system gives. Callers index the result after asserting
        // that it holds one file, or compare without order.
        return found;
    }

    // Sorted, so that a test can compare the folder with a literal list and catch unexpected extra
    // files as well as missing ones. Folders are listed by name and not entered.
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
    // Counts the case folders made so far in this test; fresh() names the next one after it.
    int cases_ = 0;
    // The three lists collect messages until fresh() empties them. Tests that reuse one folder for
    // several cases clear warnings_ themselves before counting.
    std::vector<std::string> errors_;
    std::vector<std::string> warnings_;
    std::vector<std::string> infos_;
};

// --- values through the file -------------------------------------------------------------------

TEST_F(PrefsTest, EveryKindOfValueSurvivesSaveAndReload) {
    // Limits and awkward values on purpose: both ends of int, the largest and smallest positive
    // float, a signed zero, text with quotes, control characters and multi-byte characters, and an
    // empty key.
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
        // The writer lives in its own scope so that its lock is gone before the file is opened
        // again. Otherwise the reader would log a warning about another game and the check for an
        // empty warning list would fail.
        Prefs prefs(file());
        for (const auto& [key, value] : cases) store(prefs, key, value);
        ASSERT_TRUE(prefs.Save());
    }
    const Prefs reloaded(file());
    for (const auto& [key, value] : cases) expectHolds(reloaded, key, value);
    // Loading fills the store without counting as a change.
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
    // The keys come out in name order although terrainerror was set first. The whole layout is
    // compared: four spaces of indent, one key per line, a newline at the end.
    EXPECT_EQ(readText(file()), "{\n    \"level\": 10,\n    \"terrainerror\": 150.0\n}\n");

    // The text has to carry the type, because the loader tells ints from floats by it. 150.0f must
    // keep its ".0", or it would come back as the int 150. The exponent forms get a point too:
    // 1e20f is written as 1.0e+20.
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
    // A point or an exponent makes a number a float, so 1e3 loads as 1000.0f and 10 as an int.
    // Whole numbers past the int range, such as 3000000000 against 2147483647, are skipped, not
    // turned into floats. Too large for a float is skipped as well, but 1e-50, below the smallest
    // float, becomes zero.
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
        // The value under test sits between two good keys. Skipping a nested list or object by too
        // little or too much would lose "after" or make the file fail to parse.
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
            // One skipped value gives one warning, even when it is nested several levels deep, and
            // the warning names both the file and the key.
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
    // Setting a key with another type replaces the old value. The int 1 is gone afterwards, so
    // GetInt on this key returns its default.
    prefs.SetString("retyped", "now a string");

    enum class Kind { None, Int, Float, String };
    const std::vector<std::pair<std::string, Kind>> cases = {
        {"i", Kind::Int},          {"f", Kind::Float},      {"s", Kind::String},
        {"retyped", Kind::String}, {"missing", Kind::None}, {"I", Kind::None},
    };
    for (const auto& [key, kind] : cases) {
        SCOPED_TRACE(key);
        // Each getter gets a default that no stored value equals, so a result other than the
        // default proves that this getter read the key. For "i" GetInt returns 3 and not -99,
        // while the other two return their defaults. "I" checks that upper and lower case are
        // different keys.
        EXPECT_EQ(prefs.HasKey(key), kind != Kind::None);
        EXPECT_EQ(prefs.GetInt(key, -99) != -99, kind == Kind::Int);
        EXPECT_EQ(prefs.GetFloat(key, -9.5f) != -9.5f, kind == Kind::Float);
        EXPECT_EQ(prefs.GetString(key, "def") != "def", kind == Kind::String);
    }
    // Without a default argument a missing key reads as zero or as an empty string.
    EXPECT_EQ(prefs.GetInt("missing"), 0);
    EXPECT_EQ(prefs.GetFloat("missing"), 0.0f);
    EXPECT_EQ(prefs.GetString("missing"), "");
}

TEST_F(PrefsTest, RangedReadsHoldHandSeededValuesToWhatTheGameCanUse) {
    writeText(file(),
              "{\"inside\": 7, \"top\": 250, \"above\": 251, \"below\": -1, \"intmax\": 2147483647,"
              " \"intmin\": -2147483648, \"float\": 1.0e+30, \"text\": \"Infinity\"}");
    Prefs prefs(file());
    struct Case {
        const char* key;
        int expected;
        bool warns;
    };
    // Each read uses default 3 and the inclusive range 1 to 250. 250 passes untouched, 251 is held
    // to 250 with a warning, and -1 is raised to 1. A float, a text or a missing key is not an int
    // at all, so it gives the default without a warning.
    const std::vector<Case> cases = {
        {"inside", 7, false}, {"top", 250, false},   {"above", 250, true},
        {"below", 1, true},   {"intmax", 250, true}, {"intmin", 1, true},
        {"float", 3, false},  {"text", 3, false},    {"missing", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        warnings_.clear();
        EXPECT_EQ(prefs.GetIntInRange(c.key, 3, 1, 250), c.expected);
        ASSERT_EQ(warnings_.size(), c.warns ? 1u : 0u);
        if (c.warns) {
            EXPECT_THAT(warnings_[0], HasSubstr(file().string()));
            EXPECT_THAT(warnings_[0], HasSubstr('"' + std::string(c.key) + '"'));
            // The warning also states the value handed out in place of the stored one, 250 for
            // "above".
            EXPECT_THAT(warnings_[0], HasSubstr(std::to_string(c.expected)));
        }
        warnings_.clear();
        // The same read again must give the same clamped value, this time silently, since a game
        // may ask for it over and over.
        EXPECT_EQ(prefs.GetIntInRange(c.key, 3, 1, 250), c.expected);
        EXPECT_TRUE(warnings_.empty()) << "reported once per key";
    }
    EXPECT_EQ(prefs.GetInt("intmax"), INT_MAX) << "the stored value itself is kept";
    // Loading again forgets which keys were already reported, because the file may have been
    // edited in between.
    ASSERT_TRUE(prefs.load());
    warnings_.clear();
    prefs.GetIntInRange("above", 3, 1, 250);
    EXPECT_EQ(warnings_.size(), 1u) << "and again after a load";
}

TEST_F(PrefsTest, DirtyOnlyAfterARealChange) {
    writeText(file(), "{\"level\": 3, \"name\": \"Ash\", \"speed\": 1.5}");
    struct Case {
        const char* what;
        std::function<void(Prefs&)> change;
        bool dirty;
    };
    // Dirty means that the store would write something different. Rewriting an equal value does
    // not count, but 3 becoming 3.0f does, since the type is part of the value. A new key holding
    // 0 counts too, although a missing key also reads as 0.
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
             // This row changes the seeded file on disk, so it has to stay last: with level 9
             // saved, an earlier row such as "same int" would be setting a different number.
             p.SetInt("level", 9);
             ASSERT_TRUE(p.Save());
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A store per row, destroyed at the end of the iteration, starts each change from the
        // loaded file and releases the lock for the next row.
        Prefs prefs(file());
        ASSERT_FALSE(prefs.dirty());
        c.change(prefs);
        EXPECT_EQ(prefs.dirty(), c.dirty);
    }
}

TEST_F(PrefsTest, RefusedNonFiniteFloatKeepsTheOldValueAndWarns) {
    Prefs prefs(file());
    prefs.SetFloat("speed", 1.5f);
    // JSON has no way to write NaN or infinity, so the setter turns them away at once. The warning
    // is there before any save.
    prefs.SetFloat("speed", NAN);
    EXPECT_EQ(prefs.GetFloat("speed"), 1.5f);
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_THAT(warnings_[0], HasSubstr("\"speed\""));
}

TEST_F(PrefsTest, SaveWritesEvenWhenNothingChanged) {
    Prefs prefs(file());
    prefs.SetInt("level", 2);
    ASSERT_TRUE(prefs.Save());
    // Takes the file away behind the store's back. The store still counts as unchanged, so a Save
    // that skipped the write when not dirty would leave no file.
    fs::remove(file());
    ASSERT_FALSE(prefs.dirty());
    ASSERT_TRUE(prefs.Save());
    // The writer is still alive here, so this temporary store opens read-only, which is enough to
    // read the value.
    EXPECT_EQ(Prefs(file()).GetInt("level"), 2);
}

// --- the backup and bad files ------------------------------------------------------------------

TEST_F(PrefsTest, MissingFileIsAnEmptyStoreWithoutComplaint) {
    const Prefs prefs(dir_ / "not-yet" / "prefs.json");
    EXPECT_FALSE(prefs.HasKey("level"));
    EXPECT_FALSE(prefs.dirty());
    EXPECT_TRUE(errors_.empty());
    EXPECT_TRUE(warnings_.empty());
    // Loading makes no folders; a missing parent folder is created by a save.
    EXPECT_FALSE(fs::exists(dir_ / "not-yet"));
}

TEST_F(PrefsTest, SaveKeepsThePreviousFileAsTheBackup) {
    Prefs prefs(file());
    prefs.SetInt("level", 1);
    ASSERT_TRUE(prefs.Save());
    prefs.SetInt("level", 2);
    ASSERT_TRUE(prefs.Save());
    // The backup is one save behind: the file holds 2 and the backup 1. It is a complete
    // preference file and can be opened by its own path.
    EXPECT_EQ(Prefs(sibling(".bak")).GetInt("level"), 1);

    // The backup is what a later corruption falls back to.
    writeText(file(), "{\"level\": 2,");
    EXPECT_EQ(Prefs(file()).GetInt("level"), 1);
}

TEST_F(PrefsTest, CorruptFileIsReportedSetAsideAndReplacedByTheBackup) {
    struct Bad {
        const char* what;
        // A std::string, not a C string, because one row consists of zero bytes and its length
        // counts.
        std::string bytes;
        const char* problem;
    };
    // These count as damaged preference files: empty, blank, filled with zero bytes, or starting
    // with an object, a byte-order mark in front being allowed. They are set aside and replaced.
    // Content that starts as something else is refused and left alone, as
    // WhatIsNotAPreferenceFileIsRefusedAndLeftWhereItIs checks.
    const std::vector<Bad> bads = {
        {"cut short", "{\"level\": 10,", "not valid JSON"},
        {"empty", "", "not valid JSON"},
        {"trailing text", "{\"level\": 10} and more", "not valid JSON"},
        // What a crash leaves on some file systems: the file's length in zero bytes.
        {"zero bytes", std::string(24, '\0'), "not valid JSON"},
        {"only spaces", " \n\t ", "not valid JSON"},
        {"byte-order mark, then cut short", "\xEF\xBB\xBF {\"level\": 1", "not valid JSON"},
        {"an object holding a list at the top", "{\"level\": 10}\n[1]", "not valid JSON"},
    };
    enum class Backup { None, Good, Corrupt };
    const std::string goodBackup = "{\"level\": 7}";
    const std::string badBackup = "{\"lev";

    for (const Bad& bad : bads) {
        // Every kind of damage meets every state of the backup, seven times three cases, because
        // the recovery differs with what the backup holds.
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
            // The bad file is already out of the way when the constructor returns, so the next
            // save cannot turn it into the backup and lose the good one.
            EXPECT_FALSE(fs::exists(file()));
            // What follows the dash in the name is not fixed, so the copy is found by its prefix.
            const auto aside = filesStarting("prefs.json.corrupt-");
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(readText(aside[0]), bad.bytes);
            // Nothing on disk holds the store's contents any more, even when they came from the
            // backup, so a save is due.
            EXPECT_TRUE(prefs.dirty());

            if (backup == Backup::Good) {
                EXPECT_EQ(prefs.GetInt("level"), 7);
                // The damaged file is the one error; falling back to the backup is reported as a
                // warning.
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
            // With a good backup the recovered 7 is saved along with the new key. In the other two
            // cases level was never there and reads as 0.
            EXPECT_EQ(reloaded.GetInt("level"), backup == Backup::Good ? 7 : 0);
            EXPECT_EQ(readText(aside[0]), bad.bytes);
        }
    }
}

TEST_F(PrefsTest, SecondCorruptionDoesNotOverwriteTheFirstOnesCopy) {
    // Three different texts, so that an overwritten copy would show up as a missing one.
    const std::vector<std::string> bads = {"{first", "{second", "{third"};
    for (const std::string& bytes : bads) {
        writeText(file(), bytes);
        // Constructed for the effect of loading, which moves the bad file aside. Its destruction
        // at the end of the iteration frees the lock; the next store would otherwise be read-only
        // and leave its file in place.
        Prefs prefs(file());
    }
    std::vector<std::string> kept;
    for (const fs::path& aside : filesStarting("prefs.json.corrupt-")) {
        kept.push_back(readText(aside));
    }
    EXPECT_THAT(kept, testing::UnorderedElementsAreArray(bads));
}

// What a mistaken --prefs may name. None of it is read as preferences, moved or overwritten, and
// the refusal names the file and what is wrong with it; the caller reports it (the game exits).
TEST_F(PrefsTest, WhatIsNotAPreferenceFileIsRefusedAndLeftWhereItIs) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* problem;
    };
    // Builds a maker for files with the given content. The text is captured by value because the
    // maker runs long after the table was filled. A string made with an explicit length keeps its
    // zero bytes.
    const auto bytes = [](std::string text) {
        return [text](const fs::path& at) { writeText(at, text); };
    };
    const std::vector<Case> cases = {
        {"an empty folder", [](const fs::path& at) { fs::create_directory(at); }, "is a folder"},
        {"a folder of saves",
         [](const fs::path& at) {
             fs::create_directory(at);
             writeText(at / "slot1.json", "{\"level\": 3}");
         },
         "is a folder"},
        {"a device", [](const fs::path& at) { fs::create_symlink("/dev/null", at); },
         "not a regular file"},
        {"a pipe", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
         "not a regular file"},
        {"a picture", bytes("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR"), "not a preference file"},
        {"binary bytes", bytes(std::string("\x00\xff\xfe\x01{", 5)), "not a preference file"},
        {"a JSON list", bytes("[10, 150.0]"), "not a preference file"},
        {"a JSON string", bytes("\"level\""), "not a preference file"},
        {"a text document", bytes("Notes for the troll fight\n"), "not a preference file"},
        {"a huge file",
         [](const fs::path& at) {
             // The leading brace makes the start look like a preference file, so the size alone
             // has to cause the refusal. 64u << 20 is 67108864 bytes.
             writeText(at, "{");
             fs::resize_file(at, 64u << 20);  // sparse: costs no disk
         },
         "too large"},
    };
    for (const Case& c : cases) {
        // The second round puts a good backup beside the foreign file. The store must not load it,
        // since a backup stands in for a damaged file and not for a wrong path.
        for (const bool withBackup : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (withBackup ? ", with a good backup" : ""));
            fresh();
            c.make(file());
            if (withBackup) writeText(sibling(".bak"), "{\"level\": 7}");
            // Taken before the store opens, so a lock or temporary file left behind by loading or
            // saving shows up in the comparison at the end.
            const std::string before = describe(dir_);

            Prefs prefs(file());

            // A refusal is handed over through problem() and not logged, so the log stays empty
            // until Save is tried.
            EXPECT_THAT(prefs.problem(), HasSubstr(file().string()));
            EXPECT_THAT(prefs.problem(), HasSubstr(c.problem));
            // The streamed message is evaluated when the check fails, and then the list has at
            // least one entry, so indexing it is fine.
            EXPECT_TRUE(errors_.empty()) << errors_[0];
            EXPECT_TRUE(warnings_.empty()) << warnings_[0];
            EXPECT_FALSE(prefs.HasKey("level")) << "the backup of a file that is not ours";
            EXPECT_TRUE(prefs.readOnly());
            // Changes the store first, so that Save fails because of the refusal and not for want
            // of something to write.
            prefs.SetInt("level", 3);
            EXPECT_FALSE(prefs.Save());
            ASSERT_EQ(errors_.size(), 1u);
            EXPECT_THAT(errors_[0], HasSubstr(file().string()));
            EXPECT_EQ(describe(dir_), before) << "nothing moved, made or written";
        }
    }
}

TEST_F(PrefsTest, ABackupThatIsNotOursIsRefusedWhenTheStoreNeedsIt) {
    struct Backup {
        const char* what;
        // Takes the store because one of the rows makes the backup unreadable by injecting an open
        // error into it, not by changing the disk.
        std::function<void(Prefs&)> make;
        const char* problem;
    };
    const std::vector<Backup> backups = {
        {"a folder", [this](Prefs&) { fs::create_directory(sibling(".bak")); }, "is a folder"},
        {"binary bytes",
         [this](Prefs&) {
             // The literal is split after \x7f because a hex escape takes in as many hex digits as
             // follow, and E is one. The length 6 covers the single byte, the three letters and
             // the two bytes after them.
             writeText(sibling(".bak"), std::string("\x7f"
                                                    "ELF\x02\x01",
                                                    6));
         },
         "not a preference file"},
        {"unreadable",
         [this](Prefs& p) {
             writeText(sibling(".bak"), "{\"level\": 7}");
             p.failOpenForTesting(sibling(".bak"), EACCES);
         },
         std::strerror(EACCES)},
    };
    // A store needs its backup in two situations: the file is missing, or it is damaged. The
    // message has to say which.
    for (const bool mainMissing : {true, false}) {
        for (const Backup& b : backups) {
            SCOPED_TRACE(std::string(mainMissing ? "missing" : "cut short") + ", backup " + b.what);
            fresh();
            // Opened on an empty folder first, because the error for the unreadable row can be
            // injected only into an existing store. The load() below is the call under test.
            Prefs prefs(file());
            if (!mainMissing) writeText(file(), "{\"level\": 9,");
            b.make(prefs);
            const std::string before = describe(dir_);

            EXPECT_FALSE(prefs.load());
            EXPECT_THAT(prefs.problem(), HasSubstr(sibling(".bak").string()));
            EXPECT_THAT(prefs.problem(), HasSubstr(b.problem));
            EXPECT_THAT(prefs.problem(), HasSubstr(mainMissing ? "is missing" : "is bad"));
            EXPECT_TRUE(errors_.empty()) << errors_[0];
            EXPECT_TRUE(prefs.readOnly());
            EXPECT_FALSE(prefs.Save());
            // With a usable backup, or none, the damaged file would have been renamed. Here
            // recovery stops before touching anything, so both files are still there when the
            // player sorts out the backup.
            EXPECT_EQ(describe(dir_), before) << "the bad file is not set aside either";
        }
    }

    // A good file does not need its backup, whatever the backup is.
    fresh();
    writeText(file(), "{\"level\": 9}");
    fs::create_directory(sibling(".bak"));
    const Prefs prefs(file());
    EXPECT_EQ(prefs.problem(), "");
    EXPECT_EQ(prefs.GetInt("level"), 9);
}

// Tests run as root, for whom permissions deny nothing: the denial is injected where it cannot be
// made for real, and made for real when it can.
TEST_F(PrefsTest, AStoreThatCannotBeReadIsAnErrorAndNothingMoves) {
    // block makes the file unreadable and unblock undoes it, so the same store can first fail to
    // load and then recover. problem is the system's own text for the error.
    struct Case {
        const char* what;
        std::function<bool(Prefs&)> block;  // false: cannot be made here
        std::function<void(Prefs&)> unblock;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {"permission denied",
         [this](Prefs& p) {
             // Makes opening this path fail with the given errno; passing 0, as unblock does, ends
             // the failure.
             p.failOpenForTesting(file(), EACCES);
             return true;
         },
         [this](Prefs& p) { p.failOpenForTesting(file(), 0); }, std::strerror(EACCES)},
        {"a disk error",
         [this](Prefs& p) {
             p.failOpenForTesting(file(), EIO);
             return true;
         },
         [this](Prefs& p) { p.failOpenForTesting(file(), 0); }, std::strerror(EIO)},
        {"a link that points at itself",
         [this](Prefs&) {
             // The real file is parked under another name, then a link is made whose relative
             // target is its own name. Resolving it never ends, and the system reports ELOOP.
             fs::rename(file(), dir_ / "real.json");
             fs::create_symlink("prefs.json", file());
             return true;
         },
         [this](Prefs&) {
             fs::remove(file());
             fs::rename(dir_ / "real.json", file());
         },
         std::strerror(ELOOP)},
        {"permission denied by the file's mode",
         [this](Prefs&) {
             fs::permissions(file(), fs::perms::none);
             // Root ignores the file mode, so for root the row reports that it could not be set
             // up.
             return ::geteuid() != 0;
         },
         [this](Prefs&) {
             fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
         },
         std::strerror(EACCES)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        writeText(file(), "{\"level\": 9}");
        writeText(sibling(".bak"), "{\"level\": 8}");
        // Loads while the file is still readable. The 9 is then in memory, and the failed load
        // below has to drop it instead of going on with old values.
        Prefs prefs(file());
        ASSERT_EQ(prefs.GetInt("level"), 9);
        if (!c.block(prefs)) {
            // The mode was changed even though it blocked nothing, so it is put back before the
            // row is skipped.
            c.unblock(prefs);
            continue;  // root reads any file
        }
        // Taken after block, since some rows rename files themselves; what counts is that load and
        // Save change nothing further.
        const std::string before = describe(dir_);

        EXPECT_FALSE(prefs.load());
        EXPECT_THAT(prefs.problem(), HasSubstr(file().string()));
        EXPECT_THAT(prefs.problem(), HasSubstr(c.problem));
        EXPECT_FALSE(prefs.HasKey("level")) << "not the backup's 8 either: the file is not bad";
        EXPECT_TRUE(errors_.empty()) << errors_[0];
        EXPECT_FALSE(prefs.Save());
        EXPECT_EQ(describe(dir_), before);
        EXPECT_TRUE(filesStarting("prefs.json.corrupt-").empty());

        // Once the player fixes it, the progress is all there.
        c.unblock(prefs);
        // A successful load also lifts the read-only state that the failed one had set.
        EXPECT_TRUE(prefs.load());
        EXPECT_EQ(prefs.GetInt("level"), 9);
        EXPECT_FALSE(prefs.readOnly());
    }
}

TEST_F(PrefsTest, AMissingFileIsRestoredFromItsBackup) {
    // Compact text, unlike the indented layout a save produces, so the byte comparison further
    // down would notice if the backup had been rewritten.
    const std::string backup = "{\"EXP\": 30, \"level\": 7}";
    writeText(sibling(".bak"), backup);
    Prefs prefs(file());
    EXPECT_EQ(prefs.GetInt("level"), 7);
    EXPECT_EQ(prefs.GetInt("EXP"), 30);
    // The values exist in the backup but not under the file's own name, so the restored store
    // needs a save.
    EXPECT_TRUE(prefs.dirty());
    EXPECT_TRUE(errors_.empty()) << errors_[0];
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_THAT(warnings_[0], HasSubstr(file().string()));
    EXPECT_THAT(warnings_[0], HasSubstr("restored"));
    EXPECT_THAT(warnings_[0], HasSubstr(sibling(".bak").string()));

    // The first save writes the file; the backup stays as it was until the next one.
    prefs.SetInt("EXP", 31);
    // There is no file to turn into a backup at this point, so the old backup has to survive. The
    // next save finds a file with EXP 31 and makes that the backup, leaving 32 in the file.
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(readText(sibling(".bak")), backup);
    EXPECT_EQ(Prefs(file(), Prefs::Access::ReadOnly).GetInt("EXP"), 31);
    prefs.SetInt("EXP", 32);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(Prefs(sibling(".bak"), Prefs::Access::ReadOnly).GetInt("EXP"), 31);

    // A bad backup with no file is set aside, so no later save replaces it.
    fresh();
    writeText(sibling(".bak"), "{\"level\": 7,");
    // A damaged backup leads to an empty, usable store and an error, unlike a backup that cannot
    // be read or is something else, where the load is refused.
    const Prefs empty(file());
    EXPECT_FALSE(empty.HasKey("level"));
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_THAT(errors_[0], HasSubstr(sibling(".bak").string()));
    ASSERT_EQ(filesStarting("prefs.json.bak.corrupt-").size(), 1u);
    EXPECT_FALSE(fs::exists(sibling(".bak")));
}

// --- one game at a time -------------------------------------------------------------------------

TEST_F(PrefsTest, ASecondGameOnTheSameStoreRunsReadOnlyAndNeverOverwritesTheFirst) {
    // Stays alive for the whole test and so keeps the lock; the other stores stand for further
    // games started meanwhile.
    Prefs first(file());
    first.SetInt("level", 5);
    ASSERT_TRUE(first.Save());
    const std::string saved = readText(file());
    ASSERT_TRUE(warnings_.empty());

    Prefs second(file());
    EXPECT_EQ(second.GetInt("level"), 5) << "it still plays with the player's progress";
    EXPECT_TRUE(second.readOnly());
    EXPECT_FALSE(first.readOnly());
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_THAT(warnings_[0], HasSubstr(file().string()));
    EXPECT_THAT(warnings_[0], HasSubstr("another Emberwing"));
    // Repeated saves, as a game makes while it runs. Each fails, and the warning given at opening
    // is not repeated.
    for (int i = 0; i < 3; ++i) {
        second.SetInt("level", 1);
        EXPECT_FALSE(second.Save());
    }
    EXPECT_EQ(warnings_.size(), 1u) << "one message, not one per save";
    EXPECT_TRUE(errors_.empty()) << errors_[0];
    EXPECT_EQ(readText(file()), saved);

    // A look that asked to be read-only takes no lock and says nothing.
    const Prefs look(file(), Prefs::Access::ReadOnly);
    EXPECT_TRUE(look.readOnly());
    EXPECT_EQ(warnings_.size(), 1u);

    // The first game saves on as before; the second sees its file as bad and leaves it.
    first.SetInt("level", 6);
    // This save writes 6 and moves 5 into the backup, which is why the third store finds 5 once
    // the file is cut short.
    ASSERT_TRUE(first.Save());
    writeText(file(), "{\"level\": 6,");
    Prefs third(file());
    EXPECT_EQ(third.GetInt("level"), 5) << "from the backup";
    // Moving a bad file aside is left to the store that holds the lock. A read-only one uses the
    // backup in memory and leaves the disk as it is.
    EXPECT_TRUE(filesStarting("prefs.json.corrupt-").empty());
    EXPECT_EQ(readText(file()), "{\"level\": 6,");
}

TEST_F(PrefsTest, TheLockGoesWithTheGameThatHeldIt) {
    {
        Prefs first(file());
        // The local store holds the lock, so the global one is bound to the same path read-only.
        Prefs::open(file());
        EXPECT_TRUE(Prefs::global().readOnly());
    }
    // Opening the same path again tries for the lock afresh, and this time the store becomes
    // writable.
    EXPECT_TRUE(Prefs::open(file()));
    EXPECT_FALSE(Prefs::global().readOnly()) << "the first game quit";
    Prefs::open(dir_ / "other.json");  // the global store lets go of a file it is rebound from
    Prefs next(file());
    EXPECT_FALSE(next.readOnly());
    next.SetInt("level", 2);
    EXPECT_TRUE(next.Save());
}

TEST_F(PrefsTest, TwoGamesStartedBeforeTheFolderExistedSaveOnlyOnce) {
    const fs::path store = dir_ / "new" / "prefs.json";
    // The folder does not exist, and the lock is a file inside it, so neither store can shut the
    // other out when it loads. The clash has to be noticed at the first save.
    Prefs first(store);
    Prefs second(store);
    EXPECT_FALSE(fs::exists(dir_ / "new"));
    first.SetInt("level", 2);
    second.SetInt("level", 1);
    ASSERT_TRUE(first.Save());
    EXPECT_FALSE(second.Save()) << "the file it would replace was made after it loaded";
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_THAT(warnings_[0], HasSubstr("another Emberwing"));
    EXPECT_EQ(Prefs(store, Prefs::Access::ReadOnly).GetInt("level"), 2);
    // The file now on disk is the first store's own, so it may go on replacing it.
    first.SetInt("level", 3);
    EXPECT_TRUE(first.Save());
}

TEST_F(PrefsTest, LinksPlantedAtTheStoresOtherNamesAreNeverFollowed) {
    struct Case {
        const char* suffix;
        bool saves;  // false: the game runs read-only, with one warning
    };
    // A link at the temporary or backup name does not stop a save. A link at the lock's name means
    // no lock can be taken, so the store stays readable but does not write.
    const std::vector<Case> cases = {{".tmp", true}, {".bak", true}, {".lock", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        fresh();
        const fs::path victim = dir_ / "victim.txt";
        writeText(victim, "precious");
        writeText(file(), "{\"level\": 4}");
        fs::create_symlink(victim, sibling(c.suffix));

        Prefs prefs(file());
        EXPECT_EQ(prefs.GetInt("level"), 4);
        prefs.SetInt("level", 5);
        EXPECT_EQ(prefs.Save(), c.saves);
        // Saves again because the second save meets the names as the first one left them, and it
        // must not reach the victim either.
        EXPECT_EQ(prefs.Save(), c.saves);
        EXPECT_EQ(readText(victim), "precious");
        // When saving works the file holds 5; in the lock row it still has the seeded 4.
        EXPECT_EQ(Prefs(file(), Prefs::Access::ReadOnly).GetInt("level"), c.saves ? 5 : 4);
        EXPECT_TRUE(errors_.empty()) << errors_[0];
        EXPECT_EQ(warnings_.size(), c.saves ? 0u : 1u);
    }
}

// --- saves that do not finish ------------------------------------------------------------------

TEST_F(PrefsTest, CrashBeforeTheRenameLeavesTheOldFileWhole) {
    // Both points lie before the new file takes the real name, so at either one the old file must
    // still be complete.
    for (const Prefs::SaveStep step :
         {Prefs::SaveStep::AfterTempFile, Prefs::SaveStep::AfterBackup}) {
        SCOPED_TRACE(static_cast<int>(step));
        fresh();
        std::string before;
        {
            // Plays the game that crashes. It is destroyed at the end of the scope, which frees
            // the lock so that the restarted game can write and clean up.
            Prefs prefs(file());
            prefs.SetInt("level", 1);
            ASSERT_TRUE(prefs.Save());
            before = readText(file());

            prefs.SetInt("level", 2);
            // One call affects both saves below: each stops at the step, returns false and leaves
            // its temporary file.
            prefs.interruptSaveForTesting(step);
            EXPECT_FALSE(prefs.Save());
            EXPECT_FALSE(prefs.Save());  // and once more: each save takes a name of its own
            // The crash left its temporary files behind.
            ASSERT_EQ(filesStarting("prefs.json.tmp-").size(), 2u);

            EXPECT_EQ(readText(file()), before);
            const Prefs afterCrash(file(), Prefs::Access::ReadOnly);
            EXPECT_EQ(afterCrash.GetInt("level"), 1);
            EXPECT_TRUE(errors_.empty());
        }  // the game that crashed is gone, and with it its lock

        // The game starts again, clears the leftovers and saves normally.
        Prefs restarted(file());
        // The prefix has no dash, so it covers numbered leftovers and a plain prefs.json.tmp
        // alike. They are already cleared when the store has opened, before any save.
        EXPECT_TRUE(filesStarting("prefs.json.tmp").empty());
        restarted.SetInt("level", 3);
        ASSERT_TRUE(restarted.Save());
        EXPECT_EQ(Prefs(file(), Prefs::Access::ReadOnly).GetInt("level"), 3);
        // The backup holds 1, the last value whose save was completed. The interrupted 2 reached
        // neither the file nor the backup.
        EXPECT_EQ(Prefs(sibling(".bak"), Prefs::Access::ReadOnly).GetInt("level"), 1);
        EXPECT_TRUE(filesStarting("prefs.json.tmp").empty());
    }
}

TEST_F(PrefsTest, HalfWrittenTemporaryFileIsIgnored) {
    writeText(file(), "{\"level\": 4}");
    // Holds a newer level but is cut short. The store takes its value from the real file and does
    // not try to recover this one.
    writeText(sibling(".tmp"), "{\"level\": 5, \"na");
    Prefs prefs(file());
    EXPECT_EQ(prefs.GetInt("level"), 4);
    EXPECT_TRUE(errors_.empty());
    ASSERT_TRUE(prefs.Save());
    // An older build's fixed temporary name is a leftover like any other.
    EXPECT_EQ(entries(),
              (std::vector<std::string>{"prefs.json", "prefs.json.bak", "prefs.json.lock"}));
}

TEST_F(PrefsTest, SaveThatCannotWriteFailsLoudlyAndLeavesNothingBehind) {
    // A regular file where a folder is needed makes the save fail with ENOTDIR, and this works for
    // root too, whom permissions would not stop.
    writeText(dir_ / "blocker", "a regular file");
    Prefs prefs(dir_ / "blocker" / "sub" / "prefs.json");
    prefs.SetInt("level", 1);
    EXPECT_FALSE(prefs.Save());
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_THAT(errors_[0], HasSubstr(prefs.path().string()));
    EXPECT_THAT(errors_[0], HasSubstr(std::strerror(ENOTDIR)));
    EXPECT_EQ(entries(), std::vector<std::string>{"blocker"});
    EXPECT_EQ(readText(dir_ / "blocker"), "a regular file");
    // The change is still unsaved, so the store keeps saying so after the failure.
    EXPECT_TRUE(prefs.dirty());
}

TEST_F(PrefsTest, SaveWhoseRenameFailsRemovesItsTemporaryFile) {
    Prefs prefs(file());
    prefs.SetInt("level", 1);
    // Something else took the file's name: rename cannot replace a folder that has contents.
    fs::create_directories(file());
    writeText(file() / "keep", "x");
    EXPECT_FALSE(prefs.Save());
    // Looks at the last message and does not fix the count, so an earlier error about the same
    // save would be accepted.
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
    // Taken once and used to the end: open() rebinds the same object, so references held elsewhere
    // in a program keep working and see the new file.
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
    // Reads 5 from the file again. The 6 set earlier was in memory only, and rebinding dropped it
    // without saving.
    EXPECT_EQ(prefs.GetInt("level"), 5);
}

// Sets an environment variable for one scope, or removes it when given no value, and puts the
// earlier state back at the end. A variable that was not set before is removed again, not left
// empty. The name is kept as a bare pointer, so it has to outlive the object, as a string literal
// does.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        // Copied into a string at once, because the pointer from getenv may no longer be valid
        // after the variable is changed.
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
    // A copy would restore the variable a second time, possibly after something else had set it.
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
    // SDL's folder has the name twice, one level inside the other, under XDG_DATA_HOME. If that
    // cannot be made, the path falls back to a single level under HOME's .local/share and a
    // warning says so.
    const std::vector<Case> cases = {
        {"SDL's folder", (dir_ / "data").string(), (dir_ / "home").string(),
         dir_ / "data" / "Emberwing" / "Emberwing" / "prefs.json", false},
        {"SDL cannot make its folder", (dir_ / "blocker").string(), (dir_ / "home").string(),
         dir_ / "home" / ".local" / "share" / "Emberwing" / "prefs.json", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        warnings_.clear();
        // Both variables are set inside the loop, so each row starts from the real environment and
        // nothing leaks into later tests.
        const ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome);
        const ScopedEnv home("HOME", c.home);
        const fs::path path = Prefs::defaultPath();
        EXPECT_EQ(path, c.expected);
        EXPECT_EQ(warnings_.size(), c.warns ? 1u : 0u);
    }
    // Asking for the default path has already created SDL's folder, although no store was opened
    // or saved there.
    EXPECT_TRUE(fs::is_directory(dir_ / "data" / "Emberwing" / "Emberwing"));
}

}  // namespace
}  // namespace ew
