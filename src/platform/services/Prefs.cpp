#include "platform/services/Prefs.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

namespace ew {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::string osError(int err) {
    return std::generic_category().message(err);
}

std::string jsonQuoted(const std::string& text) {
    return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

fs::path withSuffix(const fs::path& file, std::string_view suffix) {
    fs::path result = file;
    result += suffix;
    return result;
}

// Turns the parser's events for a flat JSON object into values. A SAX handler rather than a
// parsed document because floats must be converted from the number's own text: going through
// the parser's double rounds twice and turns a few floats into their neighbours.
class FlatObjectReader final : public nlohmann::json_sax<Json> {
  public:
    using Values = std::map<std::string, std::variant<int, float, std::string>>;

    Values values;
    std::vector<std::string> skipped;  // "key": why, for one warning each
    std::string problem;

    bool null() override { return scalar("null"); }
    bool boolean(bool) override { return scalar("true/false"); }
    bool binary(binary_t&) override { return scalar("binary data"); }

    bool number_integer(number_integer_t value) override {
        if (!atTopLevel()) return acceptNested("a number");
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
            return skip("an integer too large for an int");
        }
        values[key_] = static_cast<int>(value);
        return true;
    }

    bool number_unsigned(number_unsigned_t value) override {
        if (!atTopLevel()) return acceptNested("a number");
        if (value > static_cast<number_unsigned_t>(std::numeric_limits<int>::max())) {
            return skip("an integer too large for an int");
        }
        values[key_] = static_cast<int>(value);
        return true;
    }

    bool number_float(number_float_t value, const string_t& text) override {
        if (!atTopLevel()) return acceptNested("a number");
        // The parser hands integers beyond 64 bits over as doubles; they are still ints to a
        // person reading the file.
        if (text.find_first_of(".eE") == std::string::npos) {
            return skip("an integer too large for an int");
        }
        float result = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
        if (ec == std::errc::result_out_of_range && std::fabs(value) <= 1.0) {
            result = static_cast<float>(value);  // below the smallest float: keep the sign of 0
        } else if (ec != std::errc() || end != text.data() + text.size() ||
                   !std::isfinite(result)) {
            return skip("a number too large for a float");
        }
        values[key_] = result;
        return true;
    }

    bool string(string_t& value) override {
        if (!atTopLevel()) return acceptNested("a string");
        values[key_] = std::move(value);
        return true;
    }

    bool start_object(std::size_t) override {
        if (depth_ == 1) skip("an object");
        ++depth_;
        return true;
    }

    bool end_object() override {
        --depth_;
        return true;
    }

    bool start_array(std::size_t) override {
        if (depth_ == 0) return notAnObject("an array");
        if (depth_ == 1) skip("an array");
        ++depth_;
        return true;
    }

    bool end_array() override {
        --depth_;
        return true;
    }

    bool key(string_t& name) override {
        if (depth_ == 1) key_ = std::move(name);
        return true;
    }

    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& error) override {
        // Drop the library's "[json.exception.parse_error.101] " tag; the rest names the place.
        std::string_view what = error.what();
        if (const auto tagEnd = what.find("] "); tagEnd != std::string_view::npos) {
            what.remove_prefix(tagEnd + 2);
        }
        problem = "not valid JSON (" + std::string(what) + ")";
        return false;
    }

  private:
    bool atTopLevel() const { return depth_ == 1; }

    // A value below the first level belongs to an array or object already being skipped.
    bool acceptNested(const char* kind) { return depth_ > 1 || notAnObject(kind); }

    bool scalar(const char* kind) {
        if (!atTopLevel()) return acceptNested(kind);
        return skip(kind);
    }

    bool skip(const std::string& why) {
        values.erase(key_);  // a repeated key: the last value wins, as for any JSON reader
        skipped.push_back(jsonQuoted(key_) + ", which holds " + why);
        return true;
    }

    bool notAnObject(const char* kind) {
        problem = std::string("not a JSON object (it holds ") + kind + " at the top)";
        return false;
    }

    int depth_ = 0;
    std::string key_;
};

enum class ReadStatus {
    Missing,  // nothing at the path
    Good,     // a JSON object
    Corrupt,  // a regular file that is plausibly ours but does not parse
    Refused,  // something the store must neither use nor move
};

struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    FlatObjectReader::Values values;
    std::vector<std::string> skipped;
    std::string problem;  // Corrupt: what is wrong; Refused: the whole message, naming the file
};

// Far above any store a person or the game writes; a file this large was never ours.
constexpr off_t kMaxStoreBytes = 16 * 1024 * 1024;

