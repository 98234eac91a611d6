#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

namespace ew {

class World;

/// The player's sound, control and text settings, kept in the preference store as ints:
///
///     key               range    default  meaning
///     musicVolume       0–100    80       % volume of sources on the Music channel
///     sfxVolume         0–100    100      % volume of every other sound (the wind included)
///     invertPitch       0–1      0        1: pushing up dives instead of climbing
///     lookSensitivity   50–200   100      % of the flight turn and pitch input and of the
///                                          orbit camera's drag
///     largeText         0–1      0        1: the play scenes' HUD texts at 1.25×
///     reducedMotion     0–1      0        1: no red flash at the screen's edge and no camera
///                                          kick when the player's character is hit
///
/// A stored value outside its range reads as the nearest bound, with the store's warning. The
/// values in force are a copy taken by `apply`, which the game calls at every scene load and
/// the settings screen after every change, so a frame never reads the store.
class PlayerSettings {
  public:
    struct Setting {
        std::string_view key;
        int def, lo, hi;
    };
    static constexpr Setting kMusicVolume{"musicVolume", 80, 0, 100};
    static constexpr Setting kSfxVolume{"sfxVolume", 100, 0, 100};
    static constexpr Setting kInvertPitch{"invertPitch", 0, 0, 1};
    static constexpr Setting kLookSensitivity{"lookSensitivity", 100, 50, 200};
    static constexpr Setting kLargeText{"largeText", 0, 0, 1};
    static constexpr Setting kReducedMotion{"reducedMotion", 0, 0, 1};
    static constexpr Setting kAll[] = {kMusicVolume, kSfxVolume,  kInvertPitch, kLookSensitivity,
                                       kLargeText,   kReducedMotion};
    /// The size of the HUD's texts with larger text on.
    static constexpr float kLargeTextScale = 1.25f;

    /// The setting stored under `key`, or nullptr.
    static const Setting* find(std::string_view key);
    /// The value of `setting` in the preference store, held to its range.
    static int stored(const Setting& setting);
    /// Store `value` (held to the range), save and apply at once.
    static void set(const Setting& setting, int value);

    /// Read every setting from the store and apply the volumes to the audio channels.
    static void apply();

    /// The value of `setting` in force (as of the last `apply`).
    static int value(const Setting& setting);

    static int musicVolume() { return value(kMusicVolume); }
    static int sfxVolume() { return value(kSfxVolume); }
    static bool invertPitch() { return value(kInvertPitch) != 0; }
    /// The look sensitivity as a factor (1 = 100 %).
    static float lookScale() { return static_cast<float>(value(kLookSensitivity)) / 100.0f; }
    /// The factor on the HUD's font sizes: 1, or kLargeTextScale with larger text on.
    static float textScale() { return value(kLargeText) != 0 ? kLargeTextScale : 1.0f; }
    /// Hits on the player's character neither flash the screen's edge nor kick the camera.
    static bool reducedMotion() { return value(kReducedMotion) != 0; }
    /// The flight's pitch input as the player wants it: inverted if asked, times the sensitivity.
    static float pitchInput(float raw) { return (invertPitch() ? -raw : raw) * lookScale(); }

  private:
    static constexpr std::size_t kCount = std::size(kAll);
    static std::array<int, kCount>& current();
};

}  // namespace ew
