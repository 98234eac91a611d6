/*
 * Checks that text is found by a path without its extension and only below the resources folder,
 * and that templates are found by name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/core/Resources.h"
#include "platform/core/World.h"

namespace ew {
namespace {

TEST(Resources, TextByPathInsideTheResourcesFolderOnly) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's folders.
    fs::path dir = fs::temp_directory_path() / ("ew-res-" + std::to_string(::getpid()));
    fs::create_directories(dir / "content/resources/Lang");
    std::ofstream(dir / "content/resources/Lang/English.txt") << "title = Dragon\n";
    std::ofstream(dir / "content/secret.txt") << "no";
    // The root is shared by the whole process, so it is put back at the end for later tests.
    fs::path saved = Resources::root();
    Resources::setRoot(dir / "content");

    EXPECT_EQ(Resources::LoadText("Lang/English"), "title = Dragon\n");
    EXPECT_EQ(Resources::LoadText("Lang/German"), std::nullopt);
    // The file does exist one level up, so an empty result here comes from the path being refused,
    // not from a missing file.
    EXPECT_EQ(Resources::LoadText("../secret"), std::nullopt);
    EXPECT_EQ(Resources::LoadText((dir / "content/secret").string()), std::nullopt);

    Resources::setRoot(saved);
    fs::remove_all(dir);
}

TEST(Resources, TemplatesByName) {
    World world;
    GameObject* t = world.CreateTemplate("HitText");
    EXPECT_EQ(Resources::LoadTemplate("HitText"), t);
    EXPECT_EQ(Resources::LoadTemplate("levelup"), nullptr);
}

}  // namespace
}  // namespace ew
