/*
 * Turns the text of a language file into entries and holds the checks on what such a file may
 * contain. Parse refuses UTF-16 text, drops a byte order mark and then walks the lines, keeping
 * those that hold the separator, are valid UTF-8 and bring a new key. resourcePathProblem is
 * separate from parsing: it judges a path when one is put together from entries, and its answer is
 * worded to fit inside a warning.
 */
#include "ui/XLocalizationFile.h"

#include <unordered_set>

#include "platform/core/Log.h"

namespace ew {
namespace {

constexpr std::string_view kSeparator = " = ";

std::string where(std::string_view file, int line) {
    return std::string(file) + ", line " + std::to_string(line);
}

/// The value with every backslash-n pair turned into a line break.
std::string unescape(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // The pair is replaced from left to right and a backslash cannot itself be escaped: two
        // backslashes before an n give one backslash and a line break. A backslash at the end of
        // the value stays.
        if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += raw[i];
        }
    }
    return out;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // `more` is the number of continuation bytes the lead byte calls for, and `cp` starts with
        // the lead's payload bits. E2 82 AC starts at 2, becomes 0x82 and ends as 0x20AC.
        int more = 0;
        char32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;  // a continuation byte first, an overlong lead (C0, C1) or F5 and up
        }
        // The sequence needs more + 1 bytes from i on; a text cut off in the middle fails here,
        // before the loop could read past its end.
        if (n - i <= static_cast<std::size_t>(more)) return false;
        for (int k = 1; k <= more; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

std::string resourcePathProblem(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) return "holds a NUL byte";
    if (!path.empty() && (path[0] == '/' || path[0] == '\\'))
        return "is absolute; resource paths stay inside the content folder";
    if (path.size() >= 2 && path[1] == ':')
        return "names a drive; resource paths stay inside the content folder";
    std::size_t start = 0;
    // The path is split at both kinds of slash and whole parts are compared, so "a/../b" is
    // refused while "a..b" passes. At the last part `end` is the size, so `start` moves past it
    // and the loop ends.
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..")
            return "goes up with \"..\"; resource paths stay inside the content folder";
        start = end + 1;
    }
    return "";
}

std::optional<XLocalizationFile> XLocalizationFile::Parse(std::string_view text, std::string_view file) {
    if (text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF'))) {
        log::warning("[Localization] " + std::string(file) +
                     " is UTF-16 text; language files are UTF-8. Nothing is read from it");
        return std::nullopt;
    }
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

    XLocalizationFile out;
    out.file_ = std::string(file);
    // These views point into `text`, which stays in place for the whole loop.
    std::unordered_set<std::string_view> seen;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Ignored lines are counted too, so that warnings and entries carry the number an editor
        // shows.
        ++lineNumber;

        const std::size_t sep = line.find(kSeparator);
        if (sep == std::string_view::npos) continue;
        // Tested before the key is noted in `seen`, so a broken line does not block a later valid
        // one with the same key.
        if (!isValidUtf8(line)) {
            log::warning("[Localization] " + where(file, lineNumber) +
                         ": the line is not valid UTF-8; the entry is skipped");
            continue;
        }
        const std::string_view key = line.substr(0, sep);
        if (!seen.insert(key).second) {
            log::warning("[Localization] Identical keys (" + std::string(key) +
                         ") found while loading localization: " + where(file, lineNumber));
            continue;
        }
        out.entries_.push_back({std::string(key), unescape(line.substr(sep + kSeparator.size())), lineNumber});
    }
    return out;
}

}  // namespace ew
