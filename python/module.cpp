// The Python module `demarre`: the engine's exact solver for notebooks and
// scripts. Keywords become measures and settings (arguments.h), arrays are
// solved without the GIL on several threads (points.h), and the classic
// window's Go runs through the command line's own in-memory form.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "classic/go_form.h"
#include "engine/core/range_warnings.h"
#include "engine/core/relation.h"
#include "engine/core/sweep.h"
#include "engine/fit/fit.h"
#include "python/arguments.h"
#include "python/ballistics.h"
#include "python/points.h"

namespace demarre::python {
namespace {

using engine::Index;
using engine::kAllQuantities;
using engine::kQuantityCount;
using engine::Measure;
using engine::Quantity;

// Serves as the scalar answer for an invalid value under errors="nan", and as the mark of a
// skipped row in the residuals of fit.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// demarre.DemarreExtrapolationWarning, made when the module is.
PyObject* extrapolationWarning = nullptr;

// A value outside its classic range: a Python warning, which filters can
// silence or turn into an error.
void WarnExtrapolation(const std::string& message) {
    // PyErr_WarnEx returns -1 when a filter turns the warning into an error. The Python exception
    // is then already set, and error_already_set carries it out through the C++ frames. The caller
    // must hold the GIL. Stack level 1 attributes the warning to the Python line that made the
    // call, because a C++ function has no Python frame of its own.
    if (PyErr_WarnEx(extrapolationWarning, message.c_str(), 1) < 0) throw py::error_already_set();
}

// The warning of a grid's values outside their classic ranges, if any.
void WarnOutside(const engine::Settings& settings,
                 const std::array<bool, kQuantityCount>& outside) {
    // AppendNotes leaves the text empty when there is nothing to report, and that is the test for
    // staying silent. However many points of an array lie outside, the caller gets one warning for
    // the whole grid.
    std::string notes;
    engine::ClassicRanges(settings).AppendNotes(outside, notes);
    if (!notes.empty())
        WarnExtrapolation("values outside the classic ranges, where the relation was fitted (" +
                          notes + "): an extrapolation");
}

// The same spelling serves in error messages, as dict keys and as the prefix ReadAxis puts before
// a range string. QuantityByName has to accept it back, since Solve dereferences that lookup
// without a check.
std::string Name(Quantity quantity) { return std::string(engine::Info(quantity).name); }

// Writes a shape the way Python prints a tuple: {2, 3} gives "(2, 3)", {3} gives "(3,)" with the
// trailing comma, and no dimensions gives "()".
std::string ShapeText(const std::vector<py::ssize_t>& shape) {
    std::string text = "(";
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (i) text += ", ";
        text += std::to_string(shape[i]);
    }
    return text + (shape.size() == 1 ? ",)" : ")");
}

// hardware_concurrency may return 0 when the count is unknown, so the result is held to at least
// one thread.
int Threads() { return std::max(1u, std::thread::hardware_concurrency()); }

// The numpy broadcast of the arrays' shapes; ValueError naming the quantity
// whose shape does not fit.
std::vector<py::ssize_t> Broadcast(const std::array<Argument, kQuantityCount>& arguments) {
    // Grows the output shape one argument at a time, starting with no dimensions. Shapes are
    // aligned at their last dimension: (3, 1) followed by (4,) first gives {3, 1}, then the 4
    // meets the trailing 1 and the result is {3, 4}.
    std::vector<py::ssize_t> shape;
    for (const Quantity q : kAllQuantities) {
        const Argument& a = arguments[Index(q)];
        if (!a.isArray) continue;
        // Copied before the padding below, so that an error shows the shape the earlier quantities
        // had built and not one with leading ones added.
        const std::vector<py::ssize_t> before = shape;
        if (a.shape.size() > shape.size())
            shape.insert(shape.begin(), a.shape.size() - shape.size(), 1);
        for (std::size_t i = 0; i < a.shape.size(); ++i) {
            py::ssize_t& extent = shape[shape.size() - a.shape.size() + i];
            // An equal extent or a 1 fits without change. Otherwise the output extent must still
            // be 1 to be replaced, so (3,) against (4,) throws, while a zero-length dimension
            // against 1 makes the output extent 0.
            if (a.shape[i] == extent || a.shape[i] == 1) continue;
            if (extent != 1)
                ThrowValueError(Name(q) + " has shape " + ShapeText(a.shape) +
                                ", which does not broadcast with " + ShapeText(before));
            extent = a.shape[i];
        }
    }
    return shape;
}

// The column that walks `argument` over the output `shape`.
Column ColumnOf(const Argument& argument, const std::vector<py::ssize_t>& shape) {
    // Gives the argument one extent and one stride per output dimension, with extent 1 and stride
    // 0 wherever it does not vary. Example: an argument of shape (3, 1) in an output of (2, 3, 4)
    // has offset 1, so its extents become {1, 3, 1} and only the middle stride is nonzero. The
    // shape must come from Broadcast: with fewer dimensions than the argument the unsigned offset
    // would wrap.
    Column column;
    // Set for arrays too, because an array of plain numbers carries its unit here, as ReadAxis
    // also relies on.
    column.value = argument.value;
    // A scalar needs no walk: its one value stands for every point, and the extents and strides
    // keep their defaults.
    if (!argument.isArray) return column;
    column.data = argument.Data();
    column.measures = !argument.measures.empty();
    column.extents.assign(shape.size(), 1);
    column.strides.assign(shape.size(), 0);
    const std::size_t offset = shape.size() - argument.shape.size();
    for (std::size_t i = 0; i < argument.shape.size(); ++i) {
        if (argument.shape[i] == 1) continue;
        column.extents[offset + i] = argument.shape[i];
        column.strides[offset + i] = argument.strides[i];
    }
    return column;
}

// Finds the one quantity left as None, reads the other five, then takes one of two paths. All
// scalars go through engine::Solve and give a float. A single array among them sends everything
// through a broadcast Grid and SolveGrid and gives a float64 array. The two paths differ on
// failure: a point without an answer that is not an invalid input raises for scalars, but is NaN
// in an array.
py::object Solve(py::object diameter, py::object weight, py::object angle, py::object thickness,
                 py::object kfactor, py::object strike, const std::string& units,
                 const std::optional<std::string>& kUnits, py::object exponents,
                 double obliquityExponent, const std::string& errors) {
    const engine::Settings settings = ReadSettings(units, kUnits, exponents, obliquityExponent);
    const bool nanOnInvalid = ReadErrors(errors);
    const std::array<py::object, kQuantityCount> values = {diameter,  weight,  angle,
                                                           thickness, kfactor, strike};

    // Collects names instead of a count so the error can list them. Past the size test there are
    // none or at least two, which makes missing[0] and missing[1] valid in the second branch. With
    // three left out the message ends in "not 3 (first, second, ...)".
    std::vector<std::string> missing;
    for (const Quantity q : kAllQuantities)
        if (values[Index(q)].is_none()) missing.push_back(Name(q));
    if (missing.size() != 1)
        throw py::type_error("solve() needs exactly one quantity left as None, " +
                             (missing.empty() ? std::string("not none")
                                              : "not " + std::to_string(missing.size()) + " (" +
                                                    missing[0] + ", " + missing[1] +
                                                    (missing.size() > 2 ? ", ..." : "") + ")"));
    // The lookup cannot come back empty, since the name was produced by Name() from a real
    // quantity.
    const Quantity unknown = *engine::QuantityByName(missing[0]);

    // The unknown's slot keeps its default Argument. It must not read as an array, or Broadcast
    // would let it shape the output.
    std::array<Argument, kQuantityCount> arguments;
    bool anyArray = false;
    for (const Quantity q : kAllQuantities) {
        if (q == unknown) continue;
        arguments[Index(q)] = ReadArgument(q, values[Index(q)], settings, nanOnInvalid);
        anyArray = anyArray || arguments[Index(q)].isArray;
    }

    // Each case in this branch returns or throws, so the grid code below is reached only when at
    // least one argument is an array.
    if (!anyArray) {
        // One point: the very path of `demarre-cli solve`.
        engine::Problem problem;
        for (const Quantity q : kAllQuantities)
            if (q != unknown) problem.given[Index(q)] = arguments[Index(q)].value;
        const engine::Solution solution = engine::Solve(problem, settings);
        switch (solution.result.status) {
            case engine::Status::solved:
                // Warnings are issued before the value is returned. If a filter makes one an
                // error, it leaves here as an exception and no answer is given.
                for (const std::string& warning : solution.warnings) WarnExtrapolation(warning);
                return py::float_(solution.result.value);
            case engine::Status::invalid:
                // errors="nan" covers the invalid status only. Any other unsolved status goes to
                // the default case and raises in both modes.
                if (nanOnInvalid) return py::float_(kNaN);
                [[fallthrough]];
            default:
                ThrowValueError(solution.error);
        }
    }

    Grid grid;
    grid.settings = settings;
    grid.unknown = unknown;
    // With errors="raise" the first invalid point decides the outcome, so there is no use in
    // solving the rest. With "nan" the grid has to run to its end.
    grid.stopAtInvalid = !nanOnInvalid;
    const std::vector<py::ssize_t> shape = Broadcast(arguments);
    grid.shape.assign(shape.begin(), shape.end());
    for (const Quantity q : kAllQuantities)
        grid.columns[Index(q)] = ColumnOf(arguments[Index(q)], shape);
    // Allocated while the GIL is still held, because creating a numpy array is a Python call. The
    // solver then sees only the raw buffer.
    py::array_t<double> out(shape);
    GridFault fault;
    try {
        // The release sits inside the try so that unwinding destroys it, and takes the GIL back,
        // before the catch block runs. The handler touches Python's error state and must hold the
        // GIL.
        py::gil_scoped_release release;
        // Ctrl-C raises KeyboardInterrupt within a slice of points.
        fault = SolveGrid(grid, out.mutable_data(), Threads(), [] {
            // The callback needs the GIL for PyErr_CheckSignals and holds it only for this call. A
            // nonzero result means a signal handler raised. That exception stays set in Python
            // while Interrupted unwinds the C++ side.
            py::gil_scoped_acquire acquire;
            return PyErr_CheckSignals() != 0;
        });
    } catch (const Interrupted&) {
        throw py::error_already_set();  // the signal handler's exception, left set
    }
    // A non-negative index marks a fault. It counts points of the broadcast output in C order, not
    // of the array that held the bad value: for a (2, 3) result, index 4 is element [1, 1].
    if (fault.index >= 0 && !nanOnInvalid)
        ThrowValueError(engine::InvalidMessage(fault.field, fault.measure) + " at flat index " +
                        std::to_string(fault.index));
    // The braces start every flag at false. The scan reads the solved values as well as the given
    // ones, so it must follow SolveGrid. It runs without the GIL, in a block of its own so the
    // lock is back before WarnOutside calls Python.
    std::array<bool, kQuantityCount> outside{};
    {
        py::gil_scoped_release release;
        outside = OutsideClassicRanges(grid, out.data());
    }
    WarnOutside(settings, outside);
    return out;
}

// Runs one Go on a form that lives only for this call, so nothing carries over between calls. The
// texts go in by position, in the order diameter, weight, angle, thickness, kfactor, strike. The
// dict is read back from the form after Go, and so shows what the fields hold then.
py::dict Classic(const std::string& diameter, const std::string& weight, const std::string& angle,
                 const std::string& thickness, const std::string& kfactor,
                 const std::string& strike) {
    classic::GoForm form;  // a freshly opened window
    const classic::GoAnswer answer = form.Go({diameter, weight, angle, thickness, kfactor, strike});
    py::dict outcome;
    // The cast relies on the quantities being numbered from 0 to kQuantityCount - 1 without gaps.
    for (int f = 0; f < kQuantityCount; ++f) {
        const Quantity field = static_cast<Quantity>(f);
        outcome[py::str(std::string(classic::FieldName(field)))] = form.Text(field);
    }
    outcome["status"] = form.StatusText();
    // A field is named only when its check failed. Other outcomes leave "failed" as None and have
    // to be read from the status text.
    if (answer.outcome.kind == GoOutcome::Kind::CheckFailed)
        outcome["failed"] = std::string(classic::FieldName(answer.outcome.field));
    else
        outcome["failed"] = py::none();
    return outcome;
}

// One varied quantity: a range string as `sweep --vary` takes it, or values.
engine::Axis ReadAxis(Quantity quantity, py::handle values, const engine::Settings& settings) {
    // A string is tested for first, because it is a range to expand and not a single measure.
    // Putting the name in front builds the form the axis parser expects:
    // "1500ft/s:2500ft/s:250ft/s" for strike becomes "strike=1500ft/s:2500ft/s:250ft/s".
    if (py::isinstance<py::str>(values)) {
        const std::string text = values.cast<std::string>();
        engine::AxisReading parse = engine::ParseAxis(Name(quantity) + "=" + text, settings.units);
        if (!parse.axis) ThrowValueError(parse.fault.message);
        return *parse.axis;
    }
    const Argument argument = ReadArgument(quantity, values, settings, false);
    engine::Axis axis;
    axis.quantity = quantity;
    // A lone number becomes an axis of one value. Strings were read into measures that each carry
    // a unit, while plain numbers all take the unit held in argument.value.
    if (!argument.isArray) {
        axis.list.push_back(argument.value);
    } else if (!argument.measures.empty()) {
        axis.list = argument.measures;
    } else {
        // Flattening lets an array of any number of dimensions serve as an axis, and unchecked<1>
        // requires one dimension. [[1, 2], [3, 4]] is varied as 1, 2, 3, 4.
        const py::array flat = argument.numbers.attr("ravel")();
        const auto view = flat.cast<py::array_t<double>>().unchecked<1>();
        for (py::ssize_t i = 0; i < view.shape(0); ++i)
            axis.list.push_back({view(i), argument.value.unit});
    }
    // An empty array or sequence gets this far without an error, and an axis without values would
    // leave no points to solve.
    if (axis.list.empty()) ThrowValueError(Name(quantity) + ": no values to vary");
    return axis;
}

// Builds a SweepSpec from the varied axes and the fixed keywords, has the engine check it, then
// fills six equally long columns row by row. Unknown names and arrays given as fixed values are
// TypeErrors, as for a wrongly called Python function.
py::dict Sweep(py::dict vary, const std::string& units, const std::optional<std::string>& kUnits,
               py::object exponents, double obliquityExponent, py::kwargs given) {
    const engine::Settings settings = ReadSettings(units, kUnits, exponents, obliquityExponent);
    engine::SweepSpec spec;
    spec.settings = settings;
    // A dict iterates in insertion order, so the order in which the caller wrote the quantities
    // becomes the order of the axes, and with it the order of the rows.
    for (const auto& [key, values] : vary) {
        const std::string name = py::str(key);
        const auto q = engine::QuantityByName(name);
        if (!q) throw py::type_error("sweep(): vary names no quantity '" + name + "'");
        spec.axes.push_back(ReadAxis(*q, values, settings));
    }
    for (const auto& [key, value] : given) {
        const std::string name = py::str(key);
        const auto q = engine::QuantityByName(name);
        if (!q) throw py::type_error("sweep() got an unexpected keyword argument '" + name + "'");
        // An explicit None counts as not given, so kfactor=None can mark the quantity to solve.
        if (value.is_none()) continue;
        const Argument argument = ReadArgument(*q, value, settings, false);
        if (argument.isArray)
            throw py::type_error(
                name + ": a fixed value is one number or string; vary it to give several");
        spec.fixed[Index(*q)] = argument.value;
    }
    // Must pass before the points are counted and the columns allocated. Faults of a value or of
    // the grid's size become ValueError; the other kinds become TypeError.
    if (const auto fault = engine::CheckSweep(spec)) {
        if (fault->kind == engine::SweepFault::Kind::value ||
            fault->kind == engine::SweepFault::Kind::size)
            ThrowValueError(fault->message);
        throw py::type_error(fault->message);
    }
    const py::ssize_t points = engine::SweepPoints(spec);
    std::array<py::array_t<double>, kQuantityCount> columns;
    // Raw write positions into the arrays, taken while the GIL is held. The columns array keeps
    // the numpy objects alive while the sweep writes through these pointers.
    std::array<double*, kQuantityCount> at{};
    for (const Quantity q : kAllQuantities) {
        columns[Index(q)] = py::array_t<double>(points);
        at[Index(q)] = columns[Index(q)].mutable_data();
    }
    engine::SweepTally tally;
    {
        py::gil_scoped_release release;
        // The callback touches only doubles and the tally, so it needs no GIL. Each pointer moves
        // on by one per row without any locking, which depends on rows arriving one at a time, in
        // order, and no more of them than SweepPoints counted.
        engine::RunSweep(spec, [&](const engine::SweepRow& row) {
            for (int q = 0; q < kQuantityCount; ++q) *at[q]++ = row.values[q];
            tally.Add(row);
        });
    }
    // One warning sums up the whole sweep. It waits until the block above has taken the GIL back.
    if (tally.warned > 0) WarnExtrapolation(tally.WarningSummary());
    py::dict table;
    for (const Quantity q : kAllQuantities) table[py::str(Name(q))] = columns[Index(q)];
    return table;
}

// The observations of one quantity, one per row (a number broadcast to all).
std::vector<double> Observations(Quantity quantity, py::handle value,
                                 const engine::Settings& settings, py::ssize_t& rows) {
    // The rows parameter is shared across the calls for one fit: it is negative until the first
    // array sets it, and later arrays must match it. A scalar returns a single entry and leaves
    // rows alone; FitData repeats it afterwards.
    const Argument argument = ReadArgument(quantity, value, settings, false);
    std::vector<double> numbers;
    if (!argument.isArray) return {argument.value.number};
    if (argument.shape.size() != 1)
        ThrowValueError(Name(quantity) + ": fit takes one-dimensional columns, not shape " +
                        ShapeText(argument.shape));
    if (!argument.measures.empty())
        ThrowValueError(Name(quantity) +
                        ": fit takes numbers in the default unit of units=, not strings");
    // An array of length 1 is not stretched: beside a column of 5 rows it is an error. Only a
    // scalar is repeated.
    if (rows >= 0 && argument.shape[0] != rows)
        ThrowValueError(Name(quantity) + " has " + std::to_string(argument.shape[0]) +
                        " rows, not " + std::to_string(rows));
    rows = argument.shape[0];
    const auto view = argument.numbers.cast<py::array_t<double>>().unchecked<1>();
    numbers.resize(rows);
    for (py::ssize_t i = 0; i < rows; ++i) numbers[i] = view(i);
    return numbers;
}

// Reads five columns of equal length, drops the rows that fail a physical check, fits the rest
// without the GIL and returns the results as a dict. Row numbers from the caller's arrays travel
// with the kept rows, so residuals and the worst line refer to the input as it was passed.
py::dict FitData(py::object diameter, py::object weight, py::object angle, py::object thickness,
                 py::object strike, py::object free, const std::string& units,
                 const std::optional<std::string>& kUnits, py::object exponents,
                 double obliquityExponent) {
    engine::FitOptions options;
    options.settings = ReadSettings(units, kUnits, exponents, obliquityExponent);
    // A bare string is itself iterable. Without the wrapping, free="weight" would be read as the
    // names "w", "e", "i" and so on, and be rejected.
    if (py::isinstance<py::str>(free)) free = py::make_tuple(free);
    for (const py::handle name : free) {
        const std::string text = py::str(name);
        if (text == "diameter")
            options.free.diameter = true;
        else if (text == "thickness")
            options.free.thickness = true;
        else if (text == "weight")
            options.free.weight = true;
        else
            ThrowValueError("free: '" + text + "' is not one of diameter, thickness, weight");
    }

    // Each observed quantity as numbers, rows from the arrays given.
    constexpr std::array<Quantity, 5> observed = {Quantity::diameter, Quantity::weight,
                                                  Quantity::angle, Quantity::thickness,
                                                  Quantity::strike};
    // Must keep the order of observed, since both are indexed by the same c. An angle of None
    // stands for 0 on every row.
    const std::array<py::object, 5> values = {
        diameter, weight, angle.is_none() ? py::float_(0.0) : angle, thickness, strike};
    py::ssize_t rows = -1;
    std::array<std::vector<double>, 5> columns;
    for (std::size_t c = 0; c < observed.size(); ++c)
        columns[c] = Observations(observed[c], values[c], options.settings, rows);
    // No array was given at all, so the five scalars form a single observation.
    if (rows < 0) rows = 1;
    // A column of one entry beside a different row count can only come from a scalar, as
    // Observations has already rejected arrays of unequal length. If the arrays are empty, the
    // scalar columns become empty too.
    for (auto& column : columns)
        if (column.size() == 1 && rows != 1) column.assign(rows, column[0]);

    // Rows with a value that fails its physical check are skipped, as the
    // command line skips such lines.
    std::array<std::vector<double>, 5> kept;
    std::vector<std::int64_t> lines;
    std::vector<py::ssize_t> keptRow;
    std::int64_t skipped = 0;
    for (py::ssize_t row = 0; row < rows; ++row) {
        bool valid = true;
        // Stops at the first faulty quantity, so a row with several bad values is still counted
        // once.
        for (std::size_t c = 0; c < observed.size() && valid; ++c)
            valid = engine::PhysicalFault(
                        observed[c],
                        {columns[c][row], engine::AnswerUnit(observed[c], options.settings)})
                        .empty();
        if (!valid) {
            ++skipped;
            continue;
        }
        // A row is kept in all five columns or in none, which keeps them aligned.
        for (std::size_t c = 0; c < observed.size(); ++c) kept[c].push_back(columns[c][row]);
        // Records the row's place in the caller's arrays. With row 2 of 0 to 4 skipped, lines
        // holds 0, 1, 3, 4, and the fourth kept row still reports as 4.
        lines.push_back(row);
        keptRow.push_back(row);
    }
    engine::FitData data;
    // The third list in the same order as observed and values; a change to one needs the same
    // change in the others, or columns would land in the wrong field.
    engine::FitColumn* targets[] = {&data.diameter, &data.weight, &data.angle, &data.thickness,
                                    &data.strike};
    for (std::size_t c = 0; c < observed.size(); ++c)
        *targets[c] = {kept[c], engine::AnswerUnit(observed[c], options.settings)};
    data.lines = lines;

    engine::FitResult result;
    // Sized by the input rows, not the kept ones, and filled with NaN beforehand. Only fitted rows
    // are overwritten below, so skipped ones stay NaN and the array lines up with the caller's
    // columns.
    py::array_t<double> residuals(rows);
    std::fill_n(residuals.mutable_data(), rows, kNaN);
    {
        py::gil_scoped_release release;
        result = engine::Fit(data, options);
        // Residuals are taken only from a successful fit. A failure is raised after the block,
        // because building a Python exception needs the GIL.
        if (result.Ok()) {
            double* out = residuals.mutable_data();
            engine::ForEachResidual(data, options, result, [&](const engine::FitResidual& r) {
                // r.line is the original row number stored in lines, not a position among the kept
                // rows.
                out[r.line] = r.relative;
            });
        }
    }
    if (!result.Ok()) ThrowValueError(result.error);

    py::dict fit;
    fit["kfactor"] = result.kfactor;
    fit["k_convention"] = std::string(engine::Name(options.settings.kConvention));
    py::dict exponentsOut, fitted;
    // These three keys are the ones solve() accepts in its exponents argument, so renaming one
    // would break passing a fit's result straight on.
    exponentsOut["diameter"] = result.exponents.diameter;
    exponentsOut["thickness"] = result.exponents.thickness;
    exponentsOut["weight"] = result.exponents.weight;
    fitted["diameter"] = options.free.diameter;
    fitted["thickness"] = options.free.thickness;
    fitted["weight"] = options.free.weight;
    fit["exponents"] = exponentsOut;
    fit["obliquity_exponent"] = result.exponents.obliquity;
    fit["fitted"] = fitted;
    fit["rows_used"] = result.rowsUsed;
    fit["rows_skipped"] = skipped;
    fit["rms_log_residual"] = result.rmsLogResidual;
    fit["r_squared"] = result.rSquared;
    fit["worst_line"] = result.worstLine;
    fit["worst_relative_residual"] = result.worstRelativeResidual;
    // Turns an undetermined interval into None, using the standard error as the test. A fixed
    // exponent has a standard error of 0, which is finite, and so still gets a pair.
    const auto interval = [](const engine::FitUncertainty& u) -> py::object {
        if (!std::isfinite(u.standardError)) return py::none();
        return py::make_tuple(u.low, u.high);
    };
    // Passed on as it is, so it may be NaN where the interval beside it is None.
    fit["kfactor_standard_error"] = result.kfactorUncertainty.standardError;
    fit["kfactor_ci95"] = interval(result.kfactorUncertainty);
    py::dict standardErrors, ci95;
    standardErrors["diameter"] = result.diameterUncertainty.standardError;
    standardErrors["thickness"] = result.thicknessUncertainty.standardError;
    standardErrors["weight"] = result.weightUncertainty.standardError;
    ci95["diameter"] = interval(result.diameterUncertainty);
    ci95["thickness"] = interval(result.thicknessUncertainty);
    ci95["weight"] = interval(result.weightUncertainty);
    fit["exponents_standard_error"] = standardErrors;
    fit["exponents_ci95"] = ci95;
    fit["residuals"] = residuals;
    return fit;
}

}  // namespace
}  // namespace demarre::python

