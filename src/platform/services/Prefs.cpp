#include "platform/services/Prefs.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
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

enum class ReadStatus { Missing, Good, Bad };

struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    FlatObjectReader::Values values;
    std::vector<std::string> skipped;
    std::string problem;
};

ReadResult readStore(const fs::path& file) {
    ReadResult result;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR: a folder on the way is a file, so there is no such file either.
        if (errno == ENOENT || errno == ENOTDIR) return result;
        result.status = ReadStatus::Bad;
        result.problem = "cannot be read (" + osError(errno) + ")";
        return result;
    }
    std::string text;
    char buffer[16 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            result.status = ReadStatus::Bad;
            result.problem = "cannot be read (" + osError(errno) + ")";
            ::close(fd);
            return result;
        }
    }
    ::close(fd);

    FlatObjectReader reader;
    if (!Json::sax_parse(text, &reader)) {
        result.status = ReadStatus::Bad;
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

struct GlobalStore {
    Prefs prefs{fs::path()};
    bool opened = false;
};

GlobalStore& globalStore() {
    static GlobalStore store;
    return store;
}

}  // namespace

Prefs::Prefs(std::filesystem::path file) : path_(std::move(file)) {
    load();
}

Prefs& Prefs::global() {
    GlobalStore& store = globalStore();
    if (!store.opened) open(defaultPath());
    return store.prefs;
}

void Prefs::open(std::filesystem::path file) {
    GlobalStore& store = globalStore();
    store.opened = true;
    store.prefs.path_ = std::move(file);
    store.prefs.load();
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

void Prefs::load() {
    values_.clear();
    dirty_ = false;
    if (path_.empty()) return;

    ReadResult main = readStore(path_);
    if (main.status == ReadStatus::Missing) return;
    if (main.status == ReadStatus::Good) {
        warnSkipped(path_, main.skipped);
        values_ = std::move(main.values);
        return;
    }

    // The bad file stays on disk under another name, and the next save writes a fresh one.
    const fs::path aside = setAside(path_);
    log::error(path_.string() + ": " + main.problem +
               (aside.empty() ? std::string() : "; set aside as " + aside.string()));
    dirty_ = true;

    const fs::path backupPath = withSuffix(path_, ".bak");
    ReadResult backup = readStore(backupPath);
    if (backup.status == ReadStatus::Good) {
        log::warning(path_.string() + ": using the backup " + backupPath.string());
        warnSkipped(backupPath, backup.skipped);
        values_ = std::move(backup.values);
        return;
    }
    if (backup.status == ReadStatus::Bad) {
        // Set aside too: the next save would otherwise replace it with the fresh file.
        const fs::path backupAside = setAside(backupPath);
        log::error(
            backupPath.string() + ": " + backup.problem +
            (backupAside.empty() ? std::string() : "; set aside as " + backupAside.string()));
    }
    log::warning(path_.string() + ": no usable backup; starting with empty preferences");
}

int Prefs::GetInt(const std::string& key, int def) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return def;
    const int* value = std::get_if<int>(&it->second);
    return value != nullptr ? *value : def;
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
    const std::string text = serialize(values_);

    const fs::path dir = path_.has_parent_path() ? path_.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        log::error(path_.string() + ": cannot save, the folder " + dir.string() +
                   " cannot be made (" + ec.message() + ")");
        return false;
    }

    const fs::path temp = withSuffix(path_, ".tmp");
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        log::error(path_.string() + ": cannot save, " + temp.string() + " cannot be created (" +
                   osError(errno) + ")");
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
