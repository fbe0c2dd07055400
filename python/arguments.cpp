/*
 * Turns Python keyword values into the engine's measures and settings, and raises Python
 * exceptions for what cannot be read. ReadArgument sends a lone value through ReadScalar, and
 * describes an array by a base pointer, a shape and byte strides, whether it holds numbers or
 * measures parsed from text. Numbers without a unit take their unit from the settings, so
 * ReadSettings has to run before ReadArgument. The work goes through Python's C API, so the caller
 * must hold the GIL.
 */
#include "python/arguments.h"

#include <cmath>
#include <limits>

#include "engine/core/settings_text.h"

namespace demarre::python {
namespace {

using engine::Measure;
using engine::Quantity;

engine::Unit DefaultUnit(Quantity quantity, const engine::Settings& settings) {
    return engine::AnswerUnit(quantity, settings);
}

// A string value, as the command line reads it.
Measure ReadText(Quantity quantity, const std::string& text, const engine::Settings& settings,
                 bool badTextIsNaN, const std::string& where) {
    const engine::QuantityInfo& info = engine::Info(quantity);
    std::string fault;
    const auto measure =
        engine::ParseMeasure(text, info.kind, DefaultUnit(quantity, settings), fault);
    if (measure) return *measure;
    if (badTextIsNaN)
        return {std::numeric_limits<double>::quiet_NaN(), DefaultUnit(quantity, settings)};
    ThrowValueError(std::string(info.name) + ": " + fault + where);
}

// Bytes count as text as well: float() would take b"57" but refuse b"16 in".
bool IsText(py::handle value) {
    return py::isinstance<py::str>(value) || py::isinstance<py::bytes>(value);
}

std::string Text(Quantity quantity, py::handle value, const std::string& where) {
    if (py::isinstance<py::bytes>(value)) return value.cast<std::string>();
    Py_ssize_t size = 0;
    const char* utf8 = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
    if (!utf8) {  // a lone surrogate, which has no UTF-8
        // The pending UnicodeEncodeError must go before repr() runs, as Python code should not be
        // called with an error set.
        PyErr_Clear();
        ThrowValueError(std::string(engine::Info(quantity).name) + ": " +
                        py::repr(value).cast<std::string>() + " is not valid Unicode text" + where);
    }
    // The buffer belongs to the str object, so it is copied; the explicit size keeps a NUL inside
    // the text from cutting it short.
    return {utf8, static_cast<std::size_t>(size)};
}

// One element: a string or something float() takes.
Measure ReadScalar(Quantity quantity, py::handle value, const engine::Settings& settings,
                   bool badTextIsNaN, const std::string& where) {
    if (IsText(value))
        return ReadText(quantity, Text(quantity, value, where), settings, badTextIsNaN, where);
    // None (or pandas' NA) in an object array is a missing value.
    if (badTextIsNaN &&
        (value.is_none() || py::type::of(value).attr("__name__").cast<std::string>() == "NAType"))
        return {std::numeric_limits<double>::quiet_NaN(), DefaultUnit(quantity, settings)};
    PyObject* number = PyNumber_Float(value.ptr());
    if (!number) {
        // Asked before PyErr_Clear wipes the answer. An int such as 10**400 overflows and is a bad
        // value (ValueError); other failures count as a wrong type (TypeError).
        const bool overflow = PyErr_ExceptionMatches(PyExc_OverflowError);
        PyErr_Clear();
        if (overflow)
            ThrowValueError(std::string(engine::Info(quantity).name) +
                            ": the number is too large for a double" + where);
        throw py::type_error(
            std::string(engine::Info(quantity).name) +
            ": expected a number, a string with a unit, or an array of them, not " +
            std::string(py::str(py::type::of(value).attr("__name__"))) + where);
    }
    const double x = PyFloat_AS_DOUBLE(number);
    Py_DECREF(number);
    return {x, DefaultUnit(quantity, settings)};
}

}  // namespace

void ThrowValueError(const std::string& message) {
    // A message quoting bytes that are not UTF-8 keeps them as escapes,
    // rather than coming out empty.
    PyObject* text = PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()),
                                          "backslashreplace");
    if (!text) throw py::error_already_set();
    // PyErr_SetObject takes its own reference, so ours is released before the throw, which then
    // picks up the error just set.
    PyErr_SetObject(PyExc_ValueError, text);
    Py_DECREF(text);
    throw py::error_already_set();
}

// The elements are doubles when `measures` is empty and Measures otherwise, so a caller must tell
// the two apart before stepping by `strides`. An empty array of strings also gives the pointer of
// `numbers`, but its Size() is 0.
const char* Argument::Data() const {
    return measures.empty() ? static_cast<const char*>(numbers.data())
                            : reinterpret_cast<const char*>(measures.data());
}

// Shape {2, 3} gives 6 and {0, 3} gives 0; a lone value has no axes and gives 1.
py::ssize_t Argument::Size() const {
    py::ssize_t size = 1;
    for (const py::ssize_t extent : shape) size *= extent;
    return size;
}

