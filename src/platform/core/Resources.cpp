/*
 * Finds templates through the current world and reads text files below the content folder that
 * setRoot stores.
 */
#include "platform/core/Resources.h"

#include <fstream>
#include <sstream>

#include "platform/core/World.h"

namespace ew {
namespace {
// A local static is created on first use, so it is ready even for calls made during static
// initialisation.
std::filesystem::path& rootPath() {
    static std::filesystem::path p;
    return p;
}
}  // namespace

GameObject* Resources::LoadTemplate(std::string_view name) {
    World* w = World::currentOrNull();
    return w ? w->findTemplate(name) : nullptr;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    std::filesystem::path rel{std::string(path) + ".txt"};
    if (rel.is_absolute()) return std::nullopt;
    for (const auto& part : rel) {
        // Refuses any ".." part, even in "a/../b", which would stay inside the folder.
        if (part == "..") return std::nullopt;
    }
    // Binary mode keeps line endings as they are in the file.
    std::ifstream in(rootPath() / "resources" / rel, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Resources::setRoot(std::filesystem::path contentDir) { rootPath() = std::move(contentDir); }

const std::filesystem::path& Resources::root() { return rootPath(); }

}  // namespace ew
