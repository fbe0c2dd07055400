/*
 * Tests values against the classic ranges and words the warnings. The constructor works out the
 * limits and conversion factors from the settings, Outside makes the decision, and Warning and
 * AppendNotes put it into words with RangeText. ClassicRangesFor keeps one such object per thread
 * and rebuilds it when the settings differ from those of the last call.
 */
#include "engine/core/range_warnings.h"

#include <limits>
#include <utility>

namespace demarre::engine {

ClassicRanges::ClassicRanges(const Settings& settings) : settings_(settings) {
    for (const Quantity q : kAllQuantities) {
        const QuantityInfo& info = Info(q);
        if (info.kind == Kind::factor) {
            // With other exponents K's limits stay empty, and Outside then answers false for it.
            if (const auto k = PlausibleKRange(settings.kConvention, settings.exponents))
                limits_[Index(q)] = std::array<long double, 2>{k->min, k->max};
            continue;
        }
        const long double factor =
            ConversionFactor(DefaultUnit(info.kind, UnitSystem::metric), AnswerUnit(q, settings));
        limits_[Index(q)] =
            std::array<long double, 2>{info.classicMin * factor, info.classicMax * factor};
        // Filled for every unit, because a measure may come in a unit other than the answer unit.
        for (int u = 0; u < kUnitCount; ++u)
            toClassic_[Index(q)][u] =
                ConversionFactor(static_cast<Unit>(u), DefaultUnit(info.kind, UnitSystem::metric));
    }
}

bool ClassicRanges::Outside(Quantity q, const Measure& m) const {
    const auto& limits = limits_[Index(q)];
    if (!limits) return false;
    const QuantityInfo& info = Info(q);
    // K against its limits in its own convention (exact for a metric K);
    // the others in the classic units, where their limits are exact.
    // A value that fails its physical check is invalid, not an extrapolation.
    if (!(m.number >= 0 && m.number <= std::numeric_limits<double>::max())) return false;
    if (info.kind == Kind::factor)
        return m.number > 0 && !(m.number >= (*limits)[0] && m.number <= (*limits)[1]);
    // For example, 0.5 in becomes 12.7 mm, below the classic 20 mm.
    const long double value = m.number * toClassic_[Index(q)][static_cast<int>(m.unit)];
    if (info.kind == Kind::angle ? !(value < 90) : !(value > 0)) return false;
    return !(value >= info.classicMin && value <= info.classicMax);
}

const std::string& ClassicRanges::RangeText(Quantity q) const {
    // This const method writes the cached text, so two threads must not call it on one object at
    // the same time.
    std::string& text = rangeTexts_[Index(q)];
    if (!text.empty()) return text;
    // Needs a quantity that has limits. Outside returning true guarantees that, so callers ask it
    // first.
    const auto& limits = *limits_[Index(q)];
    const Unit unit = AnswerUnit(q, settings_);
    text = SixDigits(limits[0]) + " to " + SixDigits(limits[1]);
    if (unit != Unit::none) text.append(" ").append(Info(unit).symbol);
    return text;
}

std::string ClassicRanges::Warning(Quantity q, const Measure& m) const {
    if (!Outside(q, m)) return {};
    const QuantityInfo& info = Info(q);
    const Unit unit = AnswerUnit(q, settings_);
    // The value is shown in the answer unit, whatever unit it was given in, so that it compares
    // directly with the range beside it.
    const long double value =
        unit == Unit::none ? m.number : m.number * ConversionFactor(m.unit, unit);
    std::string text = std::string(info.name) + " " + SixDigits(value);
    if (unit != Unit::none) text.append(" ").append(Info(unit).symbol);
    if (info.kind != Kind::factor)
        return text + " is outside the classic range " + RangeText(q) +
               ", where the relation was fitted: an extrapolation";
    if (settings_.kConvention == UnitSystem::metric)
        return text + " is outside the classic range " + RangeText(q) +
               " of a metric K, where the relation was fitted: an extrapolation";
    return text + " is outside the plausible range " + RangeText(q) +
           " of an imperial K (the classic 2000 to 3000 of a metric K): an extrapolation";
}

std::vector<std::string> ClassicRanges::Warnings(
    const std::array<Measure, kQuantityCount>& values) const {
    std::vector<std::string> warnings;
    for (const Quantity q : kAllQuantities)
        if (std::string w = Warning(q, values[Index(q)]); !w.empty())
            warnings.push_back(std::move(w));
    return warnings;
}

void ClassicRanges::AppendNotes(const std::array<bool, kQuantityCount>& outside,
                                std::string& out) const {
    bool first = true;
    for (const Quantity q : kAllQuantities) {
        if (!outside[Index(q)]) continue;
        if (!first) out += "; ";
        first = false;
        out.append(Info(q).name).append(" outside ").append(RangeText(q));
    }
}

namespace {

// Compares the fields the ranges depend on. A new setting that affects them must be added here, or
// ClassicRangesFor returns ranges built for other settings.
bool SameSettings(const Settings& a, const Settings& b) {
    return a.units == b.units && a.kConvention == b.kConvention &&
           a.exponents.diameter == b.exponents.diameter &&
           a.exponents.thickness == b.exponents.thickness &&
           a.exponents.weight == b.exponents.weight &&
           a.exponents.obliquity == b.exponents.obliquity;
}

}  // namespace

const ClassicRanges& ClassicRangesFor(const Settings& settings) {
    thread_local std::optional<std::pair<Settings, ClassicRanges>> last;
    if (!last || !SameSettings(last->first, settings))
        last.emplace(settings, ClassicRanges(settings));
    return last->second;
}

}  // namespace demarre::engine