constexpr const char* kChooseAnother =
    "move it away, or give --prefs the path of a preference file";

ReadResult refused(const fs::path& file, const std::string& why, const char* fix = kChooseAnother) {
    ReadResult result;
    result.status = ReadStatus::Refused;
    result.problem = file.string() + ": " + why + "; it is left as it is (" + fix + ")";
    return result;
}

// What our own saves leave behind, even cut short: a JSON object, or nothing at all (an empty
// file, or the zero bytes some file systems show after a crash). Anything else — a picture, a
// program, a list — is somebody else's file that `--prefs` named by mistake.
bool plausiblyOurs(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // an editor's byte-order mark
    const auto first = text.find_first_not_of(std::string_view(" \t\r\n\0", 5));
    return first == std::string_view::npos || text[first] == '{';
}

ReadResult readStore(const fs::path& file, int injectedError) {
    ReadResult result;
    // Non-blocking, so a pipe at the path cannot stall the game before fstat refuses it.
    const int fd = injectedError != 0
                       ? -1
                       : ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int err = injectedError != 0 ? injectedError : errno;
        // ENOTDIR: a folder on the way is a file, so there is no such file either.
        if (err == ENOENT || err == ENOTDIR) return result;
        return refused(file, "cannot be opened (" + osError(err) + ")",
                       "check its permissions, or give --prefs another file");
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int err = errno;
        ::close(fd);
        return refused(file, "cannot be examined (" + osError(err) + ")",
                       "check its permissions, or give --prefs another file");
    }
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        return refused(file, "is a folder, not a preference file");
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return refused(file,
                       "is not a regular file (a device, pipe or socket), so not a "
                       "preference file");
    }
    if (info.st_size > kMaxStoreBytes) {
        ::close(fd);
        return refused(file, "is too large (" + std::to_string(info.st_size) +
                                 " bytes) to be a preference file");
    }
    std::string text;
    char buffer[16 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
            if (static_cast<off_t>(text.size()) > kMaxStoreBytes) {
                ::close(fd);
                return refused(file, "is too large to be a preference file");
            }
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            const int err = errno;
            ::close(fd);
            return refused(file, "cannot be read (" + osError(err) + ")",
                           "check the disk, or give --prefs another file");
        }
    }
    ::close(fd);

    FlatObjectReader reader;
    if (!Json::sax_parse(text, &reader)) {
        if (!plausiblyOurs(text)) {
            return refused(file, "is not a preference file: " + reader.problem);
        }
        result.status = ReadStatus::Corrupt;
        result.problem = reader.problem;
        return result;
    }
    result.status = ReadStatus::Good;
    result.values = std::move(reader.values);
    result.skipped = std::move(reader.skipped);
    return result;
}

void warnSkipped(const fs::path& file, const std::vector<std::string>& skipped) {
    for (const std::string& why : skipped) {
        log::warning(file.string() + ": skipped " + why +
                     "; preferences are ints, floats and strings");
    }
}

std::string utcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

// Moves a bad file out of the way under a name nothing else uses, so a player (or we, from a bug
// report) can still recover it. Returns the new name, or an empty path after logging why not.
fs::path setAside(const fs::path& file) {
    const fs::path base = withSuffix(file, ".corrupt-" + utcStamp());
    fs::path target = base;
    std::error_code ec;
    // Two bad loads within a second must not overwrite the first one's copy.
    for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n) {
        target = withSuffix(base, "-" + std::to_string(n));
    }
    if (::rename(file.c_str(), target.c_str()) != 0) {
        log::error(file.string() + ": cannot set the bad file aside as " + target.string() + " (" +
                   osError(errno) + ")");
        return {};
    }
    return target;
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t put = ::write(fd, data.data(), data.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// Ints never carry a decimal point, so floats always do: "150.0", "1.0e+20". A person seeding the
// file sees the type, and the loader can tell them apart.
std::string floatText(float value) {
    char text[48];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    std::string result(text, end);
    if (result.find('.') == std::string::npos) {
        const auto exponent = result.find('e');
        result.insert(exponent == std::string::npos ? result.size() : exponent, ".0");
    }
    return result;
}

std::string serialize(const FlatObjectReader::Values& values) {
    std::string out = "{";
    const char* separator = "\n    ";
    for (const auto& [key, value] : values) {
        out += separator;
        separator = ",\n    ";
        out += jsonQuoted(key);
        out += ": ";
        if (const int* i = std::get_if<int>(&value)) {
            out += std::to_string(*i);
        } else if (const float* f = std::get_if<float>(&value)) {
            out += floatText(*f);
        } else {
            out += jsonQuoted(std::get<std::string>(value));
        }
    }
    out += values.empty() ? "}\n" : "\n}\n";
    return out;
}

// Without this the rename may still be only in memory when the power goes.
void syncDirectory(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        log::warning(dir.string() + ": cannot open the folder to flush it (" + osError(errno) +
                     ")");
        return;
    }
    // Some file systems cannot flush a folder (EINVAL); the rename is then as safe as they get.
    if (::fsync(fd) != 0 && errno != EINVAL) {
        log::warning(dir.string() + ": cannot flush the folder (" + osError(errno) + ")");
    }
    ::close(fd);
}

