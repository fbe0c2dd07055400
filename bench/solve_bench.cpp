// One general solve against one classic solve, both from the texts a user
// types to the answer, side by side in one run. The inputs cycle through a
// table of distinct shots so that neither side answers from remembered
// powers alone.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "classic/go_form.h"
#include "engine/core/relation.h"

namespace {

using demarre::engine::Quantity;

struct Shot {
    std::array<std::string, 6> texts;  // the strike left blank
};

const std::vector<Shot>& Shots() {
    static const std::vector<Shot> shots = [] {
        std::mt19937_64 random(3);
        std::uniform_real_distribution<double> unit(0, 1);
        std::vector<Shot> all(8192);
        const auto text = [](double x) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%.2f", x);
            return std::string(buffer);
        };
        for (Shot& s : all)
            s.texts = {text(20 + 220 * unit(random)),    text(0.2 + 199.8 * unit(random)),
                       text(45 * unit(random)),          text(20 + 280 * unit(random)),
                       text(2000 + 1000 * unit(random)), ""};
        return all;
    }();
    return shots;
}

void ClassicSolve(benchmark::State& state) {
    demarre::classic::GoForm form;
    const auto& shots = Shots();
    std::size_t i = 0;
    for (auto _ : state) {
        const Shot& s = shots[i++ % shots.size()];
        const std::array<std::string_view, 6> texts = {s.texts[0], s.texts[1], s.texts[2],
                                                       s.texts[3], s.texts[4], s.texts[5]};
        benchmark::DoNotOptimize(form.Go(texts).value);
    }
}

void GeneralSolve(benchmark::State& state) {
    const demarre::engine::Settings settings;
    const auto& shots = Shots();
    std::size_t i = 0;
    for (auto _ : state) {
        const Shot& s = shots[i++ % shots.size()];
        demarre::engine::Problem problem;
        std::string error;
        for (const Quantity q : {Quantity::diameter, Quantity::weight, Quantity::angle,
                                 Quantity::thickness, Quantity::kfactor}) {
            const auto kind = demarre::engine::Info(q).kind;
            problem.given[demarre::engine::Index(q)] =
                demarre::engine::ParseMeasure(s.texts[demarre::engine::Index(q)], kind,
                                              demarre::engine::AnswerUnit(q, settings), error);
        }
        benchmark::DoNotOptimize(demarre::engine::Solve(problem, settings).result.value);
    }
}

BENCHMARK(ClassicSolve);
BENCHMARK(GeneralSolve);

}  // namespace

BENCHMARK_MAIN();
