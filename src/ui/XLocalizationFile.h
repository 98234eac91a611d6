#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ew {

/// One entry of a language file and the line it was written on (1 is the first).
struct LanguageEntry {
    std::string key;
    std::string value;
    int line = 0;
};

/// A language file read into its entries. The format, line by line (lines end at
/// each line feed; a carriage return before it stays in the value):
///   key = value        an entry: the key is everything before the first " = ",
///                      exactly as written; the value everything after it, further
///                      " = " included; "\n" in the value becomes a line break
///   anything else      ignored (blank lines, comments, "key=value" without spaces)
/// A key written again later is ignored, with the warning "[Localization] Identical
/// keys (KEY) found while loading localization" and where. A line that is not UTF-8
/// is skipped with a warning naming the file and line; a file in UTF-16 is refused
/// whole. A UTF-8 byte order mark at the start is dropped. Main thread only (warnings
/// go to the log).
class XLocalizationFile {
  public:
    /// Read `text`; `file` names it in warnings. nullopt when the text cannot be a
    /// language file at all (UTF-16), after one warning.
    static std::optional<XLocalizationFile> Parse(std::string_view text, std::string_view file);

    /// The first entry of each key, in file order.
    const std::vector<LanguageEntry>& entries() const { return entries_; }
    const std::string& file() const { return file_; }

  private:
    std::vector<LanguageEntry> entries_;
    std::string file_;
};

/// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing
/// past U+10FFFF).
bool isValidUtf8(std::string_view text);

/// Why `path`, a resource path taken from a language file, may not be used, or ""
/// when it may: it must stay inside the content folder, so absolute paths ("/x",
/// "\x", "C:x"), ".." as any part, and NUL bytes are refused.
std::string resourcePathProblem(std::string_view path);

}  // namespace ew
