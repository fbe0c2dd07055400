#pragma once
// The chart of a sweep: the solved quantity against the first varied one,
// one line per value of the second, titled with the fixed values in their
// units and the K convention. `demarre-cli sweep --plot` and the
// workbench's Sweep tab draw the same one. No Qt.

#include <string>

#include "chart/chart_data.h"
#include "engine/core/sweep.h"

namespace demarre::plot {

// "strike (ft/s)", "kfactor (imperial K)"
inline std::string SweepAxisTitle(engine::Quantity q, const engine::Settings& settings) {
    std::string title(engine::Info(q).name);
    if (q == engine::Quantity::kfactor)
        return title + " (" + std::string(engine::Name(settings.kConvention)) + " K)";
    const engine::Unit unit = engine::AnswerUnit(q, settings);
    if (unit != engine::Unit::none) title += " (" + std::string(engine::Info(unit).symbol) + ")";
    return title;
}

// "diameter 75 mm", "kfactor 2400"
inline std::string SweepValueText(engine::Quantity q, const engine::Measure& m,
                                  const engine::Settings& settings) {
    const engine::Unit unit = engine::AnswerUnit(q, settings);
    std::string text = std::string(engine::Info(q).name) + " " +
                       engine::SixDigits(m.number * engine::ConversionFactor(m.unit, unit));
    if (unit != engine::Unit::none) text += " " + std::string(engine::Info(unit).symbol);
    return text;
}

// The titles and one empty line per value of the second varied quantity
// (a single unnamed line with one); add each row with AddSweepRow.
inline ChartData SweepChart(const engine::SweepSpec& spec) {
    ChartData chart;
    const engine::Settings& settings = spec.settings;
    const engine::Quantity x = spec.axes[0].quantity, y = engine::SweepUnknown(spec);
    chart.xTitle = SweepAxisTitle(x, settings);
    chart.yTitle = SweepAxisTitle(y, settings);
    std::string fixed;
    for (const engine::Quantity q : engine::kAllQuantities)
        if (const auto& m = spec.fixed[engine::Index(q)])
            fixed += (fixed.empty() ? "" : ", ") + SweepValueText(q, *m, settings);
    chart.title = std::string(engine::Info(y).name) + " against " +
                  std::string(engine::Info(x).name) + (fixed.empty() ? "" : ": " + fixed) + " (" +
                  std::string(engine::Name(settings.kConvention)) + " K)";
    if (spec.axes.size() == 1 || spec.paired) {
        chart.series.push_back({std::string(engine::Info(y).name), {}, {}, false});
        chart.legend = false;
        return chart;
    }
    const engine::Axis& second = spec.axes[1];
    for (std::int64_t i = 0; i < second.Size(); ++i)
        chart.series.push_back(
            {SweepValueText(second.quantity, second.At(i), settings), {}, {}, false});
    return chart;
}

// Adds a row's point to its line (a point with no answer draws nothing).
inline void AddSweepRow(ChartData& chart, const engine::SweepSpec& spec,
                        const engine::SweepRow& row) {
    ChartSeries& series = chart.series[static_cast<std::size_t>(row.index[1])];
    series.x.push_back(row.values[engine::Index(spec.axes[0].quantity)]);
    series.y.push_back(row.values[engine::Index(engine::SweepUnknown(spec))]);
}

}  // namespace demarre::plot
