// Remembered results must be exactly what a fresh computation gives, whatever
// the order of arguments and however they collide in the table.

#include "solver/recent_results.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "solver/formulas.h"

namespace demarre {
namespace {

TEST(RecentResults, ComputesOncePerArgumentAndKeepsCollidingArgumentsApart) {
    RecentResults<double, 2> recent;  // four slots: collisions are certain
    int calls = 0;
    auto square = [&calls](double x) {
        ++calls;
        return x * x;
    };
    EXPECT_EQ(recent.Get(3, square), 9);
    EXPECT_EQ(recent.Get(3, square), 9);
    EXPECT_EQ(calls, 1);
    for (int round = 0; round < 3; ++round)
        for (double x = 0; x < 20; ++x) ASSERT_EQ(recent.Get(x, square), x * x) << x;
    // +0 and -0 are different arguments to a function that may tell them apart.
    auto sign = [](double x) { return std::signbit(x) ? -1.0 : 1.0; };
    RecentResults<double, 2> signs;
    EXPECT_EQ(signs.Get(0.0, sign), 1.0);
    EXPECT_EQ(signs.Get(-0.0, sign), -1.0);
}

// Solving the same rows in another order (so other results are remembered and
// others evicted) gives bit-identical answers.
TEST(RecentResults, FormulasGiveTheSameResultsInAnyOrder) {
    std::mt19937_64 random(7);
    std::vector<WorkingState> rows(20000);
    for (WorkingState& s : rows) {
        auto pick = [&random](double low, double high, int steps) {
            return low + (high - low) * static_cast<double>(random() % steps) / steps;
        };
        s.Diameter = pick(0.2, 2.4, 3000);
        s.Thickness = pick(0.2, 3.0, 3000);
        s.Weight = pick(0.2, 200, 100000);
        s.Angle = pick(0, 45, 450);
        s.KFactor = pick(2000, 3000, 1000);
        s.Strike = pick(200, 1200, 10000);
    }
    auto solveAll = [&rows](auto order) {
        std::vector<double> results(rows.size() * 3);
        for (std::size_t n = 0; n < rows.size(); ++n) {
            const std::size_t i = order(n);
            results[3 * i] = SolveStrike(rows[i]);
            results[3 * i + 1] = SolveThickness(rows[i]);
            results[3 * i + 2] = SolveKFactor(rows[i]);
        }
        return results;
    };
    const auto forward = solveAll([](std::size_t n) { return n; });
    const auto backward = solveAll([&rows](std::size_t n) { return rows.size() - 1 - n; });
    ASSERT_EQ(std::memcmp(forward.data(), backward.data(), forward.size() * sizeof(double)), 0);
}

}  // namespace
}  // namespace demarre
