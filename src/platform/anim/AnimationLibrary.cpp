/*
 * Loads the game's clips and animator controllers from JSON files and keeps them in two maps by
 * name. loadContent reads all clips first, because each controller is given findClip to look up
 * the clips it names. Lookups hand out shared pointers, so a clip or controller in use outlives
 * its replacement or clear().
 */
#include "platform/anim/AnimationLibrary.h"

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/core/Content.h"
#include "platform/core/LoadContext.h"

namespace ew {

namespace fs = std::filesystem;

namespace {

// std::less<> lets find take a string_view without building a std::string. The maps' order is also
// what makes the name lists come out sorted.
struct Tables {
    std::map<std::string, AnimationClipPtr, std::less<>> clips;
    std::map<std::string, AnimatorControllerPtr, std::less<>> controllers;
};

// The static is built on the first call, so the tables exist whenever something first asks for
// them.
Tables& tables() {
    static Tables t;
    return t;
}

// Files in name order, so loading (and the first error met) is the same on every machine.
std::vector<fs::path> jsonFiles(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    // With an error code a missing folder gives an empty list instead of an exception.
    if (!fs::is_directory(dir, ec)) return out;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") out.push_back(entry.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// For a content folder /game/content this gives "content/clips/walk.json"; if no relative path can
// be made, the full path is shown.
std::string shownName(const fs::path& file, const fs::path& contentDir) {
    std::error_code ec;
    auto rel = fs::relative(file, contentDir.parent_path(), ec);
    return ec || rel.empty() ? file.string() : rel.string();
}

}  // namespace

void AnimationLibrary::loadContent(const fs::path& contentDir) {
    for (const fs::path& file : jsonFiles(contentDir / "clips")) {
        LoadContext ctx;
        ctx.file = shownName(file, contentDir);
        nlohmann::json j = Content::readJson(file, ctx.file);
        addClip(AnimationClip::FromJson(file.stem().string(), j, ctx));
    }
    for (const fs::path& file : jsonFiles(contentDir / "animators")) {
        LoadContext ctx;
        ctx.file = shownName(file, contentDir);
        nlohmann::json j = Content::readJson(file, ctx.file);
        addController(AnimatorController::FromJson(file.stem().string(), j, ctx, findClip));
    }
}

AnimationClipPtr AnimationLibrary::findClip(std::string_view name) {
    auto& t = tables().clips;
    auto it = t.find(name);
    return it == t.end() ? nullptr : it->second;
}

AnimatorControllerPtr AnimationLibrary::findController(std::string_view name) {
    auto& t = tables().controllers;
    auto it = t.find(name);
    return it == t.end() ? nullptr : it->second;
}

void AnimationLibrary::addClip(AnimationClipPtr clip) {
    // std::move is only a cast here, so the name is still read from the clip before the assignment
    // takes the pointer over. A null clip is ignored.
    if (clip) tables().clips[clip->name] = std::move(clip);
}

void AnimationLibrary::addController(AnimatorControllerPtr controller) {
    if (controller) tables().controllers[controller->name] = std::move(controller);
}

std::vector<std::string> AnimationLibrary::clipNames() {
    std::vector<std::string> out;
    for (const auto& [name, clip] : tables().clips) out.push_back(name);
    return out;
}

std::vector<std::string> AnimationLibrary::controllerNames() {
    std::vector<std::string> out;
    for (const auto& [name, c] : tables().controllers) out.push_back(name);
    return out;
}

void AnimationLibrary::clear() {
    tables().clips.clear();
    tables().controllers.clear();
}

}  // namespace ew
