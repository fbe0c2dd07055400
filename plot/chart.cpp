#include "plot/chart.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace demarre::plot {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

QString Text(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool EndsWith(const std::string& path, const char* ending) {
    const std::string lower = [&] {
        std::string s = path;
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        return s;
    }();
    const std::string e(ending);
    return lower.size() > e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0;
}

// A value axis over [low, high] (widened to round numbers).
QValueAxis* Axis(const std::string& title, double low, double high) {
    auto* axis = new QValueAxis;
    axis->setTitleText(Text(title));
    if (!(low <= high)) low = 0, high = 1;  // no finite points at all
    if (low == high)
        low -= std::max(std::fabs(low) * 0.05, 1.0), high += std::max(std::fabs(high) * 0.05, 1.0);
    axis->setRange(low, high);
    // The data's own ends, for FitTicks to widen afresh at each width.
    axis->setProperty("dataLow", low);
    axis->setProperty("dataHigh", high);
    axis->applyNiceNumbers();  // round ends and steps
    axis->setLabelFormat("%.6g");
    return axis;
}

// Markers a scatter keeps: Qt Charts draws each one as an item, so a
// hundred thousand take half a minute. Beyond this many, one marker per cell
// of a grid of 10-pixel cells (at 800 × 600; a marker is 6 pixels wide)
// looks much the same.
constexpr std::size_t kMaxMarkers = 4000;
constexpr int kGridColumns = 80, kGridRows = 60;

// A line of many points takes seconds to build and to paint, and a window
// or a picture has a few hundred pixels across. Beyond kMaxLinePoints, the
// points fall into kLineBuckets runs, one after the other, and each run keeps
// its first, lowest, highest and last points in their order: the line's
// envelope at any width up to kLineBuckets pixels.
constexpr std::size_t kMaxLinePoints = 2000;
constexpr std::size_t kLineBuckets = 500;

// The finite points of the line `s`, thinned as above when it has many.
QList<QPointF> LinePoints(const ChartSeries& s) {
    const std::size_t n = std::min(s.x.size(), s.y.size());
    const auto finite = [&s](std::size_t i) {
        return std::isfinite(s.x[i]) && std::isfinite(s.y[i]);
    };
    QList<QPointF> points;
    if (n <= kMaxLinePoints) {
        points.reserve(static_cast<qsizetype>(n));
        for (std::size_t i = 0; i < n; ++i)
            if (finite(i)) points.append(QPointF(s.x[i], s.y[i]));
        return points;
    }
    points.reserve(static_cast<qsizetype>(4 * kLineBuckets));
    for (std::size_t b = 0; b < kLineBuckets; ++b) {
        const std::size_t from = b * n / kLineBuckets, to = (b + 1) * n / kLineBuckets;
        std::optional<std::size_t> first, low, high, last;
        for (std::size_t i = from; i < to; ++i) {
            if (!finite(i)) continue;
            if (!first) first = i;
            if (!low || s.y[i] < s.y[*low]) low = i;
            if (!high || s.y[i] > s.y[*high]) high = i;
            last = i;
        }
        if (!first) continue;
        std::array<std::size_t, 4> kept = {*first, *low, *high, *last};
        std::sort(kept.begin(), kept.end());
        for (std::size_t k = 0; k < kept.size(); ++k)
            if (k == 0 || kept[k] != kept[k - 1])
                points.append(QPointF(s.x[kept[k]], s.y[kept[k]]));
    }
    return points;
}

// The finite points of `s`; for markers beyond kMaxMarkers, the first point
// in each occupied cell of a kGridColumns × kGridRows grid over their range.
QList<QPointF> Points(const ChartSeries& s) {
    if (!s.points) return LinePoints(s);
    QList<QPointF> points;
    const std::size_t n = std::min(s.x.size(), s.y.size());
    double xLow = std::numeric_limits<double>::infinity(), xHigh = -xLow, yLow = xLow,
           yHigh = -xLow;
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(s.x[i]) || !std::isfinite(s.y[i])) continue;
        xLow = std::min(xLow, s.x[i]), xHigh = std::max(xHigh, s.x[i]);
        yLow = std::min(yLow, s.y[i]), yHigh = std::max(yHigh, s.y[i]);
    }
    const bool thin = s.points && n > kMaxMarkers;
    std::vector<bool> taken(thin ? std::size_t{kGridColumns} * kGridRows : 0);
    const auto cell = [](double v, double low, double high, int cells) {
        const double at = high > low ? (v - low) / (high - low) * cells : 0;
        return std::clamp(static_cast<int>(at), 0, cells - 1);
    };
    if (!thin) points.reserve(static_cast<qsizetype>(n));
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(s.x[i]) || !std::isfinite(s.y[i])) continue;
        if (thin) {
            const std::size_t c = std::size_t(cell(s.y[i], yLow, yHigh, kGridRows)) * kGridColumns +
                                  std::size_t(cell(s.x[i], xLow, xHigh, kGridColumns));
            if (taken[c]) continue;
            taken[c] = true;
        }
        points.append(QPointF(s.x[i], s.y[i]));
    }
    return points;
}

