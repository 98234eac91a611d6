/*
 * Checks how language files are parsed, looked up and shown, by writing small files into a
 * temporary content folder and reading back texts, sprite paths and warnings. XLocalization keeps
 * its table and language in static state, so the fixture resets it before and after each test. A
 * lookup, an activated text or a language change then brings in a file from the Lang folder, while
 * the two parser tests hand their text straight to XLocalizationFile::Parse. The collected
 * warnings are part of the result: many tests compare the whole list, so one warning too many
 * fails them as well.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "../platform/ui/UiFixture.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/services/SystemLanguage.h"
#include "platform/ui/Image.h"
#include "platform/ui/SpriteArt.h"
#include "platform/ui/SpriteRegistry.h"
#include "platform/ui/Text.h"
#include "ui/XLocalization.h"
#include "ui/XLocalizationFile.h"
#include "ui/XLocalize.h"

namespace ew::test {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

/// A content folder of its own holding the language files a test writes, with the
/// device's language set; warnings are collected.
class Localization : public ::testing::Test {
  protected:
    // The process id in the folder name keeps test programs that run at the same time apart. Tests
    // within one process share the name, so anything left from an earlier run is removed first.
    // The old root has to be read before setRoot replaces it, because TearDown puts it back.
    void SetUp() override {
        previousRoot = Resources::root();
        root = fs::temp_directory_path() / ("ew-lang-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "resources" / "Lang");
        Resources::setRoot(root);
        XLocalization::Reset();
        device("English");
        // The sink captures this, so it must not outlive the fixture; TearDown removes it. Other
        // log levels are dropped and never count in the warning lists.
        log::setSink([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Warning) warnings.emplace_back(text);
        });
    }
    // Undoes the global changes of SetUp so that the next test starts clean. The folder is deleted
    // last, when the content root no longer points at it.
    void TearDown() override {
        log::setSink({});
        XLocalization::Reset();
        Device::setLanguageOverride(std::nullopt);
        Resources::setRoot(previousRoot);
        fs::remove_all(root);
    }

    void device(const std::string& language) { Device::setLanguageOverride(languageFromName(language)); }
    // Binary mode keeps the bytes as given, so line endings are not translated on any platform.
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // when write returns. Writing the same language again replaces the file.
    void write(const std::string& language, std::string_view text) {
        std::ofstream(root / "resources" / "Lang" / (language + ".txt"), std::ios::binary) << text;
    }
    std::string fileOf(const std::string& language) const {
        return (root / "resources" / "Lang" / (language + ".txt")).string();
    }
    /// A text widget showing `text`, localized when it first becomes active.
    XLocalize* text(const std::string& name, const std::string& shown, const std::string& key = "",
                    const std::string& ek = "") {
        GameObject* o = ui.world.CreateGameObject(name);
        // The object stays inactive while it is put together, so that the text, Key and Ek are all
        // set before activation localizes it.
        o->SetActive(false);
        o->AddComponent<ui::Text>()->text = shown;
        auto* x = o->AddComponent<XLocalize>();
        // With an empty Key the shown text itself serves as the key: a widget showing "title" is
        // looked up under "title".
        x->Key = key;
        x->Ek = ek;
        o->SetActive(true);
        return x;
    }
    static std::string shown(const XLocalize* x) { return x->GetComponent<ui::Text>()->text; }

    UiFixture ui;
    fs::path root, previousRoot;
    std::vector<std::string> warnings;
};

// One language file given as a string, the key to look for and the value the parser should report
// for it.
struct FormatCase {
    const char* what;
    std::string file;
    std::string key;
    std::optional<std::string> value;  // nullopt: no such entry
};

TEST_F(Localization, TheFileFormatReadsEntriesExactlyAsWritten) {
    // An entry splits at its first space, equals sign, space. "title = Dragon = Fire" therefore
    // gives the key "title" and the value "Dragon = Fire", and "Requires Level  = Stufe " leaves
    // one of its two spaces on the key. Nothing else is trimmed, which is why a carriage return or
    // leading spaces survive.
    const FormatCase cases[] = {
        {"a second separator is part of the value", "title = Dragon = Fire\n", "title", "Dragon = Fire"},
        {"backslash n is a line break", "line = Hello\\nWorld\n", "line", "Hello\nWorld"},
        {"a lone backslash stays", "path = a\\b\\\n", "path", "a\\b\\"},
        {"no spaces around the sign: ignored", "title=Dragon\n", "title", std::nullopt},
        {"a space on one side only: ignored", "title =Dragon\ntitle= Dragon\n", "title", std::nullopt},
        {"a carriage return stays in the value", "title = Dragon\r\n", "title", "Dragon\r"},
        {"keys are not trimmed", "  title = Dragon\n", "  title", "Dragon"},
        {"the key before the first separator keeps its trailing space", "Requires Level  = Stufe \n",
         "Requires Level ", "Stufe "},
        {"keys are case-sensitive", "Title = Big\ntitle = small\n", "title", "small"},
        {"comments and blank lines are ignored", "# notes\n\n   \ntitle = Dragon\n", "title", "Dragon"},
        {"an empty value", "title = \n", "title", ""},
        {"an empty key", " = nameless\n", "", "nameless"},
        {"the last line needs no line feed", "a = 1\ntitle = Dragon", "title", "Dragon"},
        {"a byte order mark is not part of the first key", "\xEF\xBB\xBFtitle = Dragon\n", "title", "Dragon"},
        {"accents and Cyrillic as they are", "title = Дракон Größe\n", "title", "Дракон Größe"},
        {"the first of two keys wins", "title = First\ntitle = Second\n", "title", "First"},
    };
    for (const FormatCase& c : cases) {
        const auto parsed = XLocalizationFile::Parse(c.file, "Lang/Test.txt");
        // Stops the test here, since the loop below dereferences parsed.
        ASSERT_TRUE(parsed) << c.what;
        std::optional<std::string> found;
        // The loop runs on after a match, so the last matching entry would win. "First" can only
        // come out of the duplicate case if the parser kept a single entry for the key.
        for (const LanguageEntry& e : parsed->entries())
            if (e.key == c.key) found = e.value;
        EXPECT_EQ(found, c.value) << c.what;
    }
}

TEST_F(Localization, DuplicateKeysAndBadEncodingsWarnNamingTheFileAndLine) {
    const auto parsed = XLocalizationFile::Parse(
        "title = Dragon\nbad = \xC3\x28\nover = \xC0\xAF\ntitle = Again\nok = fine\n", "Lang/Test.txt");
    ASSERT_TRUE(parsed);
    std::vector<std::string> keys;
    for (const LanguageEntry& e : parsed->entries()) keys.push_back(e.key + "@" + std::to_string(e.line));
    EXPECT_THAT(keys, ElementsAre("title@1", "ok@5"));
    EXPECT_THAT(warnings, ElementsAre(HasSubstr("Lang/Test.txt, line 2: the line is not valid UTF-8"),
                                      HasSubstr("Lang/Test.txt, line 3: the line is not valid UTF-8"),
                                      AllOf(HasSubstr("[Localization] Identical keys (title) found while "
                                                      "loading localization"),
                                            HasSubstr("Lang/Test.txt, line 4"))));

    warnings.clear();
    // The explicit length of 6 is needed because the text contains zero bytes; without it the
    // string would end at the first one. Here the whole file is refused, whereas a bad UTF-8 line
    // costs only that line.
    EXPECT_FALSE(XLocalizationFile::Parse(std::string("\xFF\xFEt\0i\0", 6), "Lang/Wide.txt"));
    EXPECT_THAT(warnings, ElementsAre(HasSubstr("Lang/Wide.txt is UTF-16 text")));
}

TEST_F(Localization, LookupsWarnAsTheyShouldAndFallBackToTheKey) {
    write("English", "title = Dragon\n");
    // The overload without an object does not load anything: the file is already on disk, yet the
    // key comes back together with a warning.
    EXPECT_EQ(XLocalization::Get("title"), "title");
    EXPECT_THAT(warnings, ElementsAre("[Localization] Localization hasn't been loaded yet."));
    warnings.clear();

    GameObject* o = ui.world.CreateGameObject("label");
    EXPECT_EQ(XLocalization::Get(*o, "title"), "Dragon") << "the object-taking Get loads the table";
    EXPECT_EQ(XLocalization::Get("title"), "Dragon");
    EXPECT_EQ(XLocalization::Get("nope"), "nope");
    // For an unknown key the object overload returns nullopt where the plain one returns the key
    // itself. Both write the same warning, hence the two equal lines below.
    EXPECT_EQ(XLocalization::Get(*o, "nope"), std::nullopt);
    EXPECT_THAT(warnings, ElementsAre("[Localization] Could not find the key nope",
                                      "[Localization] Could not find the key nope"));
}

TEST_F(Localization, LabelsForBuiltTextsLoadOnceAndWarnOncePerMissingKey) {
    write("English", "Level = Level\n");
    write("German", "Level = Stufe\n");
    device("German");
    // Label is called again for each frame drawn, so the loop stands for three frames. The missing
    // key must warn in the first of them only, and the table loads without any earlier request.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(XLocalization::Label("Level"), "Stufe");
        EXPECT_EQ(XLocalization::Label("Mana"), "Mana");
    }
    EXPECT_THAT(warnings, ElementsAre("[Localization] Could not find the key Mana"));
    XLocalization::setLanguage("English");
    EXPECT_EQ(XLocalization::Label("Level"), "Level");

    // Without any file: one try, one warning, not a file read per frame.
    XLocalization::Reset();
    // After Reset the device's German counts again, not the English chosen above. With the folder
    // gone, German is tried first and English second, and the later frames add no further
    // warnings.
    fs::remove_all(root / "resources" / "Lang");
    warnings.clear();
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(XLocalization::Label("Level"), "Level");
    EXPECT_THAT(warnings, ElementsAre("[Localization] Localization not found: Lang/German",
                                      "[Localization] Localization not found: Lang/English",
                                      "[Localization] Localization hasn't been loaded yet."));
}

TEST_F(Localization, SetReplacesAValueWhereItStandsAndAppendsANewKey) {
    write("English", "a = 1\nb = 2\nc = 3\n");
    // No lookup comes before this call, yet the file's own entries are expected in the list. "b"
    // keeps its second place with the new value, while "d" is unknown and goes to the end.
    XLocalization::Set("b", "two");
    XLocalization::Set("d", "4");
    std::vector<std::string> order;
    for (const LanguageEntry& e : XLocalization::entries()) order.push_back(e.key + "=" + e.value);
    EXPECT_THAT(order, ElementsAre("a=1", "b=two", "c=3", "d=4"));
    EXPECT_TRUE(XLocalization::localizationLoaded);
}

TEST_F(Localization, ALanguageWithoutAFileFallsBackToEnglish) {
    write("English", "title = Dragon\n");
    device("Japanese");
    XLocalize* x = text("label", "title");
    EXPECT_EQ(shown(x), "Dragon");
    // The reported language is the one whose file was really loaded, not the one the device asked
    // for.
    EXPECT_EQ(XLocalization::language(), "English");
    EXPECT_THAT(warnings, ElementsAre("[Localization] Localization not found: Lang/Japanese"));
}

TEST_F(Localization, WithNoFileAtAllTextsKeepTheirContentAndEveryRequestTriesAgain) {
    device("German");
    XLocalize* a = text("a", "title");
    XLocalize* b = text("b", "Play", "play");
    EXPECT_EQ(shown(a), "title");
    EXPECT_EQ(shown(b), "Play");
    EXPECT_FALSE(XLocalization::localizationLoaded);
    // Two texts were activated, so the German file was tried twice. That differs from Label, which
    // tries once and then stays quiet. The count picks out one message because other warnings may
    // be in the list too.
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "[Localization] Localization not found: Lang/German"), 2);

    write("German", "title = Drache\n");  // the file turns up: the next request reads it
    a->LoadKey();
    EXPECT_EQ(shown(a), "Drache");
}

TEST_F(Localization, TheExtraTextGoesAfterTheTextAndBeforeItInArabic) {
    write("English", "title = Dragon\n");
    write("Arabic", "title = تنين\n");
    EXPECT_EQ(shown(text("en", "title", "", "!")), "Dragon!");
    // The English table is loaded by now; the reset makes the next text start from the device
    // language again.
    XLocalization::Reset();
    device("Arabic");
    EXPECT_EQ(shown(text("ar", "title", "", "!")), "!تنين");
}

TEST_F(Localization, ChangingTheLanguageLocalizesEveryRememberedTextAgain) {
    write("English", "Play = Play\nQuit = Quit\n");
    write("German", "Play = Spielen\nQuit = Beenden\n");
    write("French", "Play = Jouer\n");
    XLocalize* play = text("play", "Play");
    XLocalize* quit = text("quit", "Quit", "", " >");
    // The language changes below go over the remembered texts and must cope with one whose object
    // has been destroyed. The frame that follows lets the world run once in between.
    ui.world.Destroy(&text("gone", "Play")->gameObject());  // remembered, then destroyed
    ui.frame();

    XLocalization::setLanguage("German");
    EXPECT_EQ(shown(play), "Spielen");
    EXPECT_EQ(shown(quit), "Beenden >");
    // The text now shows a translation; the key is still the authored text.
    XLocalization::setLanguage("French");
    EXPECT_EQ(shown(play), "Jouer");
    // The extra text is left out as well when there is no entry: the widget shows "Quit", not
    // "Quit >".
    EXPECT_EQ(shown(quit), "Quit") << "no French entry: the authored text, not the German one";
    EXPECT_EQ(XLocalization::language(), "French");

    warnings.clear();
    // An unknown name is refused without touching the current language, and the warning lists the
    // names that are accepted.
    XLocalization::setLanguage("Klingon");
    EXPECT_EQ(XLocalization::language(), "French");
    EXPECT_THAT(warnings, ElementsAre(AllOf(HasSubstr("unknown language \"Klingon\""), HasSubstr("English, Estonian"))));
}

// A language file with a "flag" entry and the sprite path it should lead to.
struct PathCase {
    const char* what;
    std::string file;
    std::optional<std::string> path;  // nullopt: refused
    std::string warning;              // part of the warning when refused
};

TEST_F(Localization, PicturePathsFromALanguageFileStayInsideTheContentFolder) {
    // The path is FilePath followed directly by the entry, with no slash put in between: "Flags/"
    // and "de" give "Flags/de", while "." and "./x" give "../x". In that last case neither line
    // goes up alone, so the warning names both. A ".." segment is refused even where the path
    // would end up inside, as in "Flags\..\x", but dots within a longer name pass.
    const PathCase cases[] = {
        {"folder and name", "FilePath = Flags/\nflag = de\n", "Flags/de", ""},
        {"no folder entry: the name alone", "flag = Flags/de\n", "Flags/de", ""},
        {"an absolute folder", "FilePath = /etc/\nflag = passwd\n", std::nullopt, "line 1: the resource path \"/etc/passwd\" is absolute"},
        {"a folder going up", "FilePath = Flags/../../\nflag = x\n", std::nullopt, "line 1: the resource path \"Flags/../../x\" goes up"},
        {"a name going up", "FilePath = Flags/\n\nflag = ../../secret\n", std::nullopt, "line 3: the resource path \"Flags/../../secret\" goes up"},
        {"a backslash path going up", "FilePath = Flags\\\nflag = ..\\x\n", std::nullopt, "line 2"},
        {"a drive letter", "FilePath = \nflag = C:\\x\n", std::nullopt, "line 2: the resource path \"C:\\x\" names a drive"},
        {"only the two together go up", "FilePath = .\nflag = ./x\n", std::nullopt, "lines 1 and 2"},
        {"dots inside a name are fine", "FilePath = Flags/\nflag = ..de..\n", "Flags/..de..", ""},
    };
    for (const PathCase& c : cases) {
        // Without the reset the table of the previous case would still answer, since all cases
        // write the same English file.
        XLocalization::Reset();
        write("English", c.file);
        warnings.clear();
        GameObject* o = ui.world.CreateGameObject("flag");
        EXPECT_EQ(XLocalization::ResourcePath(*o, "flag"), c.path) << c.what;
        if (c.path) {
            // A file without FilePath still gives a usable path, but the lookup of that key warns
            // like any other.
            if (c.file.find("FilePath") == std::string::npos)
                EXPECT_THAT(warnings, ElementsAre("[Localization] Could not find the key FilePath")) << c.what;
            else
                EXPECT_THAT(warnings, IsEmpty()) << c.what;
        } else {
            // A refusal must name the file on disk, the line or lines to blame and the key that
            // was asked for.
            EXPECT_THAT(warnings, ElementsAre(AllOf(HasSubstr(fileOf("English")), HasSubstr(c.warning),
                                                    HasSubstr("\"flag\""))))
                << c.what;
        }
    }
}

TEST_F(Localization, AnImageShowsTheSpriteItsEntryNamesAndKeepsItsPictureOtherwise) {
    ui::SpriteRegistry::add("LangTest/de", ui::SpriteArt::circle(8));
    write("English", "FilePath = LangTest/\nflag = de\nbad = ../de\nnone = missing\n");
    // Builds an image that already shows "panel", localizes it by activating it and returns the
    // name of the sprite it ends up with.
    auto image = [&](const std::string& key) {
        GameObject* o = ui.world.CreateGameObject("img-" + key);
        o->SetActive(false);
        auto* im = o->AddComponent<ui::Image>();
        im->setSprite("panel");
        o->AddComponent<XLocalize>()->Key = key;
        o->SetActive(true);
        return im->sprite ? im->sprite->name : std::string("none");
    };
    EXPECT_EQ(image("flag"), "LangTest/de");
    // "../de" joined to the folder is "LangTest/../de", which is refused although LangTest/de is
    // registered. The next two fail later: "missing" has an entry but no sprite, "absent" has no
    // entry. The warnings below follow this order, and the successful "flag" adds none.
    EXPECT_EQ(image("bad"), "panel");
    EXPECT_EQ(image("none"), "panel");
    EXPECT_EQ(image("absent"), "panel");
    EXPECT_THAT(warnings, ElementsAre(HasSubstr("goes up"), HasSubstr("no sprite \"LangTest/missing\""),
                                      "[Localization] Could not find the key absent"));
}

}  // namespace
}  // namespace ew::test
