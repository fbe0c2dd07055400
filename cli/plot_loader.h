#pragma once
// --plot for the command line: loads the plot plugin (plot/plugin.h) only
// when a plot is asked for, so the classic paths never load Qt.

#include <string>

#include "chart/chart_data.h"

namespace demarre::cli {

// True when `path` ends in .svg or .png (any case).
bool IsPlotFileName(const std::string& path);

// Draws `data` into `path` through the plugin; false, with `error` set, when
// the plugin cannot be found or loaded or the file cannot be written.
bool RenderPlot(const plot::ChartData& data, const std::string& path, std::string& error);

}  // namespace demarre::cli