void Render(QGraphicsScene& scene, QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(0, 0, kWidth, kHeight), QRectF(0, 0, kWidth, kHeight));
}

}  // namespace

void FitTitle(QChart* chart, const std::string& title, qreal width) {
    const QFontMetricsF metrics(chart->titleFont());
    // Room for the chart's margins on either side.
    const qreal room = std::max<qreal>(width - 60, 100);
    QStringList lines;
    QString line;
    // Pieces end after ", " or ": ", which stay at the end of their line.
    static const QRegularExpression pieceEnd("(?<=, )|(?<=: )");
    for (const QString& piece : Text(title).split(pieceEnd, Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && metrics.horizontalAdvance(line + piece) > room) {
            lines << line.trimmed();
            line.clear();
        }
        line += piece;
    }
    if (!line.isEmpty()) lines << line.trimmed();
    for (QString& l : lines) l = l.toHtmlEscaped();
    chart->setTitle(lines.join("<br>"));
}

void FitTicks(QChart* chart, qreal width) {
    // Room left for the horizontal axis: the vertical axis's labels and
    // title and the margins take about this much.
    const qreal room = std::max<qreal>(width - 130, 60);
    for (QAbstractAxis* axis : chart->axes(Qt::Horizontal)) {
        auto* values = qobject_cast<QValueAxis*>(axis);
        if (!values || !values->property("dataLow").isValid()) continue;
        const QFontMetricsF metrics(values->labelsFont());
        const auto widest = [&] {
            qreal most = 0;
            const int n = values->tickCount();
            for (int i = 0; i < n; ++i) {
                const double at = values->min() + (values->max() - values->min()) * i / (n - 1);
                most = std::max(most, metrics.horizontalAdvance(QString::asprintf("%.6g", at)));
            }
            return most;
        };
        // Fewer ticks until every label has its room: Qt Charts cuts a label
        // that does not fit down to "1…".
        for (int ticks = 5; ticks >= 2; --ticks) {
            values->setRange(values->property("dataLow").toDouble(),
                             values->property("dataHigh").toDouble());
            values->setTickCount(ticks);
            values->applyNiceNumbers();
            if (ticks == 2 || room / (values->tickCount() - 1) >= widest() + 12) break;
        }
    }
}

