#pragma once
// What a chart shows, without Qt: the command line fills it while it streams
// a sweep or reads a fit, and hands it to the plot plugin (plugin.h); the
// workbench fills it from its tables and builds a QChart from it (chart.h).

#include <string>
#include <vector>

namespace demarre::plot {

struct ChartSeries {
    std::string name;  // the legend's text
    std::vector<double> x, y;
    bool points = false;  // markers only (observations), rather than a line
    // When set, a dashed line in the colour of the series at that index (a
    // plate's thickness beside the curve of what perforates it).
    int dashedLike = -1;
};

// A shaded stretch of the x axis, from the bottom of the chart to its top
// (an immune zone between its limits).
struct ChartBand {
    std::string name;  // the legend's text
    double low = 0, high = 0;
};

struct ChartData {
    std::string title;
    std::string xTitle;  // "angle (deg)"
    std::string yTitle;  // "thickness (mm)"
    std::vector<ChartSeries> series;
    std::vector<ChartBand> bands;  // drawn under the series
    bool legend = true;
};

}  // namespace demarre::plot
