#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ew {

class GameObject;

/// Resources loaded by path at run time, from the content folder:
/// templates by name (content/templates/, loaded at start) and text files
/// under content/resources/ ("Lang/English" reads content/resources/Lang/English.txt).
class Resources {
public:
    /// The template named `name` in the current world, or nullptr.
    static GameObject* LoadTemplate(std::string_view name);
    /// The text of resource `path` (".txt" added), or nothing if there is none.
    /// Paths that leave the resources folder ("..", absolute) find nothing.
    static std::optional<std::string> LoadText(std::string_view path);
    /// The content folder (set when the project is loaded).
    static void setRoot(std::filesystem::path contentDir);
    static const std::filesystem::path& root();
};

}  // namespace ew