QChart* BuildChart(const ChartData& data) {
    auto* chart = new QChart;
    FitTitle(chart, data.title, kWidth);
    chart->setAnimationOptions(QChart::NoAnimation);
    double xLow = std::numeric_limits<double>::infinity(), xHigh = -xLow;
    double yLow = xLow, yHigh = -xLow;
    for (const ChartSeries& s : data.series)
        for (std::size_t i = 0; i < s.x.size() && i < s.y.size(); ++i) {
            if (!std::isfinite(s.x[i]) || !std::isfinite(s.y[i])) continue;
            xLow = std::min(xLow, s.x[i]), xHigh = std::max(xHigh, s.x[i]);
            yLow = std::min(yLow, s.y[i]), yHigh = std::max(yHigh, s.y[i]);
        }
    for (const ChartBand& band : data.bands)
        if (std::isfinite(band.low) && std::isfinite(band.high))
            xLow = std::min(xLow, band.low), xHigh = std::max(xHigh, band.high);
    QValueAxis* x = Axis(data.xTitle, xLow, xHigh);
    QValueAxis* y = Axis(data.yTitle, yLow, yHigh);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    FitTicks(chart, kWidth);

    // Bands first, so the lines are drawn over them; each spans the y axis
    // as rounded, top to bottom.
    for (const ChartBand& band : data.bands) {
        if (!std::isfinite(band.low) || !std::isfinite(band.high)) continue;
        auto* upper = new QLineSeries;
        auto* lower = new QLineSeries;
        upper->append({QPointF(band.low, y->max()), QPointF(band.high, y->max())});
        lower->append({QPointF(band.low, y->min()), QPointF(band.high, y->min())});
        auto* area = new QAreaSeries(upper, lower);
        upper->setParent(area);
        lower->setParent(area);
        area->setName(Text(band.name));
        area->setColor(QColor(110, 150, 230, 70));
        area->setBorderColor(QColor(70, 110, 200, 150));
        chart->addSeries(area);
    }
    for (const ChartSeries& s : data.series) {
        QXYSeries* series = nullptr;
        if (s.points) {
            auto* scatter = new QScatterSeries;
            scatter->setMarkerSize(6);
            series = scatter;
        } else {
            series = new QLineSeries;
        }
        series->setName(Text(s.name));
        series->replace(Points(s));
        chart->addSeries(series);
    }
    for (QAbstractSeries* series : chart->series()) {
        series->attachAxis(x);
        series->attachAxis(y);
    }
    // The theme colours a series once it is in the chart: only then can a
    // dashed line take its partner's colour.
    const QList<QAbstractSeries*> all = chart->series();
    const qsizetype first = all.size() - static_cast<qsizetype>(data.series.size());
    for (std::size_t i = 0; i < data.series.size(); ++i) {
        const int like = data.series[i].dashedLike;
        if (like < 0 || static_cast<std::size_t>(like) >= data.series.size() ||
            data.series[i].points)
            continue;
        auto* line = static_cast<QXYSeries*>(all[first + static_cast<qsizetype>(i)]);
        QPen pen = line->pen();
        pen.setColor(static_cast<QXYSeries*>(all[first + like])->color());
        pen.setStyle(Qt::DashLine);
        line->setPen(pen);
    }
    chart->legend()->setVisible(data.legend);
    chart->legend()->setAlignment(Qt::AlignRight);
    return chart;
}

FileOutcome RenderChart(const ChartData& data, const std::string& path, std::string& error) {
    const bool svg = EndsWith(path, ".svg");
    if (!svg && !EndsWith(path, ".png")) {
        error = "the plot's file name must end in .svg or .png: " + path;
        return FileOutcome::notOpened;
    }
    QGraphicsScene scene;
    QChart* chart = BuildChart(data);
    scene.addItem(chart);  // the scene owns it now
    chart->setGeometry(0, 0, kWidth, kHeight);
    scene.setSceneRect(0, 0, kWidth, kHeight);

    // Drawn in memory, then written whole: the SVG generator does not report
    // a failed write.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (svg) {
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(QSize(kWidth, kHeight));
        generator.setViewBox(QRect(0, 0, kWidth, kHeight));
        generator.setTitle(Text(data.title));
        QPainter painter(&generator);
        Render(scene, painter);
    } else {
        QImage image(kWidth, kHeight, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            Render(scene, painter);
        }
        image.save(&buffer, "PNG");
    }
    QString why;
    const FileOutcome outcome = WriteFileWhole(Text(path), bytes, why);
    if (outcome != FileOutcome::written) error = "cannot write " + path + ": " + why.toStdString();
    return outcome;
}

}  // namespace demarre::plot
