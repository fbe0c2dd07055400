// Fuzzes the study reader, which reads files people hand around:
//  - it never crashes or hangs, whatever the bytes (the sanitizers watch);
//  - a study it accepts, written again, reads back equal, and writing
//    that gives the very same text;
//  - its settings are read as every front end reads them (a diameter
//    exponent's text standing in for --exponents' D,B,M too): usable
//    exponents, or a reason;
//  - what it accepts can be evaluated: the Solve, Sweep and Compare tabs'
//    results.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/settings_text.h"
#include "engine/study/study.h"
#include "engine/study/study_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace demarre::engine;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto study = ReadStudy(text, error);
    if (!study) {
        if (error.empty()) std::abort();
        return 0;
    }
    const std::string written = WriteStudy(*study);
    const auto back = ReadStudy(written, error);
    if (!back || !(*back == *study) || WriteStudy(*back) != written) std::abort();

    const auto usable = [&error](const std::optional<Settings>& settings) {
        return settings ? CheckExponents(settings->exponents).empty() : !error.empty();
    };
    error.clear();
    if (!usable(ReadSettings(study->settings, error))) std::abort();
    SettingsText list;
    error.clear();
    if (SplitExponents("--exponents", study->settings.exponents.diameter, list.exponents, error)) {
        if (!usable(ReadSettings(list, error))) std::abort();
    } else if (error.empty()) {
        std::abort();
    }

    EvaluateSolve(study->solve, study->settings);
    EvaluateSweep(study->sweep, study->settings, 1000);
    // Each shell costs a solve per point; a few are enough to cover the code.
    if (study->compare.shells.size() <= 4) EvaluateCompare(study->compare, study->settings);
    return 0;
}
