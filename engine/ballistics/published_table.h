#pragma once
// A published range table used instead of integrating: ranges with their
// elevation, angle of fall, time of flight and striking velocity, read from
// CSV and interpolated between rows.
//
// Columns are found by name and unit suffix as `fit` finds its columns (any
// case, other columns ignored): `range` (`_m _km _yd _nmi`, required),
// `elevation` and `fall` (`_deg _rad`), `time` (`_s`), `strike` (`_m_s
// _ft_s`). A bare name takes the default unit (range: the caller's; strike:
// the unit system's; angles: degrees; time: seconds). An angle may come as
// degrees and minutes in two columns, `fall_deg,fall_min`, the degrees' sign
// being the angle's ("-0" and 12 is minus 0°12′). Only the elevation may be
// negative: a period table reads it against the sights, and may print the
// shortest ranges' below them.
// Lines whose first cell starts with '#' are comments (a table's source, say).
//
// Between rows each column is a monotone cubic (PCHIP: piecewise cubic
// Hermite with Fritsch–Carlson slopes, which never overshoots the rows) in
// range; a table of two or three rows is linear. Both go through every row
// exactly. Ranges outside the table are refused, never extrapolated.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/ballistics/range_model.h"
#include "engine/ballistics/range_units.h"
#include "engine/core/units.h"
#include "engine/io/byte_source.h"

namespace demarre::engine::ballistics {

struct PublishedColumns {
    bool elevation = false, fall = false, time = false, strike = false;
};

// Also a curve of impacts along range (First and Last are its first and last
// ranges), for the immune zone.
class PublishedTable final : public ImpactCurve {
public:
    // Reads the table; empty when read, otherwise why not, starting with
    // `name` ("table.csv: line 5: range 12000 yd does not increase ...").
    std::string Read(ByteSource& source, const std::string& name, RangeUnit rangeUnit,
                     UnitSystem units);
    std::string ReadFile(const std::string& path, RangeUnit rangeUnit, UnitSystem units);

    const PublishedColumns& Columns() const { return columns_; }
    std::size_t Rows() const { return range_.size(); }
    double FirstRange() const { return range_.front(); }  // m
    double LastRange() const { return range_.back(); }    // m
    // The row `i` as read, in SI units (NaN for an absent column).
    Impact Row(std::size_t i) const;
    // The interpolated impact at `range` (m); nothing outside the table.
    std::optional<Impact> At(double range) const override;
    double First() const override { return FirstRange(); }
    double Last() const override { return LastRange(); }

private:
    class Interpolant {
    public:
        void Build(const std::vector<double>& x, const std::vector<double>& y);
        double operator()(double x) const;

    private:
        std::function<double(double)> f_;
    };

    PublishedColumns columns_;
    std::vector<double> range_, elevation_, fall_, time_, strike_;
    Interpolant elevationAt_, fallAt_, timeAt_, strikeAt_;
};

}  // namespace demarre::engine::ballistics
