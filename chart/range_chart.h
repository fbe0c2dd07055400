#pragma once
// The chart of a gun against a belt and a deck: the thickness of each
// perforated against range, and for an immune zone the two plates as
// horizontal lines with the zone shaded between its limits. `demarre-cli
// range --plot` and `zone --plot` draw it, and so does the workbench's
// Range tab. Values come in the units they are shown in. No Qt.

#include <algorithm>
#include <string>
#include <vector>

#include "chart/chart_data.h"
#include "engine/ballistics/range_request.h"
#include "engine/core/relation.h"

namespace demarre::plot {

// The titles ("range (yd)", "thickness perforated (in)") and the two empty
// lines, belt and deck; add each range with AddRangePoint.
inline ChartData RangeChart(const std::string& rangeSymbol, const std::string& lengthSymbol) {
    ChartData chart;
    chart.xTitle = "range (" + rangeSymbol + ")";
    chart.yTitle = "thickness perforated (" + lengthSymbol + ")";
    chart.series = {{"belt perforated", {}, {}, false}, {"deck perforated", {}, {}, false}};
    return chart;
}

inline void AddRangePoint(ChartData& chart, double range, double belt, double deck) {
    chart.series[0].x.push_back(range);
    chart.series[0].y.push_back(belt);
    chart.series[1].x.push_back(range);
    chart.series[1].y.push_back(deck);
}

// What the zone adds once every range is in: the plates (`belt`, `deck`
// thick) as dashed lines across the ranges drawn, each in its curve's colour, the zone shaded from
// `inner` to `outer` when `immune`, and `verdict` ("immune from 30,363 yd to 33,890 yd") as the
// title.
struct ZoneMarks {
    double belt = 0, deck = 0;
    bool immune = false;
    double inner = 0, outer = 0;
    std::string verdict;
    std::string lengthSymbol;  // "in", for the plates' names
};

inline void AddZone(ChartData& chart, const ZoneMarks& zone) {
    chart.title = zone.verdict;
    const std::vector<double>& ranges = chart.series[0].x;
    double first = zone.inner, last = zone.outer;
    if (!ranges.empty()) first = ranges.front(), last = ranges.back();
    for (const double r : ranges) first = std::min(first, r), last = std::max(last, r);
    const auto plate = [&](const char* name, double thickness, int curve) {
        chart.series.push_back(
            {std::string(name) + " " + engine::SixDigits(thickness) + " " + zone.lengthSymbol,
             {first, last},
             {thickness, thickness},
             false,
             curve});
    };
    plate("belt", zone.belt, 0);
    plate("deck", zone.deck, 1);
    if (zone.immune) chart.bands.push_back({"immune zone", zone.inner, zone.outer});
}

// The chart of a range table with belt and deck (`range --plot`): the
// plates perforated at the table's ranges. A table without them draws empty lines.
inline ChartData RangeTableChart(const engine::ballistics::RangeTable& table) {
    ChartData chart = RangeChart(table.rangeSymbol, table.lengthSymbol);
    for (const auto& row : table.rows)
        if (row.size() >= 7) AddRangePoint(chart, row[0], row[5], row[6]);
    return chart;
}

// The chart of a zone (`zone --plot`): the plates perforated along its
// curve, the two plates and the zone between its limits, titled with the verdict.
inline ChartData ZoneChart(const engine::ballistics::Zone& zone) {
    ChartData chart = RangeChart(zone.rangeSymbol, zone.lengthSymbol);
    for (std::size_t i = 0; i < zone.range.size(); ++i)
        AddRangePoint(chart, zone.range[i], zone.beltPerforated[i], zone.deckPerforated[i]);
    ZoneMarks marks;
    marks.belt = zone.belt;
    marks.deck = zone.deck;
    marks.immune = zone.zone.immune;
    marks.inner = zone.inner;
    marks.outer = zone.outer;
    marks.verdict = zone.verdict;
    marks.lengthSymbol = zone.lengthSymbol;
    AddZone(chart, marks);
    return chart;
}

}  // namespace demarre::plot
