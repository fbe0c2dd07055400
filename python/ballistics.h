#pragma once
// The range work in Python: demarre.trajectory, demarre.range_table and
// demarre.immune_zone (registered by AddBallistics).

#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace demarre::python {

namespace py = pybind11;

// The keywords the three functions share, as the command line's options.
struct GunKeywords {
    py::object diameter = py::none(), weight = py::none(), muzzle = py::none();
    std::optional<std::string> drag, table;
    std::optional<double> formFactor, bc, cd, seaLevelDensity, seaLevelTemperature;
    std::string atmosphere = "isa", gravity = "constant", rangeUnits = "m", units = "metric";
    std::optional<std::string> kUnits;
    py::object exponents = py::make_tuple(0.75, 0.7, 0.5);
    double obliquityExponent = 1;
    std::vector<std::pair<py::object, py::object>> match;  // (range, elevation)
    bool high = false;
    std::optional<double> kfactor, beltKfactor, deckKfactor;
    py::object beltInclination = py::float_(0.0), targetAngle = py::float_(0.0);
};

py::dict Trajectory(const GunKeywords& keywords, py::handle elevation, double interval);
py::dict RangeTable(const GunKeywords& keywords, py::object ranges, py::object elevations);
py::dict ImmuneZone(const GunKeywords& keywords, py::handle belt, py::handle deck);

void AddBallistics(py::module_& m);

}  // namespace demarre::python
