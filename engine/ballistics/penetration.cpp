#include "engine/ballistics/penetration.h"

#include <algorithm>
#include <array>
#include <boost/math/tools/toms748_solve.hpp>
#include <cmath>
#include <functional>
#include <vector>

namespace demarre::engine::ballistics {
namespace {

constexpr double kPi = 3.141592653589793238462643383279502884;

}  // namespace

double BeltObliquity(double fall, double inclination, double targetAngle) {
    return std::acos(std::min(1.0, std::abs(std::cos(fall - inclination) * std::cos(targetAngle))));
}

double DeckObliquity(double fall) { return kPi / 2 - fall; }

Penetrator::Penetrator(const PlateSetup& plates, double diameter, double mass)
    : plates_(plates),
      diameter_(diameter),
      mass_(mass),
      belt_(plates.belt.settings, Quantity::thickness),
      deck_(plates.deck.settings, Quantity::thickness) {}

double Penetrator::Thickness(const PointSolver& solver, double obliquity, double strike) const {
    if (!(obliquity < kPi / 2) || !(strike > 0)) return 0;
    const double kfactor = &solver == &belt_ ? plates_.belt.kfactor : plates_.deck.kfactor;
    std::array<Measure, kQuantityCount> given{};
    given[Index(Quantity::diameter)] = {diameter_, Unit::metre};
    given[Index(Quantity::weight)] = {mass_, Unit::kilogram};
    given[Index(Quantity::angle)] = {std::max(0.0, obliquity), Unit::radian};
    given[Index(Quantity::kfactor)] = {kfactor, Unit::none};
    given[Index(Quantity::strike)] = {strike, Unit::metre_per_second};
    const PointResult result = solver.Solve(given);
    if (result.status != Status::solved) return 0;
    return static_cast<double>(
        result.value *
        ConversionFactor(AnswerUnit(Quantity::thickness, solver.GetSettings()), Unit::metre));
}

double Penetrator::Belt(const Impact& impact) const {
    return Thickness(belt_,
                     BeltObliquity(impact.fall, plates_.beltInclination, plates_.targetAngle),
                     impact.strike);
}

double Penetrator::Deck(const Impact& impact) const {
    return Thickness(deck_, DeckObliquity(impact.fall), impact.strike);
}

Perforation Penetrator::At(const Impact& impact) const { return {Belt(impact), Deck(impact)}; }

ImmuneZone FindImmuneZone(const ImpactCurve& curve, const Penetrator& penetrator, double belt,
                          double deck, int scanPoints) {
    ImmuneZone zone;
    const double first = curve.First(), last = curve.Last();
    if (!std::isfinite(first) || !std::isfinite(last)) {
        zone.error = "the shell's ranges could not be worked out";
        return zone;
    }
    std::vector<Impact> scan;
    for (int i = 0; i <= scanPoints; ++i) {
        const double p = i == scanPoints ? last : first + (last - first) * i / scanPoints;
        const auto impact = curve.At(p);
        if (!impact) {
            zone.error = "no impact at a point of the scan";
            return zone;
        }
        scan.push_back(*impact);
    }
    const auto parameter = [&](int i) {
        return i == scanPoints ? last : first + (last - first) * i / scanPoints;
    };
    // For one plate: the impact, among those where it is perforated, that
    // `better` prefers (the longest range for the belt, the shortest for the
    // deck). Between scan points the plate's perforation changes at most at
    // the crossing TOMS 748 finds, and range is monotone along the parameter.
    const auto extreme =
        [&](const std::function<double(const Impact&)>& margin,
            const std::function<bool(double, double)>& better) -> std::optional<Impact> {
        std::optional<Impact> best;
        const auto consider = [&](const Impact& impact) {
            if (!best || better(impact.range, best->range)) best = impact;
        };
        double previous = margin(scan[0]);
        if (previous >= 0) consider(scan[0]);
        for (int i = 1; i <= scanPoints; ++i) {
            const double now = margin(scan[static_cast<std::size_t>(i)]);
            if (now >= 0) consider(scan[static_cast<std::size_t>(i)]);
            if ((previous >= 0) != (now >= 0)) {
                // Every impact TOMS 748 asks for, kept: the final bracket's
                // ends are among them, and each costs a trajectory.
                std::vector<std::pair<double, Impact>> flown;
                const auto f = [&](double p) {
                    const auto impact = curve.At(p);
                    if (impact) flown.emplace_back(p, *impact);
                    return impact ? margin(*impact) : 0.0;
                };
                boost::uintmax_t iterations = 100;
                const auto [lo, hi] = boost::math::tools::toms748_solve(
                    f, parameter(i - 1), parameter(i), previous, now,
                    boost::math::tools::eps_tolerance<double>(kImpactRootBits), iterations);
                flown.emplace_back(parameter(i - 1), scan[static_cast<std::size_t>(i - 1)]);
                flown.emplace_back(parameter(i), scan[static_cast<std::size_t>(i)]);
                // Either end of the final bracket on the perforated side.
                for (const double p : {lo, hi}) {
                    const auto seen = std::find_if(flown.begin(), flown.end(),
                                                   [p](const auto& one) { return one.first == p; });
                    const auto impact =
                        seen != flown.end() ? std::optional<Impact>(seen->second) : curve.At(p);
                    if (impact && margin(*impact) >= 0) consider(*impact);
                }
            }
            previous = now;
        }
        return best;
    };
    const auto beltMargin = [&](const Impact& impact) { return penetrator.Belt(impact) - belt; };
    const auto deckMargin = [&](const Impact& impact) { return penetrator.Deck(impact) - deck; };
    const auto inner = extreme(beltMargin, [](double a, double b) { return a > b; });
    const auto outer = extreme(deckMargin, [](double a, double b) { return a < b; });
    // A plate never perforated bounds the zone by the curve's own ends.
    const Impact& shortest = scan.front().range <= scan.back().range ? scan.front() : scan.back();
    const Impact& longest = scan.front().range <= scan.back().range ? scan.back() : scan.front();
    zone.inner = inner ? ZoneLimit{*inner, false} : ZoneLimit{shortest, true};
    zone.outer = outer ? ZoneLimit{*outer, false} : ZoneLimit{longest, true};
    zone.immune = zone.inner.impact.range < zone.outer.impact.range;
    return zone;
}

}  // namespace demarre::engine::ballistics