// The backup is a hard link, so the file itself never goes missing while saving.
void keepBackup(const fs::path& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) return;  // the first save: nothing to keep
    const fs::path backup = withSuffix(file, ".bak");
    if (::unlink(backup.c_str()) != 0 && errno != ENOENT) {
        log::warning(backup.string() + ": cannot replace the backup (" + osError(errno) + ")");
        return;
    }
    if (::link(file.c_str(), backup.c_str()) == 0) return;
    // File systems without hard links (FAT on a memory card) get a copy instead.
    std::error_code ec;
    if (!fs::copy_file(file, backup, fs::copy_options::overwrite_existing, ec)) {
        log::warning(backup.string() + ": cannot keep a backup (" + ec.message() + ")");
    }
}

// A name no other save uses, created exclusively and never through a link, so a second writer or
// a link planted at the name cannot make us write somewhere else.
int createTemporary(const fs::path& file, fs::path& temp) {
    static std::random_device entropy;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".tmp-%ld-%08x", static_cast<long>(::getpid()),
                      static_cast<unsigned>(entropy()));
        temp = withSuffix(file, suffix);
        const int fd =
            ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Temporary files of saves that a crash cut short (and the fixed name older builds used). Only
// the lock holder calls this: no other game is in the middle of a save. Links are removed, never
// followed.
void removeLeftoverTemporaries(const fs::path& file) {
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const std::string fixed = file.filename().string() + ".tmp";
    const std::string unique = fixed + "-";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name != fixed && name.rfind(unique, 0) != 0) continue;
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) != 0) continue;
        if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) ::unlink(entry.path().c_str());
    }
}

struct GlobalStore {
    Prefs prefs{fs::path()};
    bool opened = false;
};

GlobalStore& globalStore() {
    static GlobalStore store;
    return store;
}

}  // namespace

Prefs::Prefs(std::filesystem::path file, Access access) : path_(std::move(file)), access_(access) {
    load();
}

Prefs::~Prefs() {
    releaseLock();
}

Prefs& Prefs::global() {
    GlobalStore& store = globalStore();
    if (!store.opened && !open(defaultPath())) log::error(store.prefs.problem());
    return store.prefs;
}

bool Prefs::open(std::filesystem::path file) {
    GlobalStore& store = globalStore();
    store.opened = true;
    store.prefs.path_ = std::move(file);
    return store.prefs.load();
}

std::filesystem::path Prefs::defaultPath() {
    if (char* base = SDL_GetPrefPath("Emberwing", "Emberwing")) {
        fs::path file = fs::path(base) / "prefs.json";
        SDL_free(base);
        return file;
    }
    const std::string reason = SDL_GetError();
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        fs::path file = fs::path(home) / ".local/share/Emberwing/prefs.json";
        log::warning("no per-user folder from SDL (" + reason + "); preferences go to " +
                     file.string());
        return file;
    }
    log::warning("no per-user folder from SDL (" + reason + ") and HOME is not set; " +
                 "preferences go to prefs.json in the working folder");
    return "prefs.json";
}

bool Prefs::readOnly() const {
    return access_ == Access::ReadOnly || lock_ == Lock::Busy || lock_ == Lock::Unavailable ||
           !problem_.empty();
}

void Prefs::failOpenForTesting(const std::filesystem::path& file, int err) {
    if (err == 0) {
        failOpen_.erase(file);
    } else {
        failOpen_[file] = err;
    }
}

void Prefs::releaseLock() {
    if (lockFd_ >= 0) ::close(lockFd_);  // closing drops the lock; the file stays for the next game
    lockFd_ = -1;
    lockPath_.clear();
    lock_ = Lock::None;
}

