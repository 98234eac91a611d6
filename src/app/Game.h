#pragma once

#include "app/Options.h"

namespace ew {

/// Runs the game as the options say; returns the process exit status
/// (0 normal, 2 bad content, 1 internal error).
int runGame(const Options& options);

}  // namespace ew
