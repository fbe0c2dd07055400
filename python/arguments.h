#pragma once
// Python values as the engine's measures and settings: the keyword rules
// demarre.solve, sweep and fit share.
//
//   57, "16 in", numpy array, list --(ReadArgument)--> Argument
//   units=, k_units=, exponents=, obliquity_exponent= --(ReadSettings)--> Settings

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/relation.h"

namespace demarre::python {

namespace py = pybind11;

// One keyword's value: one measure, or an array of them.
struct Argument {
    bool isArray = false;
    engine::Measure value;  // when not an array
    // An array: either float64 numbers in `value.unit` (the caller's array
    // itself when it is already float64, never copied), or measures read
    // from strings, one per element.
    py::array numbers;
    std::vector<engine::Measure> measures;  // C order, of `shape`
    std::vector<py::ssize_t> shape;
    std::vector<py::ssize_t> strides;  // in bytes, of `numbers` or of `measures`

    const char* Data() const;
    py::ssize_t Size() const;
};

// Reads `value` for `quantity`: a number (in the default unit of
// `settings.units`), a string with an optional unit as on the command line
// ("16 in"), or an array or sequence of either. A string that cannot be read
// raises ValueError naming the quantity, or with `badTextIsNaN` reads as NaN
// (so the point it reaches is invalid).
Argument ReadArgument(engine::Quantity quantity, py::handle value, const engine::Settings& settings,
                      bool badTextIsNaN);

// The settings the keywords ask for; raises ValueError on an unknown unit
// system or an exponent that is not positive and finite.
engine::Settings ReadSettings(const std::string& units, const std::optional<std::string>& kUnits,
                              py::handle exponents, double obliquityExponent);

// "raise" -> false, "nan" -> true; anything else raises ValueError.
bool ReadErrors(const std::string& errors);

// The error type of an invalid value.
[[noreturn]] void ThrowValueError(const std::string& message);

}  // namespace demarre::python
