#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace ew {

enum class LogLevel : std::uint8_t { Info, Warning, Error };

/// The game's log. Lines go to standard error (or to a sink set by tests and
/// the application) and are counted per level for the run report.
/// All functions are main-thread only.
///
/// No content can make it fill a disk: a line that comes again and again (the
/// same text, its numbers aside) is written kRepeatLimit times, the last with a
/// note that further repeats are counted, not written; after kMaxWrittenLines
/// lines in all, one note says so and nothing more is written. Every line is
/// counted, written or not.
namespace log {

inline constexpr std::uint64_t kRepeatLimit = 20;
inline constexpr std::uint64_t kMaxWrittenLines = 100000;

/// Write one line at the given level. `text` is copied before the call returns.
void write(LogLevel level, std::string_view text);

inline void info(std::string_view text) { write(LogLevel::Info, text); }
inline void warning(std::string_view text) { write(LogLevel::Warning, text); }
inline void error(std::string_view text) { write(LogLevel::Error, text); }

/// Number of lines logged at `level` since start (or since `resetCounts`), written or not.
std::uint64_t count(LogLevel level);
/// Counts to zero; the repeat and length limits start again.
void resetCounts();

/// Replace where lines go. An empty function restores standard error.
/// Lines are counted whatever the sink; the repeat and length limits start again.
using Sink = std::function<void(LogLevel, std::string_view)>;
void setSink(Sink sink);

/// Silence info lines on standard error (warnings and errors still print).
void setQuiet(bool quiet);

}  // namespace log
}  // namespace ew
