// The input script parser (app/Script): any text is either a script or one ScriptError.
#include <algorithm>
#include <cmath>
#include <string>

#include "FuzzTarget.h"
#include "app/Script.h"

namespace ew::fuzz {

int fuzzOne(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = asText(data, size);
    Script script;
    try {
        script = Script::parse(text, "fuzz.script");
    } catch (const ScriptError& e) {
        if (std::string_view(e.what()).rfind("fuzz.script:", 0) != 0)
            finding(std::string("a script error that does not name the file: ") + e.what());
        return 0;
    }
    // What the script player relies on: actions in time order, at finite times from the start,
    // each naming a line of the file.
    double previous = 0;
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    for (const ScriptAction& a : script.actions) {
        if (!std::isfinite(a.at) || a.at < previous) finding("actions out of time order");
        previous = a.at;
        if (a.line < 1 || a.line > lines) finding("an action names line " + std::to_string(a.line));
        if (a.kind == ScriptAction::Kind::Key && a.name.empty()) finding("a key action without a key");
        if (a.kind == ScriptAction::Kind::Touch &&
            (a.finger < 0 || !std::isfinite(a.position.x) || !std::isfinite(a.position.y)))
            finding("a touch at a bad finger or place");
    }
    script.hasScreenshots();
    return 0;
}

}  // namespace ew::fuzz
