#include "engine/ballistics/published_table.h"

#include <fcntl.h>
#include <math.h>  // Boost 1.74's pchip calls isnan unqualified
#include <unistd.h>

#include <array>
#include <boost/math/interpolators/pchip.hpp>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/ballistics/table_rows.h"
#include "engine/core/columns.h"
#include "engine/io/csv_reader.h"

namespace demarre::engine::ballistics {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.141592653589793238462643383279502884;

// The table's columns, in the order of their slots below.
enum Slot { kRange, kElevation, kElevationMinutes, kFall, kFallMinutes, kTime, kStrike, kSlots };
constexpr std::array<std::string_view, kSlots> kSlotNames = {
    "range", "elevation", "elevation", "fall", "fall", "time", "strike"};

// How one column is read: which cell, and the factor to SI units.
struct ColumnRead {
    std::optional<std::size_t> cell;
    double factor = 1;
    std::string header;
};

// The slot and factor a header cell names; nothing when it is no column of
// ours. `error` is set when it is ours but its unit is of the wrong kind.
std::optional<std::pair<Slot, double>> HeaderSlot(const std::string& cell, RangeUnit rangeUnit,
                                                  UnitSystem units, std::string& error) {
    for (int s = 0; s < kSlots; ++s) {
        const std::string_view name = kSlotNames[s];
        if (!cell.starts_with(name)) continue;
        if (cell.size() > name.size() && cell[name.size()] != '_') continue;
        const std::string_view suffix = cell.size() > name.size()
                                            ? std::string_view(cell).substr(name.size() + 1)
                                            : std::string_view();
        const Slot slot = static_cast<Slot>(s);
        const bool minutes = suffix == "min";
        if (slot == kElevationMinutes || slot == kFallMinutes) {
            if (minutes) return std::pair{slot, kPi / (180 * 60)};
            continue;
        }
        if (minutes) continue;
        const auto wrong = [&](std::string_view expected) {
            error =
                "column '" + cell + "': " + std::string(name) + " takes " + std::string(expected);
            return std::nullopt;
        };
        switch (slot) {
            case kRange: {
                if (suffix.empty()) return std::pair{slot, Metres(rangeUnit)};
                const auto unit = RangeUnitBySymbol(suffix);
                if (!unit) return wrong("_m, _km, _yd or _nmi");
                return std::pair{slot, Metres(*unit)};
            }
            case kElevation:
            case kFall: {
                if (suffix.empty()) return std::pair{slot, kPi / 180};
                const auto unit = UnitByColumnSuffix(suffix);
                if (!unit || Info(*unit).kind != Kind::angle)
                    return wrong("_deg or _rad (and _min for minutes)");
                return std::pair{slot, static_cast<double>(ConversionFactor(*unit, Unit::radian))};
            }
            case kTime:
                if (suffix.empty() || suffix == "s") return std::pair{slot, 1.0};
                return wrong("_s");
            case kStrike: {
                const auto unit = suffix.empty() ? std::optional(DefaultUnit(Kind::speed, units))
                                                 : UnitByColumnSuffix(suffix);
                if (!unit || Info(*unit).kind != Kind::speed) return wrong("_m_s or _ft_s");
                return std::pair{
                    slot, static_cast<double>(ConversionFactor(*unit, Unit::metre_per_second))};
            }
            default:
                break;
        }
    }
    return std::nullopt;
}

}  // namespace

void PublishedTable::Interpolant::Build(const std::vector<double>& x,
                                        const std::vector<double>& y) {
    if (x.size() >= 4) {
        f_ = boost::math::interpolators::pchip<std::vector<double>>(std::vector<double>(x),
                                                                    std::vector<double>(y));
        return;
    }
    f_ = [x, y](double at) {
        std::size_t i = 1;
        while (i + 1 < x.size() && at > x[i]) ++i;
        if (at == x[i - 1]) return y[i - 1];
        if (at == x[i]) return y[i];
        return y[i - 1] + (at - x[i - 1]) / (x[i] - x[i - 1]) * (y[i] - y[i - 1]);
    };
}

double PublishedTable::Interpolant::operator()(double x) const { return f_ ? f_(x) : kNaN; }