// Runs when the module is first imported. The warning class is made before any function is
// registered, because WarnExtrapolation uses the global pointer without checking it.
PYBIND11_MODULE(demarre, m) {
    namespace py = pybind11;
    using namespace pybind11::literals;
    using namespace demarre::python;

    // The call returns a new reference, which the global keeps for as long as the process runs.
    // Deriving from UserWarning lets ordinary warning filters apply to it.
    extrapolationWarning = PyErr_NewExceptionWithDoc(
        "demarre.DemarreExtrapolationWarning",
        "A value outside the classic range where the relation was fitted: the "
        "answer is an extrapolation.",
        PyExc_UserWarning, nullptr);
    if (!extrapolationWarning) throw py::error_already_set();
    // A py::handle does not take ownership. The module attribute gets its own reference, so
    // deleting the attribute from Python does not invalidate the global pointer.
    m.attr("DemarreExtrapolationWarning") = py::handle(extrapolationWarning);
    m.attr("__version__") = DEMARRE_VERSION;

    m.doc() =
        "The DeMarre relation V = K·d^D·b^B/(m^M·cos^A θ), solved exactly as demarre-cli does "
        "it.\n\n"
        "solve() gives any one of its six quantities from the other five, for numbers, strings\n"
        "with units (\"16 in\") or numpy arrays; sweep() and fit() are the command line's sweep\n"
        "and fit; classic() is one Go of the classic window; trajectory(), range_table() and\n"
        "immune_zone() are the command line's range work (range and zone).";

    // The names are matched to Solve's parameters by position, so both lists must change together.
    // The six quantities may be passed by position; everything after kw_only must be named.
    m.def("solve", &Solve, "diameter"_a = py::none(), "weight"_a = py::none(),
          "angle"_a = py::none(), "thickness"_a = py::none(), "kfactor"_a = py::none(),
          "strike"_a = py::none(), py::kw_only(), "units"_a = "metric", "k_units"_a = py::none(),
          "exponents"_a = py::make_tuple(0.75, 0.7, 0.5), "obliquity_exponent"_a = 1.0,
          "errors"_a = "raise",
          R"doc(Solve the relation for the one quantity left as None.

Each value is a number in the default unit of `units` (metric: mm, kg, deg,
K, m/s; imperial: in, lb, deg, K, ft/s), a string with a unit as on the
command line ("16 in", "2500ft/s", "0.3 rad"), or an array or sequence of
either. The answer is in the default unit of `units`.

Scalars give a float. Arrays broadcast like numpy and give a float64 array
of the broadcast shape; they are solved without the GIL, on every core for
large arrays, and a float64 array is read where it lies, never copied.

units: "metric" or "imperial".
k_units: the K convention, "metric" (dm, kg, m/s) or "imperial" (in, lb,
    ft/s). The rule, everywhere: K's convention follows `units` unless
    k_units sets it apart. With the classic exponents an imperial K is
    0.6678225 times the metric K of the same shot.
exponents: (D, B, M), the powers of diameter, thickness and weight, or the
    dict fit() returns ({"diameter": D, "thickness": B, "weight": M}).
obliquity_exponent: A, the power of cos(angle).
errors: "raise" raises ValueError for an invalid value (naming the
    quantity, and for arrays the flat index of the first bad point);
    "nan" gives NaN there instead.

An angle that no obliquity can give (the plate is not perforated even at
0°) is NaN in an array and a ValueError for scalars; so is an answer too
large or small for a double. Leaving out other than exactly one quantity
raises TypeError. The values agree bit for bit with `demarre-cli solve`.

A value (given or solved) outside the classic range where the relation was
fitted gives a DemarreExtrapolationWarning (a UserWarning), in the units of
`units`; K's range (2000 to 3000 for a metric K, 1335.6 to 2003.5 for an
imperial one) is checked only with the classic exponents. Silence it with
warnings.simplefilter("ignore", demarre.DemarreExtrapolationWarning).)doc");

    // The defaults are texts and not numbers because the window's fields are parsed from text. A
    // caller passing a float gets a TypeError from the binding.
    m.def("classic", &Classic, "diameter"_a = "57", "weight"_a = "3.14", "angle"_a = "0",
          "thickness"_a = "114", "kfactor"_a = "2400", "strike"_a = "",
          R"doc(One "Go" of the classic window on six field texts.

The texts are read exactly as if typed into the window's fields (ranges,
number grammar and all); leave exactly one of thickness, kfactor and strike
empty. Returns a dict with the six field texts after Go (keys diameter,
weight, angle, thickness, kfactor, strike, the solved one with its
padding), "status" (the status bar's text) and "failed" (the field whose
check failed, or None). The outcome is the window's and `demarre-cli`'s.)doc");

    // Keywords not listed here fall into Sweep's kwargs and are looked up as quantities. A new
    // setting therefore has to be registered by name, or it would be rejected as an unexpected
    // argument.
    m.def("sweep", &Sweep, "vary"_a, py::kw_only(), "units"_a = "metric", "k_units"_a = py::none(),
          "exponents"_a = py::make_tuple(0.75, 0.7, 0.5), "obliquity_exponent"_a = 1.0,
          R"doc(Solve the relation over a grid, as `demarre-cli sweep` does.

vary: a dict of one or two quantities to their values: an array or sequence
    (numbers in the default unit, or strings with units), or a range string
    as --vary takes it ("1500ft/s:2500ft/s:250ft/s", stop included when a
    step lands on it). The first varies slowest.
The other quantities are keywords (numbers or strings with units); exactly
one quantity must be neither given nor varied: it is solved at every point.

Returns a dict of six float64 arrays, one per quantity in the order
diameter, weight, angle, thickness, kfactor, strike, one entry per point in
the default units of `units`. The solved one is NaN where a point has no
answer (an invalid varied value, or no angle). A fixed value that is
invalid raises ValueError; a wrong set of quantities, TypeError. Points
outside the classic ranges give one DemarreExtrapolationWarning with their
count and quantities. K's convention follows `units` unless k_units sets it
apart, as in solve().)doc");

    // The five observations have no default, so an angle of None must be passed explicitly. The
    // empty tuple for free means that K alone is fitted and the exponents stay as given.
    m.def("fit", &FitData, "diameter"_a, "weight"_a, "angle"_a, "thickness"_a, "strike"_a,
          py::kw_only(), "free"_a = py::tuple(), "units"_a = "metric", "k_units"_a = py::none(),
          "exponents"_a = py::make_tuple(0.75, 0.7, 0.5), "obliquity_exponent"_a = 1.0,
          R"doc(Fit K (and any free exponents) to observed strike velocities, as `demarre-cli fit`.

The five observations are one-dimensional arrays of equal length (or
numbers, the same for every row) in the default units of `units`; angle may
be None (0°). A row with a value that fails its physical check is skipped
and counted. K is fitted by least squares on ln V; `free` names exponents
to fit too, any of "diameter", "thickness", "weight".

Returns a dict with the keys of `fit --json` (kfactor, k_convention,
exponents, obliquity_exponent, fitted, rows_used, rows_skipped,
rms_log_residual, r_squared, worst_line, worst_relative_residual), where
worst_line is the worst row's index in the arrays, and "residuals": each
row's relative residual (observed − model) / model, NaN for skipped rows.
"exponents" can be passed as it is to solve(exponents=...).

Each fitted parameter's uncertainty, from the least-squares covariance of
the log-space fit with Student's t: kfactor_standard_error and kfactor_ci95
(low, high), exponents_standard_error and exponents_ci95 (dicts by
exponent; a fixed exponent has 0 and its own value twice). Without a spare
row (as many rows as unknowns) the errors are NaN and the intervals None.

K is in the convention k_convention: it follows `units` unless k_units sets
it apart. Data that cannot determine the fit raises ValueError saying why.)doc");

    // The warning pointer belongs to this file's unnamed namespace and cannot be named from there,
    // but the module attribute is already set when this runs.
    AddBallistics(m);
}
