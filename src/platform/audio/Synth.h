#pragma once

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/audio/AudioClip.h"

namespace ew {

struct LoadContext;

/// Builds our sounds from a small description instead of recordings: voices
/// (oscillators or noise) with an envelope, optional pitch sweep, vibrato,
/// tremolo and filter, placed in time and optionally played as a sequence of
/// notes; the voices are mixed into one mono 16-bit clip. The same description
/// always gives the same samples. The format is in docs/animation-audio.md:
///
///   {"volume": 0.8, "voices": [
///     {"wave": "square", "frequency": 440, "duration": 0.08, "notes": [0, 4, 7, 12],
///      "envelope": {"attack": 0.005, "release": 0.05}}]}
class Synth {
public:
    /// Synthesizes the described sound under `name`. Bad descriptions throw
    /// ContentError through `ctx`, naming the place in the file.
    static std::shared_ptr<AudioClip> Build(std::string name, const nlohmann::json& description,
                                            LoadContext& ctx);
};

}  // namespace ew
