#include "workbench/tab.h"

#include <QAbstractItemView>
#include <QFile>
#include <QItemSelectionModel>
#include <algorithm>

#include "workbench/chart_panel.h"
#include "workbench/csv_table_model.h"

namespace demarre::workbench {

QString TableOrChartFilters() {
    return Tab::tr("CSV table (*.csv);;PNG chart (*.png);;SVG chart (*.svg)");
}

QString ExportTableOrChart(const std::string& error, const CsvTableModel& table, const ChartPanel& chart,
                           const QString& path) {
    if (!error.empty()) return QString::fromStdString(error);
    if (!path.endsWith(".csv", Qt::CaseInsensitive)) return chart.Save(path);
    return WriteText(path, table.Csv());
}

QString WriteText(const QString& path, const std::string& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()))
        return file.errorString();
    return {};
}

QString SelectionAsTsv(const QAbstractItemView* view) {
    const QModelIndexList cells =
        view->selectionModel() ? view->selectionModel()->selectedIndexes() : QModelIndexList{};
    if (cells.isEmpty()) return {};
    int top = cells.first().row(), bottom = top, left = cells.first().column(), right = left;
    for (const QModelIndex& cell : cells) {
        top = std::min(top, cell.row());
        bottom = std::max(bottom, cell.row());
        left = std::min(left, cell.column());
        right = std::max(right, cell.column());
    }
    QList<QStringList> grid(bottom - top + 1, QStringList(right - left + 1));
    for (const QModelIndex& cell : cells)
        grid[cell.row() - top][cell.column() - left] = cell.data(Qt::DisplayRole).toString();
    QString text;
    for (const QStringList& row : grid) text += row.join('\t') + '\n';
    return text;
}

}  // namespace demarre::workbench
