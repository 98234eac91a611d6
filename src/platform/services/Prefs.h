#pragma once

#include <filesystem>
#include <map>
#include <set>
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
/// Saving is atomic: the new contents go to a temporary file of a fresh name in the store's folder
/// (`<file>.tmp-…`, created exclusively, never through a link), are flushed to disk, the current
/// file is kept as `<file>.bak` (a hard link), the temporary file is renamed over the file and the
/// folder is flushed. A crash at any point leaves either the old or the new file whole.
///
/// One game at a time writes a store: a read-write store holds an exclusive lock on `<file>.lock`
/// (created next to the file and left there). A second store on the same file, in this process or
/// another, loads it but runs read-only: it says so once in a warning and its saves do nothing, so
/// it can never overwrite the first one's progress.
///
/// Loading never loses a file. A file that is not JSON but plausibly ours (it starts with `{`, or
/// is empty or all zero bytes, as a crash can leave it) is reported, renamed to
/// `<file>.corrupt-<UTC time>` and `<file>.bak` is used instead if it is good; a missing file with
/// a good backup is restored from it. Anything else at the store's path — a folder, a device, a
/// file that cannot be read, a file that is not ours — is refused: `load` returns false, `problem`
/// names the file and the fault, nothing is moved and the store will not save.
///
/// Not thread-safe; the game uses it from the main thread.
class Prefs {
  public:
    /// Whether a store may write its file.
    enum class Access {
        ReadWrite,  ///< The game's store: takes the lock, sets bad files aside, saves.
        ReadOnly,   ///< A look at the file (tools, tests): no lock, never moves or writes a file.
    };

    /// A store bound to `file`, loaded from it at once (see `load`; check `problem` for a
    /// refusal). An empty path makes an in-memory store whose `Save` fails.
    explicit Prefs(std::filesystem::path file, Access access = Access::ReadWrite);
    /// Releases the lock, if held. Does not save.
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    /// The store the game uses. The first call opens `defaultPath()` unless `open` came first; a
    /// refusal then is logged as an error.
    static Prefs& global();

    /// Bind the global store to `file` and load it, discarding whatever it held (unsaved changes
    /// are lost; call `Save` first if they matter). The app calls this with `--prefs PATH` or
    /// `defaultPath()` before the first scene and stops with exit status 2 when it returns false;
    /// `global().problem()` then says why. Logs nothing about a refusal itself.
    static bool open(std::filesystem::path file);

    /// `prefs.json` in SDL's per-user folder for Emberwing (created if missing), or
    /// `$HOME/.local/share/Emberwing/prefs.json` when SDL cannot give one.
    static std::filesystem::path defaultPath();

    /// Replace the contents with the file's (see the class comment). A missing file without a
    /// backup gives an empty store without a message. A plausibly-ours bad file is logged as an
    /// error and set aside; the backup is tried the same way, and a good one is used with a
    /// warning; the store is then dirty, so the next `Save` writes a fresh file. A read-only store
    /// moves nothing and only reports. Returns false, with `problem` set and the store empty,
    /// when the file (or the backup it would need) is refused; nothing is logged for that.
    bool load();

    /// Why the last `load` refused the file, naming it; empty when it did not.
    const std::string& problem() const { return problem_; }
    /// True when `Save` can never write: opened `ReadOnly`, another game holds the lock, the
    /// lock cannot be made, or the file was refused.
    bool readOnly() const;

    /// The int at `key`, or `def` if the key is missing or holds a float or a string.
    int GetInt(const std::string& key, int def = 0) const;
    /// The float at `key`, or `def` if the key is missing or holds an int or a string.
    float GetFloat(const std::string& key, float def = 0) const;
    /// The string at `key`, or `def` if the key is missing or holds a number.
    std::string GetString(const std::string& key, std::string def = "") const;
    /// `GetInt(key, def)` held to [lo, hi]: for values the game can only hold in a range. A stored
    /// value outside it reads as the nearest bound, with one warning per key and load naming the
    /// file, the key and the value.
    int GetIntInRange(const std::string& key, int def, int lo, int hi) const;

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
    /// temporary file is left behind. A store that is read-only because another game holds the
    /// lock (or the lock cannot be made) returns false without a message: it warned when loaded.
    bool Save();

    /// Whether the contents changed since the last load or successful save. Setting a key to the
    /// value it already holds does not count. Callers use it to skip needless saves.
    bool dirty() const { return dirty_; }

    /// The file this store loads from and saves to.
    const std::filesystem::path& path() const { return path_; }

    /// Points at which a save can be cut short, for tests that simulate a crash mid-save.
    enum class SaveStep {
        None,           ///< Save runs to the end.
        AfterTempFile,  ///< The temporary file written and flushed; nothing else touched.
        AfterBackup,    ///< Also `<file>.bak` made from the current file.
    };
    /// Tests only: make the next saves stop after `step` as if the process died there, leaving
    /// the files as they are and returning false. `SaveStep::None` restores normal saves.
    void interruptSaveForTesting(SaveStep step) { interruptAt_ = step; }
    /// Tests only: from the next `load` on, opening `file` (the store's file or its backup) fails
    /// with the OS error `err`, as for a file the game may not read; 0 stops it. Tests run as
    /// root, for whom permissions deny nothing.
    void failOpenForTesting(const std::filesystem::path& file, int err);

  private:
    using Value = std::variant<int, float, std::string>;
    enum class Lock {
        None,         ///< not wanted: a read-only or in-memory store
        Held,         ///< ours: this store may move and write files
        Pending,      ///< the folder does not exist yet; taken by the first save
        Busy,         ///< another game holds it: read-only
        Unavailable,  ///< the lock file cannot be made: read-only
    };

    void set(const std::string& key, Value value);
    bool refuse(std::string problem);
    void takeLock();
    void releaseLock();
    bool lockForSave();

    std::filesystem::path path_;
    Access access_ = Access::ReadWrite;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
    std::string problem_;
    Lock lock_ = Lock::None;
    int lockFd_ = -1;
    std::filesystem::path lockPath_;
    mutable std::set<std::string> outOfRange_;  // keys already reported by GetIntInRange
    std::map<std::filesystem::path, int> failOpen_;
    SaveStep interruptAt_ = SaveStep::None;
};

}  // namespace ew
