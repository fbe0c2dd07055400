#pragma once
// The plot plugin's entry point. demarre-cli stays free of Qt: only when a
// plot is asked for does it load the plugin (a shared library installed
// beside the program) and call this, which sets up an offscreen Qt
// application on first use.

#include <string>

#include "chart/chart_data.h"

// Bumped whenever ChartData or the signature changes, so a stale plugin is
// refused rather than misread.
#define DEMARRE_PLOT_ENTRY "demarre_plot_render_v3"
#define DEMARRE_PLOT_LIBRARY "libdemarre-plot.so"

// Returns a demarre::plot::FileOutcome: 0 written, 1 not opened, 2 not written.
using DemarrePlotRender = int (*)(const demarre::plot::ChartData& data, const std::string& path,
                                  std::string& error);