// The lock file is never removed: removing it while another game has it open but not yet locked
// would let two games each lock a different file.
void Prefs::takeLock() {
    const fs::path wanted = withSuffix(path_, ".lock");
    if (lock_ == Lock::Held && lockPath_ == wanted) return;
    releaseLock();
    lockPath_ = wanted;
    lockFd_ = ::open(wanted.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (lockFd_ < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) {
            lock_ = Lock::Pending;  // no folder yet: nothing to protect until the first save
            return;
        }
        lock_ = Lock::Unavailable;
        log::warning(path_.string() + ": cannot make the lock " + wanted.string() + " (" +
                     osError(err) + "); this game runs without saving its progress");
        return;
    }
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) {
        lock_ = Lock::Held;
        return;
    }
    const int err = errno;
    if (err == EWOULDBLOCK) {
        ::close(lockFd_);
        lockFd_ = -1;
        lock_ = Lock::Busy;
        log::warning(path_.string() + ": another Emberwing is using these preferences; this game " +
                     "runs without saving its progress, so it cannot overwrite the other's");
        return;
    }
    // A file system without locks (some network shares): saves stay atomic, but nothing keeps a
    // second game out.
    log::warning(path_.string() + ": cannot lock " + wanted.string() + " (" + osError(err) +
                 "); a second game on these preferences could overwrite this one's saves");
    lock_ = Lock::Held;
}

// The folder was missing at load and exists now. A file there means another game wrote it since:
// ours would overwrite it with what we loaded, which was nothing.
bool Prefs::lockForSave() {
    takeLock();
    if (lock_ == Lock::Pending) {
        log::error(path_.string() + ": cannot save, the lock " + lockPath_.string() +
                   " cannot be made in the new folder");
        return false;
    }
    if (lock_ != Lock::Held) return false;  // takeLock said why
    struct stat info {};
    if (::lstat(path_.c_str(), &info) != 0) return true;
    releaseLock();
    lock_ = Lock::Busy;
    log::warning(path_.string() + ": another Emberwing made these preferences while this game " +
                 "ran; this game runs without saving its progress");
    return false;
}

bool Prefs::refuse(std::string problem) {
    releaseLock();
    values_.clear();
    dirty_ = false;
    problem_ = std::move(problem);
    return false;
}

bool Prefs::load() {
    values_.clear();
    dirty_ = false;
    problem_.clear();
    outOfRange_.clear();
    if (path_.empty()) {
        releaseLock();
        return true;
    }
    const auto failure = [this](const fs::path& file) {
        const auto it = failOpen_.find(file);
        return it == failOpen_.end() ? 0 : it->second;
    };

    // A path that is refused gets no lock file beside it: not next to a folder, nor in /dev.
    ReadResult main = readStore(path_, failure(path_));
    if (main.status == ReadStatus::Refused) return refuse(std::move(main.problem));
    // Only the lock's holder may move files.
    if (access_ == Access::ReadWrite) {
        takeLock();
    } else {
        releaseLock();
    }
    const bool mayMove = lock_ == Lock::Held;
    if (mayMove) {
        // Again under the lock: the game that held it may have saved since the first look.
        main = readStore(path_, failure(path_));
        if (main.status == ReadStatus::Refused) return refuse(std::move(main.problem));
    }
    if (main.status == ReadStatus::Good) {
        warnSkipped(path_, main.skipped);
        values_ = std::move(main.values);
        if (mayMove) removeLeftoverTemporaries(path_);
        return true;
    }

    // Missing or bad: the backup decides, and is judged before anything is moved, so that a
    // refusal leaves every file where it was.
    const fs::path backupPath = withSuffix(path_, ".bak");
    ReadResult backup = readStore(backupPath, failure(backupPath));
    if (backup.status == ReadStatus::Refused) {
        return refuse(std::move(backup.problem) + "; the backup is needed because " +
                      path_.string() +
                      (main.status == ReadStatus::Missing ? " is missing" : " is bad"));
    }
    if (mayMove) removeLeftoverTemporaries(path_);

    if (main.status == ReadStatus::Corrupt) {
        // The bad file stays on disk under another name, and the next save writes a fresh one.
        const fs::path aside = mayMove ? setAside(path_) : fs::path();
        log::error(path_.string() + ": " + main.problem +
                   (!aside.empty() ? "; set aside as " + aside.string()
                    : mayMove      ? std::string()
                                   : std::string("; left as it is by this read-only game")));
        dirty_ = true;
    }
    if (backup.status == ReadStatus::Good) {
        log::warning(path_.string() +
                     (main.status == ReadStatus::Missing ? ": missing; restored from the backup "
                                                         : ": using the backup ") +
                     backupPath.string());
        warnSkipped(backupPath, backup.skipped);
        values_ = std::move(backup.values);
        dirty_ = true;
        return true;
    }
    if (backup.status == ReadStatus::Corrupt) {
        // Set aside too: the next saves would otherwise replace it.
        const fs::path backupAside = mayMove ? setAside(backupPath) : fs::path();
        log::error(
            backupPath.string() + ": " + backup.problem +
            (backupAside.empty() ? std::string() : "; set aside as " + backupAside.string()));
    }
    if (main.status == ReadStatus::Corrupt || backup.status == ReadStatus::Corrupt) {
        log::warning(path_.string() + ": no usable backup; starting with empty preferences");
    }
    return true;
}

