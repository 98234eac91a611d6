#pragma once

#include <string>
#include <vector>

namespace ew::bench {

/// A scenario benchmark: `emberwing-bench NAME args…`. Prints one line of figures per run
/// and returns the process exit status.
using ScenarioFn = int (*)(const std::vector<std::string>& args);

/// Registers a scenario by name; use it from a static initialiser in the scenario's own file:
///   static const bool registered = registerScenario("swarm", "N: …", runSwarm);
bool registerScenario(const char* name, const char* usage, ScenarioFn fn);

}  // namespace ew::bench
