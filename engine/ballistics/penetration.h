#pragma once
// The plates a shell perforates at range, through the general relation
// (engine/core/relation.h) with each range's striking velocity and obliquity:
//
//   belt: cos θ = cos(fall − inclination) · cos(target angle)
//         (inclination positive when the belt's top leans away from the gun,
//         which turns its face up toward a falling shell)
//   deck: θ = 90° − fall
//
// and the immune zone: the ranges beyond the belt's perforation and short of
// the deck's.

#include <optional>
#include <string>

#include "engine/ballistics/range_model.h"
#include "engine/core/relation.h"

namespace demarre::engine::ballistics {

// A plate kind's relation: units, K convention and exponents, and its K.
struct PlateRelation {
    Settings settings;
    double kfactor = 0;  // in settings.kConvention
};

struct PlateSetup {
    PlateRelation belt, deck;
    double beltInclination = 0;  // rad
    double targetAngle = 0;      // rad, between the line of fire and the belt's normal
};

double BeltObliquity(double fall, double inclination, double targetAngle);
double DeckObliquity(double fall);

struct Perforation {
    double belt = 0;  // thickness perforated, m
    double deck = 0;  // m
};

class Penetrator {
public:
    // `diameter` m, `mass` kg; each K must be positive and finite.
    Penetrator(const PlateSetup& plates, double diameter, double mass);
    // The thickness of belt and deck perforated by `impact` (0 where the
    // obliquity reaches 90°, or the striking velocity is 0).
    Perforation At(const Impact& impact) const;
    double Belt(const Impact& impact) const;
    double Deck(const Impact& impact) const;

private:
    double Thickness(const PointSolver& solver, double obliquity, double strike) const;
    PlateSetup plates_;
    double diameter_, mass_;
    PointSolver belt_, deck_;
};

// One end of an immune zone, with the impact there.
struct ZoneLimit {
    Impact impact;
    // The plate never perforated along the curve: the limit is the curve's
    // end (the shortest range for the belt, the longest for the deck).
    bool plateHolds = false;
};

struct ImmuneZone {
    ZoneLimit inner;      // the longest range at which the belt is perforated
    ZoneLimit outer;      // the shortest range at which the deck is perforated
    bool immune = false;  // inner below outer
    std::string error;    // when no zone could be worked out; the rest is then empty
};

// The immune zone of a `belt` and a `deck` thickness (m) along `curve`:
// `scanPoints` points evenly along its parameter, then TOMS 748 between
// neighbours where a plate's perforation changes. Striking velocity need not
// fall with range: every crossing found is kept. Each point costs a
// trajectory; 32 put them about 1.5° of elevation apart on a low branch, so
// only a plate perforated again over less than that would be missed.
ImmuneZone FindImmuneZone(const ImpactCurve& curve, const Penetrator& penetrator, double belt,
                          double deck, int scanPoints = 32);

}  // namespace demarre::engine::ballistics
