#pragma once
// The options the general commands (solve, sweep, ...) share: the six
// quantities as values with units, the unit system of values written
// without one and of answers, the K convention and the exponents.

#include <CLI/CLI.hpp>
#include <array>
#include <optional>
#include <string>

#include "engine/core/relation.h"

namespace demarre::cli {

struct GeneralOptions {
    std::array<std::optional<std::string>, engine::kQuantityCount> values;
    std::string units = "metric";
    std::optional<std::string> kUnits;
    std::optional<std::string> exponents;  // "D,B,M"
    std::optional<std::string> obliquity;  // "A"
    std::optional<int> digits;             // --digits: significant digits of printed numbers
};

// --digits N (1 to 17): significant digits of the numbers printed for
// reading; without it, each command's default.
void AddDigitsOption(CLI::App& app, GeneralOptions& options);

// --diameter ... --strike (when `withValues`), --units, --k-units,
// --exponents and --obliquity-exponent.
void AddGeneralOptions(CLI::App& app, GeneralOptions& options, bool withValues = true);

// The settings the options ask for; nothing, with `error` set, when --units,
// --k-units, --exponents or --obliquity-exponent is malformed (a usage error).
std::optional<engine::Settings> ReadSettings(const GeneralOptions& options, std::string& error);

// Reads `text` as a value of `quantity` under `settings`; nothing, with
// `error` naming the quantity, when it cannot be read or fails its physical
// check.
std::optional<engine::Measure> ReadValue(engine::Quantity quantity, const std::string& text,
                                         const engine::Settings& settings, std::string& error);

// Parses `argv` into `app`. On --help prints the help and returns 0; on a
// parse error prints it with the usage and returns 2; otherwise nothing.
std::optional<int> ParseOrExit(CLI::App& app, int argc, const char* const* argv);

}  // namespace demarre::cli
