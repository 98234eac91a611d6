/*
 * Reads a script of timed input into a list of actions ordered by time. load fetches the file's
 * text and hands it to parse, which takes each line on its own: cut the comment, split into words,
 * check the form "at T ACTION", then fill one ScriptAction according to the action word. The first
 * fault throws a ScriptError that starts with file and line number, so a script is accepted whole
 * or not at all.
 */
#include "app/Script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/render/Window.h"

namespace ew {
namespace {

// Splits at any whitespace, including the carriage return of Windows line ends, so such files
// parse too. No word is ever empty; a blank line gives an empty list.
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Besides trailing text, this refuses "nan", which matters for times: it would pass the test for
// being below 0 and leave the final sort without a valid order.
bool toDouble(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// A fraction such as "1.5" is refused, because reading stops at the point before the end of the
// text.
bool toInt(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Far outside any window (they are at most 8192 pixels wide), and well within a float.
constexpr double kMaxPixel = 1000000;

}  // namespace

Script Script::parse(std::string_view text, const std::string& file) {
    Script script;
    script.file = file;
    int lineNo = 0;
    // pos moves past each newline, so a last line without one is still read and a final newline
    // adds no extra line. Empty text gives a script without actions.
    for (std::size_t pos = 0; pos < text.size();) {
        ++lineNo;
        const std::size_t nl = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        // The cut comes before quotes are looked at, so a # starts a comment even inside a quoted
        // name. The line number has already been counted, so comment lines do not shift later
        // messages.
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        const std::vector<std::string> w = words(line);
        // Never returns: the code after each call relies on the throw, for example when it indexes
        // words whose presence was just checked.
        auto fail = [&](const std::string& what) -> void {
            throw ScriptError(file + ":" + std::to_string(lineNo) + ": " + what);
        };
        if (w.empty()) continue;
        ScriptAction a;
        a.line = lineNo;
        if (w[0] != "at") fail("expected \"at T ACTION\", got \"" + w[0] + "\"");
        if (w.size() < 2 || !toDouble(w[1], a.at)) fail("expected a time in seconds after \"at\"");
        if (a.at < 0) fail("the time " + w[1] + " is before the start");
        if (w.size() < 3)
            fail("expected an action after the time (key, click, touch, screenshot, quit)");
        const std::string& action = w[2];
        // The count includes "at" and the time: "at 1 key W down" has 5 words. Calling this first
        // is what makes the later indexes into w valid.
        auto expectWords = [&](std::size_t n, const char* usage) {
            if (w.size() != n) fail(std::string("expected \"") + usage + "\"");
        };
        if (action == "key") {
            expectWords(5, "key NAME down|up");
            a.kind = ScriptAction::Kind::Key;
            // An empty result marks an unknown key, so a misspelt name fails while reading the
            // script, not in the middle of a run.
            a.name = Window::canonicalKeyName(w[3]);
            if (a.name.empty())
                fail("unknown key \"" + w[3] + "\" (SDL key names: W, Space, Escape, Left, 1 ...)");
            if (w[4] != "down" && w[4] != "up")
                fail("a key goes \"down\" or \"up\", not \"" + w[4] + "\"");
            a.down = w[4] == "down";
        } else if (action == "click") {
            a.kind = ScriptAction::Kind::Click;
            if (w.size() >= 4 && w[3].front() == '"') {
                // A name with spaces, in double quotes: click "Stat Panel/Window/Done Button"
                const std::size_t open = line.find('"');
                // The name is taken from the line, not from the words, to keep its spaces. The
                // words before it were already checked and hold no quote, so the first one found
                // opens the name: in `at 2 click "Done Button"` the text between the quotes is
                // Done Button.
                const std::size_t close = line.find('"', open + 1);
                if (close == std::string_view::npos)
                    fail("the object name's closing \" is missing");
                a.name = std::string(line.substr(open + 1, close - open - 1));
                if (a.name.empty()) fail("expected an object name between the quotes");
                if (!words(line.substr(close + 1)).empty())
                    fail("expected nothing after the quoted object name");
            } else {
                expectWords(4, "click OBJECTNAME");
                a.name = w[3];
            }
        } else if (action == "touch") {
            expectWords(7, "touch ID X Y down|move|up");
            a.kind = ScriptAction::Kind::Touch;
            if (!toInt(w[3], a.finger) || a.finger < 0)
                fail("the finger id must be a whole number from 0 on");
            double x = 0, y = 0;
            if (!toDouble(w[4], x) || !toDouble(w[5], y)) fail("expected pixel coordinates X Y");
            // Checked in double before narrowing. Negative positions are allowed, and within this
            // limit a float still holds every whole pixel exactly.
            if (std::fabs(x) > kMaxPixel || std::fabs(y) > kMaxPixel)
                fail("pixel coordinates lie within -1000000 to 1000000, not " + w[4] + " " + w[5]);
            a.position = Vec2(static_cast<float>(x), static_cast<float>(y));
            if (w[6] == "down") {
                a.phase = PointerSample::Kind::Down;
            } else if (w[6] == "move") {
                a.phase = PointerSample::Kind::Move;
            } else if (w[6] == "up") {
                a.phase = PointerSample::Kind::Up;
            } else {
                fail("a touch goes \"down\", \"move\" or \"up\", not \"" + w[6] + "\"");
            }
        } else if (action == "screenshot") {
            // The path is a single word, so it cannot contain spaces; quotes have a meaning only
            // for click.
            expectWords(4, "screenshot PATH");
            a.kind = ScriptAction::Kind::Screenshot;
            a.name = w[3];
        } else if (action == "quit") {
            expectWords(3, "quit");
            a.kind = ScriptAction::Kind::Quit;
        } else {
            fail("unknown action \"" + action + "\" (key, click, touch, screenshot, quit)");
        }
        script.actions.push_back(std::move(a));
    }
    // Lines may stand in any order of time. The stable sort keeps the file's order for equal
    // times, so a key's down and up both at 1 stay in the order written.
    std::stable_sort(script.actions.begin(), script.actions.end(),
                     [](const ScriptAction& x, const ScriptAction& y) { return x.at < y.at; });
    return script;
}

Script Script::load(const std::filesystem::path& path) {
    // A folder opens as a stream that reads nothing: it would run as an empty script.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw ScriptError(path.string() + ": is a folder, not a script file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ScriptError(path.string() + ": cannot read the script");
    std::ostringstream text;
    // An empty file inserts nothing and leaves the text empty, which parse accepts as a script
    // without actions.
    text << in.rdbuf();
    return parse(text.str(), path.string());
}

// Looks at the whole list whatever the times, so a screenshot placed after a quit counts too.
bool Script::hasScreenshots() const {
    return std::any_of(actions.begin(), actions.end(), [](const ScriptAction& a) {
        return a.kind == ScriptAction::Kind::Screenshot;
    });
}

}  // namespace ew
