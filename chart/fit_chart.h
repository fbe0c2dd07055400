#pragma once
// The charts of a fit, which `demarre-cli fit --plot` and the workbench's
// Fit tab draw alike. No Qt.
//
// - fitted: observed against fitted strike, one point per row, with the line
//   y = x where a perfect fit would put them.
// - thickness: each row's observed thickness against its strike, and the
//   fitted relation's curve: the thickness it perforates at each strike.
// - strike: each row's observed strike against its thickness, and the
//   curve of the strike the fitted relation needs for each thickness.
//
// A row's point lies on the curve only as far as its diameter, weight and
// angle are those the curve holds fixed: the rows' medians, named in the
// title.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/chart_data.h"
#include "engine/fit/fit.h"

namespace demarre::plot {

enum class FitPlotView { fitted, thickness, strike };

// The names `fit --plot-view` takes, in FitPlotView's order.
inline constexpr std::array<std::string_view, 3> kFitPlotViewNames = {"fitted", "thickness",
                                                                      "strike"};

inline std::optional<FitPlotView> FitPlotViewNamed(std::string_view name) {
    for (std::size_t i = 0; i < kFitPlotViewNames.size(); ++i)
        if (name == kFitPlotViewNames[i]) return static_cast<FitPlotView>(i);
    return std::nullopt;
}

// The titles and an empty series of points; add each row with
// AddFitRow, then FinishFitChart.
inline ChartData FitChart(const engine::FitResult& result, engine::UnitSystem kConvention,
                          engine::Unit strikeUnit) {
    ChartData chart;
    const std::string symbol(engine::Info(strikeUnit).symbol);
    chart.title = "K " + engine::SixDigits(result.kfactor) + " (" +
                  std::string(engine::Name(kConvention)) + "), exponents " +
                  engine::SixDigits(result.exponents.diameter) + ", " +
                  engine::SixDigits(result.exponents.thickness) + ", " +
                  engine::SixDigits(result.exponents.weight) + ", " +
                  std::to_string(result.rowsUsed) + " rows";
    chart.xTitle = "fitted strike (" + symbol + ")";
    chart.yTitle = "observed strike (" + symbol + ")";
    chart.series.push_back({"rows", {}, {}, true});
    return chart;
}

inline void AddFitRow(ChartData& chart, const engine::FitResidual& row) {
    chart.series[0].x.push_back(row.model);
    chart.series[0].y.push_back(row.observed);
}

// Adds the line y = x across the points.
inline void FinishFitChart(ChartData& chart) {
    double low = std::numeric_limits<double>::infinity(), high = -low;
    const ChartSeries& rows = chart.series[0];
    for (std::size_t i = 0; i < rows.x.size(); ++i) {
        low = std::min({low, rows.x[i], rows.y[i]});
        high = std::max({high, rows.x[i], rows.y[i]});
    }
    chart.series.push_back({"y = x", {low, high}, {low, high}, false});
}

// The thickness or the strike view: add every row used (Add), then Finish
// with the fit made from them.
class FitCurveChart {
public:
    // The curve's points, spaced evenly in the logarithm from the least
    // observed value to the greatest (the relation is a power law).
    static constexpr int kCurvePoints = 101;

    FitCurveChart(FitPlotView view, const engine::FitUnits& units)
        : thickness_(view == FitPlotView::thickness), units_(units) {}

    void Add(const engine::FitRow& row) {
        x_.push_back(thickness_ ? row.strike : row.thickness);
        y_.push_back(thickness_ ? row.thickness : row.strike);
        held_[0].push_back(row.diameter);
        held_[1].push_back(row.weight);
        held_[2].push_back(row.angle);
    }

    ChartData Finish(const engine::FitResult& result, const engine::FitOptions& options) {
        using engine::Quantity;
        ChartData chart = FitChart(result, options.settings.kConvention, units_.strike);
        const auto title = [](Quantity q, engine::Unit unit) {
            return std::string(engine::Info(q).name) + " (" +
                   std::string(engine::Info(unit).symbol) + ")";
        };
        const Quantity x = thickness_ ? Quantity::strike : Quantity::thickness;
        const Quantity y = thickness_ ? Quantity::thickness : Quantity::strike;
        const engine::Unit xUnit = thickness_ ? units_.strike : units_.thickness;
        const engine::Unit yUnit = thickness_ ? units_.thickness : units_.strike;
        chart.xTitle = title(x, xUnit);
        chart.yTitle = title(y, yUnit);
        chart.series[0] = {"rows", std::move(x_), std::move(y_), true};
        if (chart.series[0].x.empty()) return chart;

        // The curve: the relation as fitted, solved for y at each x with the
        // other three held at the rows' medians.
        const std::array<Quantity, 3> heldQuantity = {Quantity::diameter, Quantity::weight,
                                                      Quantity::angle};
        const std::array<engine::Unit, 3> heldUnit = {units_.diameter, units_.weight, units_.angle};
        engine::Settings settings = options.settings;
        settings.exponents = result.exponents;
        const engine::PointSolver solver(settings, y);
        std::array<engine::Measure, engine::kQuantityCount> given{};
        given[engine::Index(Quantity::kfactor)] = {result.kfactor, engine::Unit::none};
        std::string held;
        for (std::size_t i = 0; i < held_.size(); ++i) {
            const double median = Median(held_[i]);
            given[engine::Index(heldQuantity[i])] = {median, heldUnit[i]};
            held += std::string(held.empty() ? "" : ", ") +
                    std::string(engine::Info(heldQuantity[i]).name) + " " +
                    engine::SixDigits(median) + " " + std::string(engine::Info(heldUnit[i]).symbol);
        }
        chart.title += "; curve at the rows' medians: " + held;
        const ChartSeries& rows = chart.series[0];
        const auto [low, high] = std::minmax_element(rows.x.begin(), rows.x.end());
        const double logLow = std::log(*low), logHigh = std::log(*high);
        ChartSeries curve{"fitted relation", {}, {}, false};
        const int points = *low == *high ? 1 : kCurvePoints;
        const long double toY = engine::ConversionFactor(engine::AnswerUnit(y, settings), yUnit);
        for (int i = 0; i < points; ++i) {
            // The ends exactly the observed extremes, not exp(log) of them.
            const double at = i == 0 ? *low
                              : i == points - 1
                                  ? *high
                                  : std::exp(logLow + (logHigh - logLow) * i / (points - 1));
            given[engine::Index(x)] = {at, xUnit};
            const engine::PointResult answer = solver.Solve(given);
            if (answer.status != engine::Status::solved) continue;
            curve.x.push_back(at);
            curve.y.push_back(static_cast<double>(answer.value * toY));
        }
        chart.series.push_back(std::move(curve));
        return chart;
    }

private:
    // The middle value, or the mean of the two middle ones.
    static double Median(std::vector<double>& values) {
        const std::size_t middle = values.size() / 2;
        std::nth_element(values.begin(), values.begin() + middle, values.end());
        const double upper = values[middle];
        if (values.size() % 2 == 1) return upper;
        const double lower = *std::max_element(values.begin(), values.begin() + middle);
        return lower + (upper - lower) / 2;
    }

    bool thickness_;
    engine::FitUnits units_;
    std::vector<double> x_, y_;
    std::array<std::vector<double>, 3> held_;  // diameter, weight, angle
};

}  // namespace demarre::plot
