#pragma once
// --plot for the command line: loads the plot plugin (chart/plot_plugin.h) only
// when a plot is asked for, so the classic paths never load Qt.

#include <string>

#include "chart/chart_data.h"

namespace demarre::cli {

// True when `path` ends in .svg or .png (any case).
bool IsPlotFileName(const std::string& path);

// Draws `data` into `path` through the plugin, whole or not at all. Returns
// the exit status: 0 drawn; kExitFailed, with `error` set, when the plugin
// cannot be loaded or the file cannot be made; kExitWriteFailed when a write
// failed (a full disk), the old file then left as it was.
int RenderPlot(const plot::ChartData& data, const std::string& path, std::string& error);

}  // namespace demarre::cli
