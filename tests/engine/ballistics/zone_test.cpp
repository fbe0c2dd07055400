#include <gtest/gtest.h>

#include <cmath>

#include "engine/ballistics/penetration.h"
#include "engine/ballistics/published_table.h"
#include "tests/engine/ballistics/fixtures.h"

namespace demarre::engine::ballistics {
namespace {

using testing::kDegree;
using testing::SixteenInch;

PlateSetup Plates(double k = 2400) {
    PlateSetup plates;
    plates.belt.kfactor = plates.deck.kfactor = k;
    return plates;
}

TEST(Penetration, ObliquityOfBeltAndDeck) {
    EXPECT_NEAR(BeltObliquity(20 * kDegree, 0, 0), 20 * kDegree, 1e-15);
    EXPECT_NEAR(BeltObliquity(20 * kDegree, 20 * kDegree, 0), 0,
                1e-15);  // top leaning away: face-on
    EXPECT_NEAR(BeltObliquity(20 * kDegree, -19 * kDegree, 0), 39 * kDegree, 1e-14);
    EXPECT_NEAR(std::cos(BeltObliquity(20 * kDegree, 0, 30 * kDegree)),
                std::cos(20 * kDegree) * std::cos(30 * kDegree), 1e-15);
    EXPECT_NEAR(DeckObliquity(25 * kDegree), 65 * kDegree, 1e-15);
}

TEST(Penetration, IsTheGeneralRelationAtTheImpact) {
    const Penetrator penetrator(Plates(), 0.057, 3.14);
    // The classic example: 57 mm, 3.14 kg, K 2400 at 973.836 m/s perforates 114 mm at 0°.
    const Impact level{0, 1000, 1, 973.836291959284, 0};
    EXPECT_NEAR(penetrator.Belt(level), 0.114, 1e-12);
    EXPECT_EQ(penetrator.Deck(level), 0);  // a deck struck edge-on
    const Impact falling{0, 1000, 1, 973.836291959284, 30 * kDegree};
    EXPECT_NEAR(penetrator.Deck(falling), 0.114 * std::pow(std::cos(60 * kDegree), 1 / 0.7), 1e-12);
}

// The zone's limits by a brute-force walk along the curve: the longest range
// where the belt is perforated, the shortest where the deck is.
struct BruteLimits {
    double inner = -1, outer = 1e99;
};
BruteLimits Brute(const ImpactCurve& curve, const Penetrator& p, double belt, double deck,
                  int steps) {
    BruteLimits limits;
    for (int i = 0; i <= steps; ++i) {
        const double at = curve.First() + (curve.Last() - curve.First()) * i / steps;
        const Impact impact = *curve.At(at);
        if (p.Belt(impact) >= belt) limits.inner = std::max(limits.inner, impact.range);
        if (p.Deck(impact) >= deck) limits.outer = std::min(limits.outer, impact.range);
    }
    return limits;
}

TEST(ImmuneZone, AgreesWithABruteForceWalk) {
    const RangeModel model(SixteenInch());
    const Penetrator penetrator(Plates(), 0.4064, 1225);
    const double belt = 0.305, deck = 0.127;
    const ImmuneZone zone = FindImmuneZone(model.Curve(Branch::low), penetrator, belt, deck);
    ASSERT_EQ(zone.error, "");
    const BruteLimits brute = Brute(model.Curve(Branch::low), penetrator, belt, deck, 4000);
    // A brute step in elevation spans at most about 25 m of range.
    EXPECT_NEAR(zone.inner.impact.range, brute.inner, 25);
    EXPECT_NEAR(zone.outer.impact.range, brute.outer, 25);
    EXPECT_TRUE(zone.immune);
    // At the limits the plates are just perforated: within a tenth of a
    // micrometre, as the root of a curve whose last bits follow the C
    // library's (aarch64's differ from x86-64's) is found.
    EXPECT_NEAR(penetrator.Belt(zone.inner.impact), belt, 1e-7);
    EXPECT_NEAR(penetrator.Deck(zone.outer.impact), deck, 1e-7);
}

TEST(ImmuneZone, NoZoneWhenTheLimitsCrossAndEndsWhenAPlateHolds) {
    const RangeModel model(SixteenInch());
    const Penetrator penetrator(Plates(), 0.4064, 1225);
    const ImmuneZone thin = FindImmuneZone(model.Curve(Branch::low), penetrator, 0.2, 0.05);
    ASSERT_EQ(thin.error, "");
    EXPECT_FALSE(thin.immune);
    EXPECT_GT(thin.inner.impact.range, thin.outer.impact.range);
    // Plates nothing perforates: immune from the muzzle to the maximum range.
    const ImmuneZone thick = FindImmuneZone(model.Curve(Branch::low), penetrator, 5, 5);
    EXPECT_TRUE(thick.immune && thick.inner.plateHolds && thick.outer.plateHolds);
    EXPECT_NEAR(thick.outer.impact.range, model.Maximum()->range, 1e-6);
}

TEST(ImmuneZone, StrikingVelocityThatRisesAgainWithRange) {
    // Near its maximum range the shell falls steeply and speeds up again:
    // striking velocity has a minimum inside the low branch.
    const RangeModel model(SixteenInch());
    const ImpactCurve& low = model.Curve(Branch::low);
    const auto at = [&](int i) {
        return *low.At(low.First() + (low.Last() - low.First()) * i / 200);
    };
    double lowest = 1e99;
    for (int i = 0; i <= 200; ++i) lowest = std::min(lowest, at(i).strike);
    ASSERT_LT(lowest, at(200).strike - 40);
    // A belt whose top leans 45° away meets the steep fall nearly face-on:
    // perforated near the gun, holding in the middle, perforated again near
    // the maximum range. The inner limit is the far one.
    PlateSetup plates = Plates();
    plates.beltInclination = 45 * kDegree;
    const Penetrator penetrator(plates, 0.4064, 1225);
    double middle = 1e99;
    for (int i = 50; i <= 150; ++i) middle = std::min(middle, penetrator.Belt(at(i)));
    const double belt = (middle + penetrator.Belt(at(200))) / 2;
    ASSERT_GT(penetrator.Belt(at(1)), belt);
    ASSERT_LT(middle, belt);
    const ImmuneZone zone = FindImmuneZone(low, penetrator, belt, 0.2);
    ASSERT_EQ(zone.error, "");
    const BruteLimits brute = Brute(low, penetrator, belt, 0.2, 4000);
    EXPECT_GT(brute.inner, 35000);
    EXPECT_NEAR(zone.inner.impact.range, brute.inner, 25);
    EXPECT_NEAR(zone.outer.impact.range, brute.outer, 25);
}

TEST(ImmuneZone, FromAPublishedTable) {
    PublishedTable table;
    MemorySource source(
        "range_m,fall_deg,strike_m_s\n1000,1,750\n10000,8,600\n20000,20,500\n30000,35,470\n35000,"
        "45,480\n");
    ASSERT_EQ(table.Read(source, "t", RangeUnit::metre, UnitSystem::metric), "");
    const Penetrator penetrator(Plates(), 0.4064, 1225);
    const ImmuneZone zone = FindImmuneZone(table, penetrator, 0.35, 0.12);
    ASSERT_EQ(zone.error, "");
    const BruteLimits brute = Brute(table, penetrator, 0.35, 0.12, 34000);
    EXPECT_NEAR(zone.inner.impact.range, brute.inner, 1.01);
    EXPECT_NEAR(zone.outer.impact.range, brute.outer, 1.01);
}

}  // namespace
}  // namespace demarre::engine::ballistics
