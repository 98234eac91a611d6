#pragma once

#include "app/Options.h"
#include "platform/audio/AudioSystem.h"

namespace ew {

/// Where the game's sound goes: a sound card only for a window with sound; headless
/// and muted runs mix into memory and open no device.
AudioOutput soundOutput(const Options& options);

/// Runs the game as the options say; returns the process exit status: 0 normal;
/// 2 bad options or content, found before the first frame (the files the options
/// name, the scene, the script and its screenshot paths), with one message on
/// stderr; 1 internal error.
int runGame(const Options& options);

}  // namespace ew
