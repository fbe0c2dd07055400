// Fuzzes the scenario reader, which reads files people hand around:
//  - it never crashes or hangs, whatever the bytes (the sanitizers watch);
//  - a scenario it accepts, written again, reads back equal, and writing
//    that gives the very same text;
//  - what it accepts can be evaluated: the Solve, Sweep and Compare tabs'
//    results.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/study/scenario.h"
#include "engine/study/study.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace demarre::engine;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto scenario = ReadScenario(text, error);
    if (!scenario) {
        if (error.empty()) std::abort();
        return 0;
    }
    const std::string written = WriteScenario(*scenario);
    const auto back = ReadScenario(written, error);
    if (!back || !(*back == *scenario) || WriteScenario(*back) != written) std::abort();

    EvaluateSolve(scenario->solve, scenario->settings);
    EvaluateSweep(scenario->sweep, scenario->settings, 1000);
    // Each shell costs a solve per point; a few are enough to cover the code.
    if (scenario->compare.shells.size() <= 4)
        EvaluateCompare(scenario->compare, scenario->settings);
    return 0;
}
