#include "python/points.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <thread>

namespace demarre::python {
namespace {

using engine::kQuantityCount;
using engine::Measure;
using engine::Quantity;

using Extended = long double;
constexpr Extended kInvalid = std::numeric_limits<Extended>::quiet_NaN();  // no valid term is NaN

// Below this many points per thread, starting a thread costs more than it saves.
constexpr std::ptrdiff_t kPointsPerThread = 8192;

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

Terms Prepare(const Column& column, const engine::PointSolver& solver, Quantity q, std::ptrdiff_t points) {
    Terms terms;
    const auto term = [&](const Measure& m) { return solver.Valid(q, m) ? solver.Term(q, m) : kInvalid; };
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
        for (int axis = dims - 1; axis >= 0 && ++index[axis] == column.extents[axis]; --axis) index[axis] = 0;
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
Measure MeasureAt(const Column& column, const std::vector<std::ptrdiff_t>& shape, std::ptrdiff_t point) {
    if (!column.data) return column.value;
    const char* at = column.data;
    for (int axis = static_cast<int>(shape.size()) - 1; axis >= 0; --axis) {
        at += point % shape[axis] * column.strides[axis];
        point /= shape[axis];
    }
    return Element(column, at);
}

// Solves the points [begin, end) of `grid`; returns the first invalid one.
GridFault SolveRange(const Grid& grid, const std::array<Terms, kQuantityCount>& terms,
                     const engine::PointSolver& solver, double* out, std::ptrdiff_t begin, std::ptrdiff_t end) {
    GridFault fault;
    if (begin >= end) return fault;
    const int dims = static_cast<int>(grid.shape.size());
    const int unknown = engine::Index(grid.unknown);

    // The index of point `begin` along every axis, and where each column's
    // element for it lies (a table entry, or bytes into the array).
    std::vector<std::ptrdiff_t> index(dims);
    std::ptrdiff_t rest = begin;
    for (int axis = dims - 1; axis >= 0; --axis) {
        index[axis] = rest % grid.shape[axis];
        rest /= grid.shape[axis];
    }
    std::array<std::ptrdiff_t, kQuantityCount> position{};
    for (int q = 0; q < kQuantityCount; ++q)
        if (terms[q].kind != Terms::Kind::constant)
            for (int axis = 0; axis < dims; ++axis) position[q] += index[axis] * terms[q].steps[axis];

    std::array<Extended, kQuantityCount> t{};
    // A live column's last element, whose term t holds: a run of equal
    // elements (a column of one value, a meshgrid's rows) works its term
    // out once. The term is a function of the element alone.
    std::array<Measure, kQuantityCount> last{};
    std::array<bool, kQuantityCount> haveLast{};
    for (std::ptrdiff_t i = begin; i < end; ++i) {
        int invalid = -1;
        for (int q = 0; q < kQuantityCount && invalid < 0; ++q) {
            if (q == unknown) continue;
            const Terms& column = terms[q];
            switch (column.kind) {
                case Terms::Kind::constant: t[q] = column.constant; break;
                case Terms::Kind::table: t[q] = column.table[position[q]]; break;
                case Terms::Kind::live: {
                    const Measure m = Element(grid.columns[q], grid.columns[q].data + position[q]);
                    if (!haveLast[q] || !SameBits(m, last[q])) {
                        t[q] = solver.Valid(static_cast<Quantity>(q), m) ? solver.Term(static_cast<Quantity>(q), m)
                                                                         : kInvalid;
                        last[q] = m;
                        haveLast[q] = true;
                    }
                    break;
                }
            }
            if (std::isnan(t[q])) invalid = q;
        }
        if (invalid < 0) {
            out[i] = solver.Answer(solver.Combine(t)).value;  // NaN unless solved
        } else {
            out[i] = std::numeric_limits<double>::quiet_NaN();
            if (fault.index < 0) {
                const Quantity field = static_cast<Quantity>(invalid);
                fault = {i, field, MeasureAt(grid.columns[invalid], grid.shape, i)};
                if (grid.stopAtInvalid) break;
            }
        }
        // The next point along the axes, last fastest.
        for (int axis = dims - 1; axis >= 0; --axis) {
            for (int q = 0; q < kQuantityCount; ++q)
                if (terms[q].kind != Terms::Kind::constant) position[q] += terms[q].steps[axis];
            if (++index[axis] < grid.shape[axis]) break;
            for (int q = 0; q < kQuantityCount; ++q)
                if (terms[q].kind != Terms::Kind::constant) position[q] -= grid.shape[axis] * terms[q].steps[axis];
            index[axis] = 0;
        }
    }
    return fault;
}

}  // namespace

std::ptrdiff_t Grid::Size() const { return Product(shape); }

GridFault SolveGrid(const Grid& grid, double* out, int threads) {
    const std::ptrdiff_t size = grid.Size();
    if (size == 0) return {};
    const engine::PointSolver solver(grid.settings, grid.unknown);
    std::array<Terms, kQuantityCount> terms;
    for (const Quantity q : engine::kAllQuantities)
        if (q != grid.unknown) terms[engine::Index(q)] = Prepare(grid.columns[engine::Index(q)], solver, q, size);

    const std::ptrdiff_t parts = std::clamp<std::ptrdiff_t>(size / kPointsPerThread, 1, std::max(threads, 1));
    std::vector<GridFault> faults(parts);
    std::vector<std::exception_ptr> failures(parts);
    const auto bound = [&](std::ptrdiff_t part) { return size / parts * part + std::min(part, size % parts); };
    const auto run = [&](std::ptrdiff_t part) {
        try {
            // Each thread its own solver, as PointSolver asks.
            const engine::PointSolver own = solver;
            faults[part] = SolveRange(grid, terms, own, out, bound(part), bound(part + 1));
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
    // The parts are in order: the first part with a fault holds the first.
    for (const GridFault& fault : faults)
        if (fault.index >= 0) return fault;
    return {};
}

}  // namespace demarre::python
