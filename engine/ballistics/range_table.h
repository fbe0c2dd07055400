#pragma once
// A range table from either source of impacts, the way every front end
// makes one:
//
//   DragSpec --(ApplyDrag)--> the gun's drag table and form factor
//   Gun + branch, or a PublishedTable --(ImpactSource)--> impacts at ranges or elevations
//   impacts + PlateSetup --(Penetrator)--> belt and deck perforated
//
// Errors name the quantity, with ranges in the caller's unit.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ballistics/penetration.h"
#include "engine/ballistics/published_table.h"
#include "engine/ballistics/range_units.h"

namespace demarre::engine::ballistics {

// How the drag is given: a built-in table's name or a CSV file's path, and
// at most one of a form factor, a ballistic coefficient (lb/in²) or a
// constant drag coefficient (which needs no table).
struct DragSpec {
    std::string table;  // "G1", "KD8", "drag.csv"; empty only with constantCd
    std::optional<double> formFactor, ballisticCoefficient, constantCd;
};

// Sets `gun`'s drag and form factor from `spec` (the diameter and mass must
// be set for a ballistic coefficient). Empty when done, otherwise why not
// ("drag: unknown table 'G9' (G1, G2, ... or a CSV file)").
std::string ApplyDrag(const DragSpec& spec, Gun& gun);

// "19,600 yd", "36.12 km": a range as a person reads it.
std::string RangeText(double metres, RangeUnit unit);

class ImpactSource {
public:
    ImpactSource(const Gun& gun, Branch branch);  // `gun` must pass CheckGun
    explicit ImpactSource(std::shared_ptr<const PublishedTable> table);

    bool IsTable() const { return table_ != nullptr; }
    // The published table read, or null for a gun.
    const PublishedTable* Table() const { return table_.get(); }
    // The impact at `range` m; nothing, with `error` set, past the maximum
    // range (or outside the table).
    std::optional<Impact> AtRange(double range, RangeUnit unit, std::string& error) const;
    // The impact at `elevation` rad (a gun only).
    std::optional<Impact> AtElevation(double elevation, std::string& error) const;
    // The impacts along range, for the immune zone.
    const ImpactCurve& Curve() const;
    // The greatest range (m) there is an impact at; NaN when it cannot be found.
    double MaximumRange() const;

private:
    std::shared_ptr<const RangeModel> model_;
    Branch branch_ = Branch::low;
    std::shared_ptr<const PublishedTable> table_;
};

}  // namespace demarre::engine::ballistics
