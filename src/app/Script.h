#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/PointerInput.h"
#include "platform/math/Vec2.h"

namespace ew {

/// A line of a script that cannot be read: "FILE:LINE: what is wrong".
class ScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// One timed action of an input script.
struct ScriptAction {
    enum class Kind { Key, Click, Touch, Screenshot, Quit };
    double at = 0;  // seconds of unscaled time since start
    Kind kind = Kind::Quit;
    std::string name;   // key name (SDL spelling), object name or screenshot path
    bool down = false;  // key
    int finger = 0;     // touch
    PointerSample::Kind phase = PointerSample::Kind::Down;
    Vec2 position;  // touch, window pixels from the top left
    int line = 0;
};

/// An input script: lines `at T ACTION` (format in docs/script.md), sorted by time
/// (actions at the same time keep their order in the file).
struct Script {
    std::string file;
    std::vector<ScriptAction> actions;

    /// Read a script's text; `file` names it in messages. Throws ScriptError.
    static Script parse(std::string_view text, const std::string& file);
    /// Read a script file. Throws ScriptError (also when the file cannot be read).
    static Script load(const std::filesystem::path& path);

    bool hasScreenshots() const;
};

}  // namespace ew