int Prefs::GetInt(const std::string& key, int def) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return def;
    const int* value = std::get_if<int>(&it->second);
    return value != nullptr ? *value : def;
}

int Prefs::GetIntInRange(const std::string& key, int def, int lo, int hi) const {
    const int value = GetInt(key, def);
    if (value >= lo && value <= hi) return value;
    const int held = value < lo ? lo : hi;
    if (HasKey(key) && outOfRange_.insert(key).second) {
        log::warning(path_.string() + ": " + jsonQuoted(key) + " is " + std::to_string(value) +
                     ", outside " + std::to_string(lo) + " to " + std::to_string(hi) +
                     "; the game reads it as " + std::to_string(held));
    }
    return held;
}

float Prefs::GetFloat(const std::string& key, float def) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return def;
    const float* value = std::get_if<float>(&it->second);
    return value != nullptr ? *value : def;
}

std::string Prefs::GetString(const std::string& key, std::string def) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return def;
    const std::string* value = std::get_if<std::string>(&it->second);
    return value != nullptr ? *value : def;
}

void Prefs::SetInt(const std::string& key, int value) {
    set(key, value);
}

void Prefs::SetFloat(const std::string& key, float value) {
    if (!std::isfinite(value)) {
        log::warning("preferences: refused " + std::to_string(value) + " for " + jsonQuoted(key) +
                     ": the file can only hold finite numbers");
        return;
    }
    set(key, value);
}

void Prefs::SetString(const std::string& key, std::string value) {
    set(key, std::move(value));
}

bool Prefs::HasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

void Prefs::DeleteKey(const std::string& key) {
    if (values_.erase(key) != 0) dirty_ = true;
}

void Prefs::DeleteAll() {
    if (!values_.empty()) dirty_ = true;
    values_.clear();
}

void Prefs::set(const std::string& key, Value value) {
    auto [it, inserted] = values_.try_emplace(key, value);
    if (inserted) {
        dirty_ = true;
    } else if (!(it->second == value)) {
        it->second = std::move(value);
        dirty_ = true;
    }
}

bool Prefs::Save() {
    if (path_.empty()) {
        log::error("preferences: cannot save a store that has no file");
        return false;
    }
    if (!problem_.empty()) {
        log::error("preferences not saved: " + problem_);
        return false;
    }
    if (access_ == Access::ReadOnly) {
        log::error(path_.string() + ": not saved; the store was opened read-only");
        return false;
    }
    if (lock_ == Lock::Busy || lock_ == Lock::Unavailable) return false;  // warned at load
    const std::string text = serialize(values_);

    const fs::path dir = path_.has_parent_path() ? path_.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        log::error(path_.string() + ": cannot save, the folder " + dir.string() +
                   " cannot be made (" + ec.message() + ")");
        return false;
    }
    if (lock_ == Lock::Pending && !lockForSave()) return false;

    fs::path temp;
    const int fd = createTemporary(path_, temp);
    if (fd < 0) {
        const int err = errno;
        log::error(path_.string() + ": cannot save, " + temp.string() + " cannot be created (" +
                   osError(err) + ")");
        return false;
    }
    // The data must be on disk before the rename makes it the file, or a crash could leave an
    // empty file where the player's progress was.
    bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        err = errno;
    }
    if (!written) {
        ::unlink(temp.c_str());
        log::error(path_.string() + ": cannot save, writing " + temp.string() + " failed (" +
                   osError(err) + ")");
        return false;
    }
    if (interruptAt_ == SaveStep::AfterTempFile) return false;

    keepBackup(path_);
    if (interruptAt_ == SaveStep::AfterBackup) return false;

    if (::rename(temp.c_str(), path_.c_str()) != 0) {
        err = errno;
        ::unlink(temp.c_str());
        log::error(path_.string() + ": cannot save, renaming " + temp.string() +
                   " over it failed (" + osError(err) + ")");
        return false;
    }
    syncDirectory(dir);
    dirty_ = false;
    return true;
}

}  // namespace ew
