#pragma once
// A chart on screen: plot::BuildChart's chart in a view that follows the
// desktop's palette (light or dark) and can be saved as PNG or SVG. Its
// text alternative is the table beside it, which its accessible description
// names.

#include <QtCharts/QChartView>

#include "chart/chart_data.h"

namespace demarre::workbench {

class ChartPanel : public QChartView {
    Q_OBJECT
public:
    explicit ChartPanel(QWidget* parent = nullptr);

    void Show(const plot::ChartData& data);
    const plot::ChartData& Data() const { return data_; }
    // Writes the chart as the file's suffix says (.png or .svg), the same
    // rendering the command line's --plot gives; returns why not on failure.
    QString Save(const QString& path) const;

protected:
    void changeEvent(QEvent* event) override;
    // The title is broken into lines to fit the panel's width.
    void resizeEvent(QResizeEvent* event) override;

private:
    void FollowPalette();

    plot::ChartData data_;
};

}  // namespace demarre::workbench
