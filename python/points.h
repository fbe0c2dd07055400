#pragma once
// The array side of demarre.solve, free of Python: every point of a
// broadcast grid solved by engine::PointSolver, on several threads.
//
//   numpy arrays (strides, no copy) and scalars --> Grid
//   Grid --(SolveGrid, threads, no GIL)--> float64 output, first bad point

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/core/relation.h"

namespace demarre::python {

// One quantity's values over the output grid: one measure, or a strided
// view of an array (doubles in one unit, or measures read from strings).
struct Column {
    const char* data = nullptr;  // first element; null for one value
    // Along each output axis: the array's extent (1 where it is broadcast)
    // and the bytes from one element to the next (0 where broadcast).
    std::vector<std::ptrdiff_t> extents;
    std::vector<std::ptrdiff_t> strides;
    bool measures = false;  // elements are engine::Measure, not double
    engine::Measure value;  // the one value; for doubles, value.unit is their unit
};

struct Grid {
    std::vector<std::ptrdiff_t> shape;                   // of the output, C order
    std::array<Column, engine::kQuantityCount> columns;  // the unknown's is unused
    engine::Settings settings;
    engine::Quantity unknown = engine::Quantity::strike;
    bool stopAtInvalid = true;  // stop at the first invalid point (it raises)

    std::ptrdiff_t Size() const;
};

// The first point with an invalid value, if any.
struct GridFault {
    std::ptrdiff_t index = -1;  // flat, C order; -1 when every point was valid
    engine::Quantity field = engine::Quantity::diameter;
    engine::Measure measure;
};

// Thrown by SolveGrid when `interrupted` said so.
struct Interrupted {};

// Solves every point of `grid` into `out` (C order): the answer in its
// answer unit, NaN where a value is invalid or there is no answer, each
// exactly as PointSolver::Solve gives it. Each element of an array that
// broadcasts over many points has its term worked out once, not once per
// point. Splits the points among up to `threads` threads when there are
// enough of them. Between slices of points the calling thread asks
// `interrupted` (when given); true stops every thread and throws Interrupted.
GridFault SolveGrid(const Grid& grid, double* out, int threads,
                    const std::function<bool()>& interrupted = {});

// Which quantities have a value outside its classic range (ClassicRanges):
// any element of a given column, or any answer in `out` (NaN is none).
std::array<bool, engine::kQuantityCount> OutsideClassicRanges(const Grid& grid, const double* out);

}  // namespace demarre::python
