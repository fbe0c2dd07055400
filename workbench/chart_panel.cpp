/*
 * Show keeps the data and builds a new chart from it, fits the title and ticks to the panel's
 * width and colours the chart from the palette. Resizing repeats the fitting and a palette change
 * the colouring, both on the chart already there. Save renders afresh from the kept data, without
 * passing on the panel's width or colours.
 */
#include "workbench/chart_panel.h"

#include <QEvent>

#include "plot/chart.h"

namespace demarre::workbench {

ChartPanel::ChartPanel(QWidget* parent) : QChartView(parent) {
    setRenderHint(QPainter::Antialiasing);
    setFocusPolicy(Qt::StrongFocus);  // reachable by Tab, so a screen reader can announce it
    Show({});
}

void ChartPanel::Show(const plot::ChartData& data) {
    data_ = data;
    // setChart releases the previous chart to its caller, so it is deleted here, once the view has
    // let go of it.
    QChart* old = chart();
    setChart(plot::BuildChart(data_));
    delete old;
    plot::FitTitle(chart(), data_.title, width());
    plot::FitTicks(chart(), width());
    FollowPalette();
}

QString ChartPanel::Save(const QString& path) const {
    std::string error;
    if (plot::RenderChart(data_, path.toStdString(), error) != plot::FileOutcome::written)
        return QString::fromStdString(error);
    return {};
}

void ChartPanel::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    plot::FitTitle(chart(), data_.title, width());
    plot::FitTicks(chart(), width());
}

void ChartPanel::changeEvent(QEvent* event) {
    QChartView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) FollowPalette();
}

void ChartPanel::FollowPalette() {
    const QPalette& p = palette();
    const bool dark = p.color(QPalette::Window).lightness() < 128;
    QChart* c = chart();
    // The theme picks readable line colours for the background; the
    // background and text then take the palette's own.
    c->setTheme(dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    // setTheme overwrites the chart's brushes and label colours, so the palette's colours must be
    // set after it.
    c->setBackgroundBrush(p.color(QPalette::Base));
    c->setTitleBrush(p.color(QPalette::Text));
    c->legend()->setLabelColor(p.color(QPalette::Text));
    for (QAbstractAxis* axis : c->axes()) {
        axis->setLabelsColor(p.color(QPalette::Text));
        axis->setTitleBrush(p.color(QPalette::Text));
    }
    setBackgroundBrush(p.color(QPalette::Window));
}

}  // namespace demarre::workbench
