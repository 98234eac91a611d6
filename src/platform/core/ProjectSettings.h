#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace ew {

/// One entry of the scene build list.
struct SceneEntry {
    std::string name;
    std::string file;  // relative to the content folder
};

/// The project's settings, read from content/project.json at start.
struct ProjectSettings {
    std::array<std::string, 32> layers{"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
    std::vector<std::string> tags{"Untagged", "Player", "MainCamera"};
    std::vector<SceneEntry> scenes;
    std::map<std::string, int, std::less<>> executionOrder;
    float fixedTimestep = 0.02f;
    /// Sections owned by other subsystems (collision matrix, quality levels,
    /// input axes, platform services); each reads and checks its own.
    nlohmann::json physics = nlohmann::json::object();
    nlohmann::json quality = nlohmann::json::array();
    nlohmann::json input = nlohmann::json::object();
    nlohmann::json services = nlohmann::json::object();

    /// The settings in force.
    static ProjectSettings& current();

    /// Build index of the scene with this name, or -1.
    int sceneIndex(std::string_view name) const;
};

/// Layers by name and masks from names.
struct LayerMask {
    /// The layer with this name, or -1.
    static int NameToLayer(std::string_view name);
    /// The name of layer 0..31 ("" if unnamed or out of range).
    static std::string LayerToName(int layer);
    /// A mask with the bit of each named layer; unknown names add nothing.
    static std::uint32_t GetMask(std::initializer_list<std::string_view> names);
    static std::uint32_t GetMask(const std::vector<std::string>& names);
};

}  // namespace ew
