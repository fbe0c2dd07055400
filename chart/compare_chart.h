#pragma once
// The chart of a comparison of shells: the thickness each perforates against
// the varied quantity (strike or angle), one line per shell, titled with the
// condition held fixed and the K convention. `demarre-cli compare --plot` and
// the workbench's Compare tab draw the same one. No Qt.

#include <cmath>
#include <string>
#include <utility>

#include "chart/chart_data.h"
#include "engine/study/study.h"

namespace demarre::plot {

// The whole chart of `table` (which must have no error); a shell's point
// with no thickness draws nothing.
inline ChartData CompareChart(const engine::CompareTable& table, engine::UnitSystem kConvention) {
    const auto title = [](engine::Quantity q, engine::Unit unit) {
        return std::string(engine::Info(q).name) +
               (unit == engine::Unit::none ? ""
                                           : " (" + std::string(engine::Info(unit).symbol) + ")");
    };
    ChartData chart;
    chart.xTitle = title(table.varied, table.variedUnit);
    chart.yTitle =
        "thickness perforated (" + std::string(engine::Info(table.thicknessUnit).symbol) + ")";
    // The condition held fixed and the K convention, as the sweep's chart names them.
    chart.title = "thickness perforated against " + std::string(engine::Info(table.varied).name) +
                  " at " + std::string(engine::Info(table.fixed).name) + " " +
                  engine::SixDigits(table.fixedValue) + " " +
                  std::string(engine::Info(table.fixedUnit).symbol) + ", by shell (" +
                  std::string(engine::Name(kConvention)) + " K)";
    for (std::size_t s = 0; s < table.shells.size(); ++s) {
        ChartSeries series;
        series.name = table.shells[s];
        for (std::size_t i = 0; i < table.points.size(); ++i) {
            if (std::isnan(table.thickness[i][s])) continue;
            series.x.push_back(table.points[i]);
            series.y.push_back(table.thickness[i][s]);
        }
        chart.series.push_back(std::move(series));
    }
    return chart;
}

}  // namespace demarre::plot
