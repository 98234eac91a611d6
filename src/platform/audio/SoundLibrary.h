#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace ew {

/// The game's sounds by name, for the whole run. Our sounds are synthesized:
/// every `sounds/NAME.json` of the content folder describes one (see Synth),
/// and is built at start, before scenes are read (their audio clip fields name
/// sounds). Main thread only.
class SoundLibrary {
public:
    /// Synthesizes every `sounds/*.json` under `contentDir` (a missing folder is
    /// fine); each sound is named after its file. Loading a name again replaces
    /// it. Bad content throws ContentError naming the file and the place in it.
    static void loadContent(const std::filesystem::path& contentDir);

    /// The sound with this name, or none.
    static AudioClipPtr find(std::string_view name);
    /// Registers a clip made by code under its own name (replacing one of that name).
    static void add(AudioClipPtr clip);
    static std::vector<std::string> names();
    /// Forget every sound (tests).
    static void clear();
};

}  // namespace ew
