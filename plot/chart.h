#pragma once
// Charts of sweeps, fits and ranges on Qt Charts, and their rendering to SVG or PNG
// with no display (the offscreen platform will do).
//
//   ChartData --(BuildChart)--> QChart, for a window to show
//   ChartData --(RenderChart)--> FILE.svg or FILE.png

#include <QtCharts/QChart>
#include <string>

#include "chart/chart_data.h"
#include "plot/file_output.h"

namespace demarre::plot {

// A new chart of `data`: one series per ChartSeries (lines, or markers; a
// scatter of more than a few thousand points keeps one per small cell of its
// range, and a line of more than a few thousand its envelope, which look the
// same and draw in a fraction of the time), a
// shaded area from the bottom to the top per ChartBand, under the lines,
// value axes titled from the data and fitted to it, a legend when asked for.
// The caller owns it (a QChartView takes it over).
QChart* BuildChart(const ChartData& data);

// Sets `chart`'s title to `title`, broken into lines after its commas and
// colons where it would be wider than `width`, so that no part is cut off.
void FitTitle(QChart* chart, const std::string& title, qreal width);

// Gives `chart`'s horizontal value axis as many ticks (5 at most) as leave
// every label room to show whole at `width`.
void FitTicks(QChart* chart, qreal width);

// Renders `data` at 800 by 600 to `path`, as SVG when it ends in ".svg" and as
// PNG when it ends in ".png" (any case), whole or not at all (file_output.h).
// Needs a QApplication. Anything but `written` sets `error`; a name with
// neither ending is `notOpened`.
FileOutcome RenderChart(const ChartData& data, const std::string& path, std::string& error);

}  // namespace demarre::plot
