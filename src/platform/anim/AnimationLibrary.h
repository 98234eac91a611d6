#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimatorController.h"

namespace ew {

/// The clips and animator controllers of the game, by name, for the whole run.
/// Scenes and templates name controllers in their animators, so the library is
/// loaded before them (at start, from the content folder). Main thread only.
class AnimationLibrary {
public:
    /// Reads every `clips/*.json` and then every `animators/*.json` under
    /// `contentDir` (missing folders are fine). A clip or controller is named
    /// after its file ("clips/walk.json" is "walk"); loading a name again
    /// replaces it (animators already playing keep what they have). Bad content
    /// throws ContentError naming the file and the place in it; whatever was
    /// read before the faulty file stays loaded.
    static void loadContent(const std::filesystem::path& contentDir);

    /// The clip or controller with this name, or none.
    static AnimationClipPtr findClip(std::string_view name);
    static AnimatorControllerPtr findController(std::string_view name);

    /// Registers one made by code (tests, tools); replaces one of the same name.
    static void addClip(AnimationClipPtr clip);
    static void addController(AnimatorControllerPtr controller);

    /// Every loaded name, sorted (for hints in messages).
    static std::vector<std::string> clipNames();
    static std::vector<std::string> controllerNames();
    /// Forget everything (tests).
    static void clear();
};

}  // namespace ew