Argument ReadArgument(Quantity quantity, py::handle value, const engine::Settings& settings,
                      bool badTextIsNaN) {
    Argument argument;
    if (IsText(value) || py::isinstance<py::float_>(value) || py::isinstance<py::int_>(value)) {
        argument.value = ReadScalar(quantity, value, settings, badTextIsNaN, "");
        return argument;
    }
    // Arrays, sequences, pandas columns and numpy scalars alike; an array
    // that is already float64 comes back as itself.
    const py::module_ numpy = py::module_::import("numpy");
    // numpy picks the type: [57, "16 in"] becomes an array of strings, and its "57" is then read
    // as text in the default unit.
    py::array array = numpy.attr("asarray")(value);
    if (array.ndim() == 0) {
        argument.value = ReadScalar(quantity, array.attr("item")(), settings, badTextIsNaN, "");
        return argument;
    }
    argument.isArray = true;
    argument.value.unit = DefaultUnit(quantity, settings);
    argument.shape.assign(array.shape(), array.shape() + array.ndim());
    const char kind = array.dtype().kind();
    if (kind == 'U' || kind == 'S' || kind == 'O') {
        // Strings (or a mix of strings and numbers): read each as the command
        // line would, keeping its own unit.
        const py::ssize_t size = argument.Size();
        argument.measures.reserve(size);
        py::object flat = array.attr("ravel")();  // C order
        for (py::ssize_t i = 0; i < size; ++i)
            argument.measures.push_back(
                ReadScalar(quantity, flat[py::int_(i)], settings, badTextIsNaN,
                           " (at flat index " + std::to_string(i) + " of " +
                               std::string(engine::Info(quantity).name) + ")"));
        argument.strides.resize(argument.shape.size());
        py::ssize_t stride = sizeof(Measure);
        // Works from the last axis back, as ravel's C order lays the elements out: shape {2, 3}
        // gives strides of 3 and 1 times sizeof(Measure).
        for (std::size_t axis = argument.shape.size(); axis-- > 0;) {
            argument.strides[axis] = stride;
            stride *= argument.shape[axis];
        }
        return argument;
    }
    // Complex numbers are among those refused here, since astype would drop their imaginary part.
    if (kind != 'f' && kind != 'i' && kind != 'u' && kind != 'b')
        throw py::type_error(std::string(engine::Info(quantity).name) + ": an array of " +
                             std::string(py::str(array.dtype())) + " holds no numbers");
    if (!py::isinstance<py::array_t<double>>(array))  // native float64 only
        array = array.attr("astype")(py::dtype::of<double>());
    // Holding the array keeps its buffer alive as long as the Argument. Its strides may be
    // negative or leave gaps, as in a[::-1] or one column of a table, so the data must not be
    // taken as contiguous.
    argument.numbers = array;
    argument.strides.assign(array.strides(), array.strides() + array.ndim());
    return argument;
}

engine::Settings ReadSettings(const std::string& units, const std::optional<std::string>& kUnits,
                              py::handle exponents, double obliquityExponent) {
    // The unit systems as every front end reads them; the exponents come as
    // numbers, checked by the same rule.
    engine::SettingsText text;
    text.units = units;
    text.kUnits = kUnits;
    std::string error;
    const auto read = engine::ReadSettings(text, error);
    if (!read) ThrowValueError(error);
    engine::Settings settings = *read;
    if (py::isinstance<py::dict>(exponents)) {
        // As fit() gives them: {"diameter": D, "thickness": B, "weight": M}.
        const py::dict named = py::reinterpret_borrow<py::dict>(exponents);
        const std::array<std::pair<const char*, double*>, 3> keys = {
            {{"diameter", &settings.exponents.diameter},
             {"thickness", &settings.exponents.thickness},
             {"weight", &settings.exponents.weight}}};
        for (const auto& [key, target] : keys) {
            if (!named.contains(key))
                throw py::type_error(std::string("exponents as a dict needs the key '") + key +
                                     "'");
            *target = named[key].cast<double>();
        }
        // The three keys are known to be there by now, so another length means extra keys.
        if (py::len(named) != keys.size())
            throw py::type_error(
                "exponents as a dict takes only the keys diameter, thickness and weight");
    } else {
        // The borrow checks nothing; the test below decides, and its order matters, since len() is
        // asked once the value is known to be a sequence. Text is shut out because "123" is a
        // sequence of three as well.
        const py::sequence dbm = py::reinterpret_borrow<py::sequence>(exponents);
        if (!py::isinstance<py::sequence>(exponents) || IsText(exponents) || py::len(dbm) != 3)
            throw py::type_error(
                "exponents takes three numbers (D, B, M) or a dict as fit() gives them");
        settings.exponents.diameter = dbm[0].cast<double>();
        settings.exponents.thickness = dbm[1].cast<double>();
        settings.exponents.weight = dbm[2].cast<double>();
    }
    settings.exponents.obliquity = obliquityExponent;
    // Both forms bypass the engine's text reader, so one check covers them here, along with the
    // obliquity exponent.
    if (std::string fault = engine::CheckExponents(settings.exponents); !fault.empty())
        ThrowValueError(fault);
    return settings;
}

bool ReadErrors(const std::string& errors) {
    if (errors == "raise") return false;
    if (errors == "nan") return true;
    ThrowValueError("errors must be 'raise' or 'nan', not '" + errors + "'");
}

}  // namespace demarre::python
