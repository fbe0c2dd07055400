#pragma once
// A range table or an immune zone asked for in text, as every front end takes
// it (the command line's options, a study's range section, the workbench's
// Range tab), and what each gives, worked out in one place:
//
//   RangeRequest --(MakeRangeTable)--> RangeTable --(RangeCsv)--> what `range` writes
//   RangeRequest --(MakeZone)--> Zone: the sentence `zone` prints, the curves it draws
//
// A fault names the input, and says which field of the request it is in (the
// keys of a study's range section: "diameter", "ranges", "belt").

#include <optional>
#include <string>
#include <vector>

#include "engine/ballistics/penetration.h"

namespace demarre::engine::ballistics {

struct RangeRequest {
    // The settings, as --units, --k-units, --exponents (D,B,M) and
    // --obliquity-exponent take them.
    std::string units = "metric";
    std::optional<std::string> kUnits, exponents, obliquity;
    // The gun and its drag; an absent text is an option left out.
    std::optional<std::string> diameter, weight, muzzle, drag, formFactor, bc, cd;
    std::string atmosphere = "isa", gravity = "constant", rangeUnits = "m";
    std::optional<std::string> seaLevelDensity, seaLevelTemperature;  // kg/m³, K
    std::optional<std::string> table, matchFile;  // paths as they are to be opened
    std::vector<std::string> match;               // "RANGE=ELEVATION"
    bool high = false;
    // The plates.
    std::optional<std::string> kfactor, beltKfactor, deckKfactor, deckExponents, deckObliquity;
    std::string beltInclination = "0", targetAngle = "0";
    // The table's rows (neither: a published table's own rows).
    std::optional<std::string> ranges, elevations;
    // The zone's plates.
    std::string belt, deck;
};

// Why a request gives nothing.
struct RangeFault {
    std::string message;  // names the input: "muzzle velocity must be positive ..."
    bool usage = false;   // a request that does not hang together (`give --ranges ...`)
    std::string field;    // the request's field at fault, when one is ("muzzle"); else empty
    bool operator==(const RangeFault&) const = default;
};

struct RangeTable {
    std::optional<RangeFault> fault;  // set: nothing else is, but `fitted`
    // "range_yd", "elevation_deg", "time_s", "strike_ft_s", "fall_deg", and
    // with a K "belt_in", "deck_in".
    std::vector<std::string> columns;
    std::vector<std::vector<double>> rows;  // in the columns' units; NaN where there is no value
    std::string rangeSymbol, lengthSymbol;  // "yd", "in"
    // For `--json`: the inputs used, and the form factor (a number, an
    // object per elevation, or null for a published table), as JSON texts.
    std::string inputsJson, formFactorJson;
    // "form factor 0.93 (fitted)" when it was fitted to published figures.
    std::string fitted;
};

// With `wantPlates` a request without a K is refused, as for a chart of the
// plates.
RangeTable MakeRangeTable(const RangeRequest& request, bool wantPlates = false);

// The table as `range` writes it: every number as the shortest text that
// reads back as the same double, or to `digits` significant digits.
std::string RangeCsv(const RangeTable& table, std::optional<int> digits = std::nullopt);

struct Zone {
    std::optional<RangeFault> fault;  // set: nothing else is, but `fitted`
    ImmuneZone zone;
    std::string verdict;                                 // "immune from 30,363 yd to 33,890 yd"
    std::string rangeSymbol, lengthSymbol, speedColumn;  // "yd", "in", "strike_ft_s"
    // In those units: the plates, the limits, and with `curvePoints` the
    // belt and deck perforated along the curve (to the maximum range, or over
    // the table).
    double belt = 0, deck = 0, inner = 0, outer = 0, innerStrike = 0, outerStrike = 0;
    std::vector<double> range, beltPerforated, deckPerforated;
    std::string inputsJson, formFactorJson, fitted;
};

// The zone of the request's belt and deck, with the curve drawn at
// `curvePoints` + 1 points (none when 0).
Zone MakeZone(const RangeRequest& request, int curvePoints = 0);

}  // namespace demarre::engine::ballistics
