#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ew {

class GameObject;
class Transform;
class World;
struct LoadContext;

/// The game's authored data: content/project.json, the templates under
/// content/templates/ and the scenes of the build list. Every loading function
/// throws ContentError (file, place, fault) on bad content and leaves the world
/// as it was, except loadTemplates: the templates made before the fault stay (the
/// game stops at a bad template).
///
/// An object in a scene or template file:
///   {"name": "Wolf", "id": "w1", "tag": "Untagged", "layer": "Enemy", "active": true,
///    "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
///    "components": [{"type": "Spinner", "speed": 90}], "children": [ … ]}
/// or an instance of a template with some values changed:
///   {"template": "Wolf", "name": "Wolf 2", "position": [4, 0, 2]}
/// A scene file is {"objects": [ … ]}; a template file is one object.
class Content {
public:
    /// Objects nest at most this deep (a root and 49 levels of children): the engine
    /// walks hierarchies recursively, and no scene of ours comes near it.
    static constexpr int kMaxObjectDepth = 50;
    /// Lists and objects of any content file nest at most this deep.
    static constexpr std::size_t kMaxJsonDepth = 128;

    explicit Content(std::filesystem::path dir);

    const std::filesystem::path& dir() const { return dir_; }

    /// Read project.json into ProjectSettings::current() and apply the
    /// execution order to the component classes.
    void loadProject();
    /// Make a template of every file under templates/ (named by its object's name).
    /// Templates whose fields name each other in a cycle (a monster whose spawn
    /// region spawns that monster) are an error naming the templates of the cycle.
    void loadTemplates(World& world);
    /// Build every scene of the build list without creating it, and discard it:
    /// finds every content error before play starts.
    void validateScenes(World& world);
    /// Build scene `index` of the build list into the world and create its objects.
    void buildScene(World& world, int index);
    /// Build a scene file (a path of the user's, or relative to the content folder).
    void buildSceneFile(World& world, const std::filesystem::path& file);

    /// Parse one JSON file; a missing or malformed file, a number beyond a double
    /// (1e999) or nesting deeper than kMaxJsonDepth is a ContentError.
    static nlohmann::json readJson(const std::filesystem::path& file, const std::string& shownName);

    /// Build the objects of a parsed scene under `world`; returns the roots (not yet created).
    static std::vector<GameObject*> buildObjects(World& world, const nlohmann::json& scene,
                                                 LoadContext& ctx);

private:
    std::string shown(const std::filesystem::path& file) const;
    void buildInto(World& world, const std::filesystem::path& file, bool create);

    std::filesystem::path dir_;
};

}  // namespace ew
