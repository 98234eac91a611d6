#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace ew {

/// What one graphics quality level means to the renderer.
struct QualityLevel {
    std::string name;
    /// The 3D scene is drawn at this fraction of the window's pixels (the UI always at full size).
    float resolutionScale = 1;
    /// A shadow map for the directional light.
    bool shadows = false;
    int shadowMapSize = 1024;
    /// Taps of the shadow filter: 4 for soft edges, 1 for a single filtered tap (harder edges,
    /// about a quarter of the sampling work).
    int shadowTaps = 4;
    /// Whether the ground casts into the shadow map (hills shading the slopes behind them);
    /// without, only what stands on it does, and the map is mostly empty and cheap to draw.
    bool terrainShadows = true;
    /// Shadows are cast within this distance of the camera.
    float shadowDistance = 120;
    /// Nothing farther than this from the camera is drawn; the fog closes in before it.
    float drawDistance = 1000;
    /// Fraction of a terrain's foliage that is drawn (trees always are).
    float foliageDensity = 1;
};

/// The quality levels of content/project.json ("quality": a list of levels, 0 the
/// fastest) and the level in force, which can be changed at any time; the renderer
/// applies it from the next frame. Without a "quality" section six built-in
/// levels are used.
class QualitySettings {
  public:
    /// Read the project's "quality" section (an empty list or null keeps the
    /// built-in levels). Throws ContentError naming project.json and the entry.
    static void load(const nlohmann::json& section);
    /// Back to the built-in levels and level 2.
    static void reset();

    static int levelCount();
    static const QualityLevel& level(int index);
    static std::vector<std::string> names();

    /// The level in force.
    static int GetQualityLevel();
    /// Levels outside 0..levelCount()-1 are clamped with a warning.
    static void SetQualityLevel(int index);
    static const QualityLevel& current() { return level(GetQualityLevel()); }
};

}  // namespace ew
