#pragma once

namespace ew {

/// The size of the game's window in pixels (pointer samples and the UI draw list
/// use the same pixels, origin at the top left). Headless runs without a window
/// keep the size asked for on the command line (1280×720 by default), so the UI
/// lays out the same.
class Screen {
  public:
    static int width();
    static int height();
    /// Set by the window when it opens or is resized (and by tests).
    static void setSize(int width, int height);
};

}  // namespace ew
