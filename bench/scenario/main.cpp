// emberwing-bench: scenario benchmarks, run headless, one line of figures per run.
// Each scenario lives in its own file and registers itself (Scenario.h).

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Scenario.h"

namespace ew::bench {
namespace {
struct Entry {
    const char* usage;
    ScenarioFn fn;
};
std::map<std::string, Entry>& scenarios() {
    static std::map<std::string, Entry> s;
    return s;
}
}  // namespace

bool registerScenario(const char* name, const char* usage, ScenarioFn fn) {
    scenarios()[name] = {usage, fn};
    return true;
}

}  // namespace ew::bench

int main(int argc, char** argv) {
    auto& all = ew::bench::scenarios();
    if (argc > 1) {
        auto it = all.find(argv[1]);
        if (it != all.end()) return it->second.fn(std::vector<std::string>(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "usage: emberwing-bench SCENARIO [args]\n");
    for (const auto& [name, e] : all) std::fprintf(stderr, "  %s %s\n", name.c_str(), e.usage);
    return 2;
}
