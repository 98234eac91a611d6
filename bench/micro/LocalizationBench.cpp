// Language files: reading the shipped Russian file (the longest in bytes) into entries, and
// the HUD's per-frame label lookups with the allocations they make (target: none).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "AllocationCounter.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/services/SystemLanguage.h"
#include "ui/XLocalization.h"
#include "ui/XLocalizationFile.h"

namespace ew::bench {
namespace {

// Reads the file in binary mode so its bytes reach the parser without newline translation. A file
// that can't be opened gives an empty string.
std::string shippedFile(const char* language) {
    std::ifstream in(std::filesystem::path(EW_SOURCE_CONTENT_DIR) / "resources" / "Lang" / (std::string(language) + ".txt"),
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_ParseLanguageFile(benchmark::State& state) {
    // The text is loaded once before the timed loop, so the figure covers parsing and leaves disk
    // access out.
    const std::string text = shippedFile("Russian");
    std::size_t entries = 0;
    for (auto _ : state) {
        auto parsed = XLocalizationFile::Parse(text, "Lang/Russian.txt");
        // A failed parse counts as 0 entries; the counter shows the result of the last iteration.
        entries = parsed ? parsed->entries().size() : 0;
        benchmark::DoNotOptimize(parsed);
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseLanguageFile);

// Four labels a HUD asks for each frame.
void BM_HudLabels(benchmark::State& state) {
    Resources::setRoot(EW_SOURCE_CONTENT_DIR);
    XLocalization::Reset();
    Device::setLanguageOverride(SystemLanguage::Russian);
    // Loading comes after the language override and before the allocation count is taken, so the
    // allocations of Load stay out of the result.
    XLocalization::Load();
    const char* keys[] = {"Level", "Health", "Mana", "Experience"};
    const std::uint64_t before = allocationCount();
    std::size_t length = 0;
    for (auto _ : state) {
        // Summing the lengths gives the lookups a result that DoNotOptimize can keep alive.
        for (const char* k : keys) length += XLocalization::Label(k).size();
    }
    benchmark::DoNotOptimize(length);
    // Divided by frames, not by labels: one allocation in each of the four lookups would read 4.
    state.counters["allocs/frame"] =
        static_cast<double>(allocationCount() - before) / static_cast<double>(state.iterations());
    // Language state is shared by the whole process, so it is cleared for whatever runs next.
    XLocalization::Reset();
    Device::setLanguageOverride(std::nullopt);
}
BENCHMARK(BM_HudLabels);

}  // namespace
}  // namespace ew::bench
