#pragma once
// The chart of a fit: observed against fitted strike, one point per row,
// with the line y = x where a perfect fit would put them. `demarre-cli fit
// --plot` and the workbench's Fit tab draw the same one. No Qt.

#include <algorithm>
#include <limits>
#include <string>

#include "chart/chart_data.h"
#include "engine/fit/fit.h"

namespace demarre::plot {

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

}  // namespace demarre::plot