std::string PublishedTable::Read(ByteSource& source, const std::string& name, RangeUnit rangeUnit,
                                 UnitSystem units) {
    columns_ = {};
    range_.clear(), elevation_.clear(), fall_.clear(), time_.clear(), strike_.clear();
    CsvReader reader(source);
    std::array<ColumnRead, kSlots> columns;
    bool header = true;
    for (std::string error;;) {
        const TableRow next = NextTableRow(reader, name, error);
        if (next == TableRow::end) break;
        if (next == TableRow::error) return error;
        const std::string where = name + ": line " + std::to_string(reader.Line()) + ": ";
        const auto& cells = reader.Cells();
        if (header) {
            for (std::size_t i = 0; i < cells.size(); ++i) {
                const std::string cell = LowerAscii(TrimBlanks(cells[i]));
                std::string error;
                const auto slot = HeaderSlot(cell, rangeUnit, units, error);
                if (!error.empty()) return where + error;
                if (!slot) continue;
                ColumnRead& column = columns[slot->first];
                if (column.cell)
                    return where + "two " + std::string(kSlotNames[slot->first]) + " columns: '" +
                           column.header + "' and '" + std::string(cells[i]) + "'";
                column = {i, slot->second, std::string(cells[i])};
            }
            if (!columns[kRange].cell)
                return where + "no range column (range_m, range_km, range_yd or range_nmi)";
            for (const auto& [minutes, degrees] :
                 {std::pair{kElevationMinutes, kElevation}, {kFallMinutes, kFall}})
                if (columns[minutes].cell && !columns[degrees].cell)
                    return where + "column '" + columns[minutes].header + "' without its degrees";
            columns_ = {columns[kElevation].cell.has_value(), columns[kFall].cell.has_value(),
                        columns[kTime].cell.has_value(), columns[kStrike].cell.has_value()};
            header = false;
            continue;
        }
        std::array<double, kSlots> row{};
        for (int s = 0; s < kSlots; ++s) {
            const ColumnRead& column = columns[s];
            if (!column.cell) continue;
            if (*column.cell >= cells.size()) return where + "no '" + column.header + "' cell";
            const std::string_view text = TrimBlanks(cells[*column.cell]);
            const std::optional<double> number = ParseNumber(text);
            // An elevation read against the sights may lie below them at the
            // shortest ranges; nothing else in a table is negative, not even
            // "-0" (which would make its minutes negative, below).
            const bool signedSlot = s == kElevation;
            if (!number || !std::isfinite(*number) || (!signedSlot && std::signbit(*number)))
                return where + column.header + " '" + std::string(text) + "' is not a number" +
                       (signedSlot ? "" : " at least 0");
            row[s] = *number * column.factor;
        }
        // Degrees and minutes are one angle with one sign, the degrees' (so
        // "-0" and 12 minutes is minus 12 minutes).
        const auto angle = [&](Slot degrees, Slot minutes) {
            return std::signbit(row[degrees]) ? row[degrees] - row[minutes]
                                              : row[degrees] + row[minutes];
        };
        const double range = row[kRange];
        if (!(range > 0)) return where + "range must be positive";
        if (!range_.empty() && !(range > range_.back()))
            return where + "range " + std::string(TrimBlanks(cells[*columns[kRange].cell])) +
                   " does not increase (ranges must be sorted, each once)";
        range_.push_back(range);
        elevation_.push_back(angle(kElevation, kElevationMinutes));
        fall_.push_back(angle(kFall, kFallMinutes));
        time_.push_back(row[kTime]);
        strike_.push_back(row[kStrike]);
        if (!(std::abs(elevation_.back()) < kPi / 2 && fall_.back() < kPi / 2))
            return where + "an elevation or fall of 90 degrees or more";
    }
    if (header) return name + ": no header";
    if (range_.size() < 2) return name + ": a table needs at least two rows";
    elevationAt_.Build(range_, elevation_);
    fallAt_.Build(range_, fall_);
    timeAt_.Build(range_, time_);
    strikeAt_.Build(range_, strike_);
    return {};
}

std::string PublishedTable::ReadFile(const std::string& path, RangeUnit rangeUnit,
                                     UnitSystem units) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "cannot open " + path + ": " + std::strerror(errno);
    FdSource source(fd);
    std::string error = Read(source, path, rangeUnit, units);
    ::close(fd);
    return error;
}

Impact PublishedTable::Row(std::size_t i) const {
    const auto value = [](bool present, double v) { return present ? v : kNaN; };
    return {value(columns_.elevation, elevation_[i]), range_[i], value(columns_.time, time_[i]),
            value(columns_.strike, strike_[i]), value(columns_.fall, fall_[i])};
}

std::optional<Impact> PublishedTable::At(double range) const {
    if (range_.empty() || !(range >= range_.front() && range <= range_.back())) return std::nullopt;
    const auto value = [&](bool present, const Interpolant& f) {
        return present ? f(range) : kNaN;
    };
    return Impact{value(columns_.elevation, elevationAt_), range, value(columns_.time, timeAt_),
                  value(columns_.strike, strikeAt_), value(columns_.fall, fallAt_)};
}

}  // namespace demarre::engine::ballistics
