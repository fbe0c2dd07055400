// The Fit tab's and `fit --plot-view`'s thickness and strike charts
// (FitCurveChart): the observed points are the file's own values in its
// columns' units, and the fitted curve, at the rows' median diameter, weight
// and angle, passes through the strike the fit gives each row at those
// values (ResidualOf, the residual table's model strike).

#include "chart/fit_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace demarre::plot {
namespace {

using engine::FitRow;

// The curve's y at `x`, between the two points around it, in logarithms:
// exact for a power law, which the curve is.
double CurveAt(const ChartSeries& curve, double x) {
    for (std::size_t i = 1; i < curve.x.size(); ++i)
        if (x <= curve.x[i]) {
            const double t = std::log(x / curve.x[i - 1]) / std::log(curve.x[i] / curve.x[i - 1]);
            return std::exp(std::log(curve.y[i - 1]) +
                            t * (std::log(curve.y[i]) - std::log(curve.y[i - 1])));
        }
    ADD_FAILURE() << x << " is beyond the curve";
    return 0;
}

TEST(FitCurveChart, ThePointsAreTheRowsAndTheCurvePassesThroughTheFittedValues) {
    // Three shells, seven plates each, a little off the relation; the
    // middle shell is the median of every held quantity. Thickness in cm,
    // strike in ft/s: the curve is solved and drawn in the columns' units.
    struct Shell {
        const char *diameter, *weight, *angle;
    } const shells[] = {{"57", "3.14", "0"}, {"75", "6.8", "30"}, {"88", "10.2", "45"}};
    engine::FitTable table(engine::UnitSystem::metric);
    std::string error;
    const std::vector<std::string_view> header = {"diameter_mm", "weight_kg", "angle_deg",
                                                  "thickness_cm", "strike_ft_s"};
    ASSERT_TRUE(table.ReadHeader(header, error)) << error;
    std::vector<std::string> texts;
    int line = 2;
    for (const Shell& shell : shells)
        for (int k = 0; k < 7; ++k) {
            const double b = 4 + 1.5 * k;
            const double v = 2400 / 0.3048 * std::pow(std::stod(shell.diameter) / 100, 0.75) *
                             std::pow(b / 10, 0.7) / std::sqrt(std::stod(shell.weight)) /
                             std::cos(std::stod(shell.angle) * M_PI / 180) *
                             (1 + 0.03 * std::sin(line));
            const std::string bText = std::to_string(b), vText = std::to_string(v);
            const std::vector<std::string_view> cells = {shell.diameter, shell.weight, shell.angle,
                                                         bText, vText};
            ASSERT_EQ(table.AddRow(cells, line++), "");
        }
    const engine::FitData data = table.Data();
    engine::FitOptions options;
    options.free.thickness = true;
    const engine::FitResult result = engine::Fit(data, options);
    ASSERT_TRUE(result.Ok()) << result.error;
    std::vector<engine::FitResidual> residuals;
    engine::ForEachResidual(data, options, result,
                            [&](const engine::FitResidual& r) { residuals.push_back(r); });

    for (const FitPlotView view : {FitPlotView::thickness, FitPlotView::strike}) {
        const bool thickness = view == FitPlotView::thickness;
        SCOPED_TRACE(thickness ? "thickness" : "strike");
        FitCurveChart chart(view, table.Units());
        for (std::size_t i = 0; i < data.Rows(); ++i)
            chart.Add({data.diameter.values[i], data.weight.values[i], data.angle.values[i],
                       data.thickness.values[i], data.strike.values[i], data.lines[i]});
        const ChartData drawn = chart.Finish(result, options);
        EXPECT_EQ(drawn.xTitle, thickness ? "strike (ft/s)" : "thickness (cm)");
        EXPECT_EQ(drawn.yTitle, thickness ? "thickness (cm)" : "strike (ft/s)");
        EXPECT_NE(drawn.title.find(
                      "curve at the rows' medians: diameter 75 mm, weight 6.8 kg, angle 30 deg"),
                  std::string::npos)
            << drawn.title;
        ASSERT_EQ(drawn.series.size(), 2u);
        const ChartSeries &points = drawn.series[0], &curve = drawn.series[1];
        EXPECT_TRUE(points.points);
        EXPECT_EQ(points.x,
                  std::vector<double>(
                      thickness ? data.strike.values.begin() : data.thickness.values.begin(),
                      thickness ? data.strike.values.end() : data.thickness.values.end()));
        EXPECT_EQ(points.y,
                  std::vector<double>(
                      thickness ? data.thickness.values.begin() : data.strike.values.begin(),
                      thickness ? data.thickness.values.end() : data.strike.values.end()));
        ASSERT_EQ(curve.x.size(), std::size_t{FitCurveChart::kCurvePoints});
        EXPECT_FALSE(curve.points);
        // The middle shell's rows (lines 9 to 15) sit at the held values:
        // the curve meets each at its fitted strike.
        for (std::size_t i = 7; i < 14; ++i) {
            const double b = data.thickness.values[i], fitted = residuals[i].model;
            // The thickness view's curve runs from strike to thickness.
            const double at = thickness ? fitted : b, wanted = thickness ? b : fitted;
            EXPECT_NEAR(CurveAt(curve, at) / wanted, 1, 1e-12) << "line " << data.lines[i];
        }
    }
}

TEST(FitCurveChart, OneThicknessOrNoRows) {
    engine::FitUnits units;
    FitCurveChart one(FitPlotView::strike, units);
    one.Add({57, 3.14, 0, 100, 900, 2});
    one.Add({57, 3.14, 0, 100, 950, 3});
    engine::FitResult result;
    result.kfactor = 2400;
    const ChartData drawn = one.Finish(result, {});
    ASSERT_EQ(drawn.series.size(), 2u);
    EXPECT_EQ(drawn.series[1].x, std::vector<double>{100});  // the curve at the one thickness

    FitCurveChart none(FitPlotView::thickness, units);
    EXPECT_TRUE(none.Finish(result, {}).series[0].x.empty());
}

TEST(FitPlotView, Names) {
    EXPECT_EQ(FitPlotViewNamed("fitted"), FitPlotView::fitted);
    EXPECT_EQ(FitPlotViewNamed("thickness"), FitPlotView::thickness);
    EXPECT_EQ(FitPlotViewNamed("strike"), FitPlotView::strike);
    EXPECT_FALSE(FitPlotViewNamed("Strike"));
}

}  // namespace
}  // namespace demarre::plot
