#include "python/points.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <thread>

#include "engine/core/range_warnings.h"

namespace demarre::python {
namespace {

using engine::kQuantityCount;
using engine::Measure;
using engine::Quantity;

using Extended = long double;
constexpr Extended kInvalid = std::numeric_limits<Extended>::quiet_NaN();  // no valid term is NaN

// Below this many points per thread, starting a thread costs more than it saves.
constexpr std::ptrdiff_t kPointsPerThread = 8192;
// About a quarter of a second of new points: how long an interrupt waits.
constexpr std::ptrdiff_t kPointsPerSlice = std::ptrdiff_t{1} << 20;

std::ptrdiff_t Product(const std::vector<std::ptrdiff_t>& extents) {
    std::ptrdiff_t size = 1;
    for (const std::ptrdiff_t extent : extents) size *= extent;
    return size;
}

bool SameBits(const Measure& a, const Measure& b) {
    return std::memcmp(&a.number, &b.number, sizeof a.number) == 0 && a.unit == b.unit;
}

Measure Element(const Column& column, const char* at) {
    if (column.measures) return *reinterpret_cast<const Measure*>(at);
    return {*reinterpret_cast<const double*>(at), column.value.unit};
}

// A column ready for the points: one term, a table of its elements' terms
// (for an array that broadcasts over many points), or its elements read
// point by point.
struct Terms {
    enum class Kind { constant, table, live } kind = Kind::constant;
    Extended constant = 0;
    std::vector<Extended> table;
    std::vector<std::ptrdiff_t> steps;  // per output axis: table entries or bytes
};

Terms Prepare(const Column& column, const engine::PointSolver& solver, Quantity q,
              std::ptrdiff_t points) {
    Terms terms;
    const auto term = [&](const Measure& m) {
        return solver.Valid(q, m) ? solver.Term(q, m) : kInvalid;
    };
    if (!column.data) {
        terms.constant = term(column.value);
        return terms;
    }
    const int dims = static_cast<int>(column.extents.size());
    const std::ptrdiff_t elements = Product(column.extents);
    if (elements * 4 > points) {
        terms.kind = Terms::Kind::live;
        terms.steps = column.strides;
        return terms;
    }
    // Each element's term, in C order of the array's own extents.
    terms.kind = Terms::Kind::table;
    terms.table.reserve(elements);
    std::vector<std::ptrdiff_t> index(dims, 0);
    for (std::ptrdiff_t e = 0; e < elements; ++e) {
        const char* at = column.data;
        for (int axis = 0; axis < dims; ++axis) at += index[axis] * column.strides[axis];
        terms.table.push_back(term(Element(column, at)));
        for (int axis = dims - 1; axis >= 0 && ++index[axis] == column.extents[axis]; --axis)
            index[axis] = 0;
    }
    terms.steps.assign(dims, 0);
    std::ptrdiff_t step = 1;
    for (int axis = dims - 1; axis >= 0; --axis) {
        if (column.extents[axis] != 1) terms.steps[axis] = step;
        step *= column.extents[axis];
    }
    return terms;
}

// The measure of `column` at flat output point `point`, for a message.
Measure MeasureAt(const Column& column, const std::vector<std::ptrdiff_t>& shape,
                  std::ptrdiff_t point) {
    if (!column.data) return column.value;
    const char* at = column.data;
    for (int axis = static_cast<int>(shape.size()) - 1; axis >= 0; --axis) {
        at += point % shape[axis] * column.strides[axis];
        point /= shape[axis];
    }
    return Element(column, at);
}

// Solves the points [begin, end) of `grid`; returns the first invalid one.
// Works in runs along the last axis, where each column's term is a constant,
// a walk through its table, or its array's elements read one by one.
GridFault SolveRange(const Grid& grid, const std::array<Terms, kQuantityCount>& terms,
                     const engine::PointSolver& solver, double* out, std::ptrdiff_t begin,
                     std::ptrdiff_t end) {
    GridFault fault;
    if (begin >= end) return fault;
    const int dims = static_cast<int>(grid.shape.size());
    const int last = dims - 1;  // -1 for a grid of one point
    const int unknown = engine::Index(grid.unknown);

    // The index of point `begin` along every axis, and where each column's
    // element for it lies (a table entry, or bytes into the array).
    std::vector<std::ptrdiff_t> index(dims);
    std::ptrdiff_t rest = begin;
    for (int axis = last; axis >= 0; --axis) {
        index[axis] = rest % grid.shape[axis];
        rest /= grid.shape[axis];
    }
    std::array<std::ptrdiff_t, kQuantityCount> position{};
    std::array<Extended, kQuantityCount> t{};
    std::vector<int> tables, lives;
    for (int q = 0; q < kQuantityCount; ++q) {
        if (q == unknown) continue;
        switch (terms[q].kind) {
            case Terms::Kind::constant:
                t[q] = terms[q].constant;
                continue;
            case Terms::Kind::table:
                tables.push_back(q);
                break;
            case Terms::Kind::live:
                lives.push_back(q);
                break;
        }
        for (int axis = 0; axis < dims; ++axis) position[q] += index[axis] * terms[q].steps[axis];
    }
    const auto stepAlong = [&](int q, int axis) { return axis < 0 ? 0 : terms[q].steps[axis]; };

    // A live column's last element, whose term t holds: a run of equal
    // elements (a column of one value, a meshgrid's rows) works its term
    // out once. The term is a function of the element alone.
    std::array<Measure, kQuantityCount> lastMeasure{};
    std::array<bool, kQuantityCount> haveLast{};
    for (std::ptrdiff_t i = begin; i < end;) {
        const std::ptrdiff_t run =
            dims == 0 ? 1 : std::min(end - i, grid.shape[last] - index[last]);
        for (std::ptrdiff_t j = 0; j < run; ++j) {
            for (const int q : tables) t[q] = terms[q].table[position[q] + j * stepAlong(q, last)];
            for (const int q : lives) {
                const Column& column = grid.columns[q];
                const Measure m =
                    Element(column, column.data + position[q] + j * stepAlong(q, last));
                if (!haveLast[q] || !SameBits(m, lastMeasure[q])) {
                    const Quantity quantity = static_cast<Quantity>(q);
                    t[q] = solver.Valid(quantity, m) ? solver.Term(quantity, m) : kInvalid;
                    lastMeasure[q] = m;
                    haveLast[q] = true;
                }
            }
            // A NaN answer is no answer, or an invalid term (NaN) went in.
            const Extended answer = solver.Combine(t);
            out[i + j] = solver.Answer(answer).value;  // NaN unless solved
            if (!std::isnan(answer)) continue;
            for (int q = 0; q < kQuantityCount; ++q) {
                if (q == unknown || !std::isnan(t[q])) continue;
                if (fault.index < 0)
                    fault = {i + j, static_cast<Quantity>(q),
                             MeasureAt(grid.columns[q], grid.shape, i + j)};
                if (grid.stopAtInvalid) return fault;
                break;
            }
        }
        i += run;
        if (dims == 0) break;
        // On along the last axis, then carry into the ones before it.
        for (const int q : tables) position[q] += run * stepAlong(q, last);
        for (const int q : lives) position[q] += run * stepAlong(q, last);
        index[last] += run;
        for (int axis = last; axis > 0 && index[axis] == grid.shape[axis]; --axis) {
            for (const auto* group : {&tables, &lives})
                for (const int q : *group)
                    position[q] +=
                        terms[q].steps[axis - 1] - grid.shape[axis] * terms[q].steps[axis];
            index[axis] = 0;
            ++index[axis - 1];
        }
    }
    return fault;
}

}  // namespace

std::ptrdiff_t Grid::Size() const { return Product(shape); }

GridFault SolveGrid(const Grid& grid, double* out, int threads,
                    const std::function<bool()>& interrupted) {
    const std::ptrdiff_t size = grid.Size();
    if (size == 0) return {};
    const engine::PointSolver solver(grid.settings, grid.unknown);
    std::array<Terms, kQuantityCount> terms;
    for (const Quantity q : engine::kAllQuantities)
        if (q != grid.unknown)
            terms[engine::Index(q)] = Prepare(grid.columns[engine::Index(q)], solver, q, size);

    const std::ptrdiff_t parts =
        std::clamp<std::ptrdiff_t>(size / kPointsPerThread, 1, std::max(threads, 1));
    std::vector<GridFault> faults(parts);
    std::vector<std::exception_ptr> failures(parts);
    const auto bound = [&](std::ptrdiff_t part) {
        return size / parts * part + std::min(part, size % parts);
    };
    std::atomic<bool> stop = false;
    const auto run = [&](std::ptrdiff_t part) {
        try {
            // Each thread its own solver, as PointSolver asks.
            const engine::PointSolver own = solver;
            // In slices, so that an interrupt is seen within a fraction of a
            // second (the calling thread asks, the others watch `stop`).
            for (std::ptrdiff_t begin = bound(part); begin < bound(part + 1) && !stop;) {
                const std::ptrdiff_t end = std::min(bound(part + 1), begin + kPointsPerSlice);
                const GridFault fault = SolveRange(grid, terms, own, out, begin, end);
                if (fault.index >= 0 && faults[part].index < 0) faults[part] = fault;
                if (fault.index >= 0 && grid.stopAtInvalid) break;
                begin = end;
                if (part == 0 && interrupted && interrupted()) stop = true;
            }
        } catch (...) {  // out of memory for a thread's remembered powers
            failures[part] = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    for (std::ptrdiff_t part = 1; part < parts; ++part) workers.emplace_back(run, part);
    run(0);
    for (std::thread& worker : workers) worker.join();
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
    if (stop) throw Interrupted();
    // The parts are in order: the first part with a fault holds the first.
    for (const GridFault& fault : faults)
        if (fault.index >= 0) return fault;
    return {};
}

std::array<bool, kQuantityCount> OutsideClassicRanges(const Grid& grid, const double* out) {
    const engine::ClassicRanges ranges(grid.settings);
    std::array<bool, kQuantityCount> outside{};
    for (const Quantity q : engine::kAllQuantities) {
        bool& flag = outside[engine::Index(q)];
        if (q == grid.unknown) {
            const engine::Unit unit = engine::AnswerUnit(q, grid.settings);
            const std::ptrdiff_t size = grid.Size();
            for (std::ptrdiff_t i = 0; i < size && !flag; ++i)
                flag = !std::isnan(out[i]) && ranges.Outside(q, {out[i], unit});
            continue;
        }
        const Column& column = grid.columns[engine::Index(q)];
        if (!column.data) {
            flag = ranges.Outside(q, column.value);
            continue;
        }
        // Every element once, however often it broadcasts.
        const int dims = static_cast<int>(column.extents.size());
        std::vector<std::ptrdiff_t> index(dims, 0);
        const std::ptrdiff_t elements = Product(column.extents);
        for (std::ptrdiff_t e = 0; e < elements && !flag; ++e) {
            const char* at = column.data;
            for (int axis = 0; axis < dims; ++axis) at += index[axis] * column.strides[axis];
            const Measure m = Element(column, at);
            flag = engine::PhysicalFault(q, m).empty() && ranges.Outside(q, m);
            for (int axis = dims - 1; axis >= 0 && ++index[axis] == column.extents[axis]; --axis)
                index[axis] = 0;
        }
    }
    return outside;
}

}  // namespace demarre::python
