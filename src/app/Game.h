#pragma once

#include "app/Options.h"

namespace ew {

/// Runs the game as the options say; returns the process exit status: 0 normal;
/// 2 bad options or content, found before the first frame (the files the options
/// name, the scene, the script and its screenshot paths), with one message on
/// stderr; 1 internal error.
int runGame(const Options& options);

}  // namespace ew
