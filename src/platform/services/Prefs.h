#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace ew {

/// The player's persistent key → value store: progress (level, experience, stat points) and
/// settings (quality, language, volume). Values are ints, floats or strings; keys are exact and
/// case-sensitive. The file is a JSON object a person can read and seed by hand:
///
///     {
///         "level": 10,
///         "terrainerror": 150.0
///     }
///
/// Ints are written without a decimal point, floats always with one (`150.0`, `1.0e+20`), strings
/// as JSON strings. On load an integer number becomes an int, a number with a fraction or an
/// exponent a float, a string a string; any other kind of value (array, object, true/false, null)
/// and a number that does not fit its type are skipped with a warning naming the file and the key.
///
/// Reading a key with the getter of another type returns the caller's default, as the reference
/// engine does: GetInt on a float key, GetFloat on an int key and GetString on a number key all
/// return `def`. Setting a key with another type replaces its value and its type.
///
/// Saving is atomic: the new contents go to `<file>.tmp`, are flushed to disk, the current file is
/// kept as `<file>.bak`, and the temporary file is renamed over the file. A crash at any point
/// leaves either the old or the new file whole. A file that cannot be read or parsed is reported,
/// renamed to `<file>.corrupt-<UTC time>` (never overwritten, never deleted) and the backup is
/// used instead if it is good.
///
/// Not thread-safe; the game uses it from the main thread.
class Prefs {
  public:
    /// A store bound to `file`, loaded from it at once (see `load`). An empty path makes an
    /// in-memory store whose `Save` fails.
    explicit Prefs(std::filesystem::path file);

    /// The store the game uses. The first call opens `defaultPath()` unless `open` came first.
    static Prefs& global();

    /// Bind the global store to `file` and load it, discarding whatever it held (unsaved changes
    /// are lost; call `Save` first if they matter). The app calls this with `--prefs PATH` or
    /// `defaultPath()` before the first scene.
    static void open(std::filesystem::path file);

    /// `prefs.json` in SDL's per-user folder for Emberwing (created if missing), or
    /// `$HOME/.local/share/Emberwing/prefs.json` when SDL cannot give one.
    static std::filesystem::path defaultPath();

    /// Replace the contents with the file's. A missing file gives an empty store without a
    /// message. A file that cannot be read, is not JSON or is not an object is logged as an
    /// error, set aside as `<file>.corrupt-…`, and `<file>.bak` is tried the same way; if the
    /// backup is good its data is used (with a warning), otherwise the store starts empty. After
    /// a recovery the store is dirty, so the next `Save` writes a fresh file.
    void load();

    /// The int at `key`, or `def` if the key is missing or holds a float or a string.
    int GetInt(const std::string& key, int def = 0) const;
    /// The float at `key`, or `def` if the key is missing or holds an int or a string.
    float GetFloat(const std::string& key, float def = 0) const;
    /// The string at `key`, or `def` if the key is missing or holds a number.
    std::string GetString(const std::string& key, std::string def = "") const;

    /// Store an int at `key`, replacing any value of any type.
    void SetInt(const std::string& key, int value);
    /// Store a float at `key`, replacing any value of any type. NaN and infinities cannot be
    /// written as JSON numbers: they are refused with a warning and the key is left as it was.
    void SetFloat(const std::string& key, float value);
    /// Store a string at `key`, replacing any value of any type. Keys and strings are UTF-8;
    /// invalid bytes are written to the file as U+FFFD.
    void SetString(const std::string& key, std::string value);

    /// Whether `key` holds a value of any type.
    bool HasKey(const std::string& key) const;
    /// Remove `key` if present.
    void DeleteKey(const std::string& key);
    /// Remove every key.
    void DeleteAll();

    /// Write the store to its file now, atomically (see the class comment), creating the parent
    /// folder if needed. Writes even when not dirty. Returns false on failure, after logging an
    /// error naming the path and the OS error; the previous file is then untouched and no
    /// temporary file is left behind.
    bool Save();

    /// Whether the contents changed since the last load or successful save. Setting a key to the
    /// value it already holds does not count. Callers use it to skip needless saves.
    bool dirty() const { return dirty_; }

    /// The file this store loads from and saves to.
    const std::filesystem::path& path() const { return path_; }

    /// Points at which a save can be cut short, for tests that simulate a crash mid-save.
    enum class SaveStep {
        None,           ///< Save runs to the end.
        AfterTempFile,  ///< `<file>.tmp` written and flushed; nothing else touched.
        AfterBackup,    ///< Also `<file>.bak` made from the current file.
    };
    /// Tests only: make the next saves stop after `step` as if the process died there, leaving
    /// the files as they are and returning false. `SaveStep::None` restores normal saves.
    void interruptSaveForTesting(SaveStep step) { interruptAt_ = step; }

  private:
    using Value = std::variant<int, float, std::string>;

    void set(const std::string& key, Value value);

    std::filesystem::path path_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
    SaveStep interruptAt_ = SaveStep::None;
};

}  // namespace ew
