/*
 * Holds the one settings object of the process and answers lookups in it: scene and layer numbers
 * by name, layer names by number, and masks built from names. Searches run from the front, so the
 * first of two equal names wins.
 */
#include "platform/core/ProjectSettings.h"

namespace ew {

ProjectSettings& ProjectSettings::current() {
    static ProjectSettings settings;
    return settings;
}

int ProjectSettings::sceneIndex(std::string_view name) const {
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        if (scenes[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed layers are stored as empty strings, so an empty name would otherwise match the first
    // of them, layer 3 by default.
    if (name.empty()) return -1;
    const auto& layers = ProjectSettings::current().layers;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (layers[i] == name) return static_cast<int>(i);
    }
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer > 31) return "";
    return ProjectSettings::current().layers[static_cast<std::size_t>(layer)];
}

std::uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    std::uint32_t mask = 0;
    for (std::string_view n : names) {
        int l = NameToLayer(n);
        if (l >= 0) mask |= 1u << l;
    }
    return mask;
}

std::uint32_t LayerMask::GetMask(const std::vector<std::string>& names) {
    std::uint32_t mask = 0;
    for (const std::string& n : names) {
        int l = NameToLayer(n);
        if (l >= 0) mask |= 1u << l;
    }
    return mask;
}

}  // namespace ew
