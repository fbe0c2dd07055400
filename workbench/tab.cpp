/*
 * Builds the widgets that the tabs share and carries out their exports and copies. The New...
 * functions return widgets without a parent, which the caller must place in a layout or splitter
 * that takes them over; PutSideBySide does this for the three panes. Writing functions return an
 * empty string on success and otherwise the reason to show.
 */
#include "workbench/tab.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "plot/file_output.h"
#include "workbench/chart_panel.h"
#include "workbench/csv_table_model.h"

namespace demarre::workbench {

QLabel* NewWarningStrip(const QString& objectName, const QString& accessibleName) {
    auto* strip = new QLabel;
    strip->setObjectName(objectName);
    strip->setAccessibleName(accessibleName);
    strip->setWordWrap(true);
    // Without this a label does not paint its background role, and the tooltip colour would not
    // show.
    strip->setAutoFillBackground(true);
    strip->setBackgroundRole(QPalette::ToolTipBase);
    strip->setForegroundRole(QPalette::ToolTipText);
    strip->setMargin(6);
    strip->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Must follow the interaction flags, from which QLabel picks a focus policy of its own.
    // StrongFocus lets the Tab key reach the strip, so its text can be selected without a mouse.
    strip->setFocusPolicy(Qt::StrongFocus);
    strip->hide();
    return strip;
}

QLabel* NewComputingLabel(const QString& objectName, const QString& accessibleName) {
    auto* label = new QLabel(Tab::tr("Computing…"));
    label->setObjectName(objectName);
    label->setAccessibleName(accessibleName);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->hide();
    return label;
}

void ShowWarnings(QLabel* strip, const QString& text) {
    strip->setText(text);
    strip->setVisible(!text.isEmpty());
}

QString KConventionName(const engine::SettingsSection& settings) {
    return QString::fromUtf8(engine::Name(engine::KConventionOf(settings)).data()) + " K";
}

QString TableOrChartFilters() {
    return Tab::tr("CSV table (*.csv);;PNG chart (*.png);;SVG chart (*.svg)");
}

// The table's fault is tested first, so nothing is written when there is one. The suffix is
// matched in any case: "sweep.CSV" writes the table, while a path with no suffix goes to the
// chart.
QString ExportTableOrChart(const std::string& error, const CsvTableModel& table,
                           const ChartPanel& chart, const QString& path) {
    if (!error.empty()) return QString::fromStdString(error);
    if (!path.endsWith(".csv", Qt::CaseInsensitive)) return chart.Save(path);
    return WriteText(path, table.Csv());
}

QTableView* NewTableView(QAbstractItemModel* model, const QString& objectName,
                         const QString& accessibleName) {
    auto* table = new QTableView;
    table->setObjectName(objectName);
    table->setAccessibleName(accessibleName);
    // The view does not take ownership of the model.
    table->setModel(model);
    table->setTabKeyNavigation(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return table;
}

ChartPanel* NewChartPanel(const QString& objectName, const QString& accessibleName,
                          const QString& description) {
    auto* chart = new ChartPanel;
    chart->setObjectName(objectName);
    chart->setAccessibleName(accessibleName);
    chart->setAccessibleDescription(description);
    return chart;
}

// The tab must not have a layout yet, as one is installed here. `sizes` holds one width per pane,
// in the order controls, table, chart.
void PutSideBySide(QWidget* tab, QWidget* controls, QWidget* table, QWidget* chart,
                   int controlsStretch, const QList<int>& sizes) {
    auto* splitter = new QSplitter;
    splitter->addWidget(controls);
    splitter->addWidget(table);
    splitter->addWidget(chart);
    splitter->setStretchFactor(0, controlsStretch);
    splitter->setStretchFactor(1, 2);
    splitter->setStretchFactor(2, 3);
    splitter->setSizes(sizes);
    (new QVBoxLayout(tab))->addWidget(splitter);
}

// The byte array is built with an explicit size, so the text is written in full even if it holds a
// NUL.
QString WriteText(const QString& path, const std::string& text) {
    QString error;
    plot::WriteFileWhole(path, QByteArray(text.data(), static_cast<qsizetype>(text.size())), error);
    return error;
}

// Tests whether the role is set, not whether its text is empty: an empty exact text still wins
// over the displayed one.
QString ExactText(const QModelIndex& cell) {
    const QVariant exact = cell.data(kExactTextRole);
    return exact.isValid() ? exact.toString() : cell.data(Qt::DisplayRole).toString();
}

// Copies the smallest rectangle that holds the selection. With cells (2,1) and (4,3) selected the
// grid is 3 by 3: they land at [0][0] and [2][2], and row 3 becomes a line of two tabs. Each line
// ends in a newline, the last included.
QString SelectionAsTsv(const QAbstractItemView* view) {
    const QModelIndexList cells =
        view->selectionModel() ? view->selectionModel()->selectedIndexes() : QModelIndexList{};
    if (cells.isEmpty()) return {};
    // The selected indexes come in no promised order, so all four bounds are searched for.
    int top = cells.first().row(), bottom = top, left = cells.first().column(), right = left;
    for (const QModelIndex& cell : cells) {
        top = std::min(top, cell.row());
        bottom = std::max(bottom, cell.row());
        left = std::min(left, cell.column());
        right = std::max(right, cell.column());
    }
    QList<QStringList> grid(bottom - top + 1, QStringList(right - left + 1));
    for (const QModelIndex& cell : cells)
        grid[cell.row() - top][cell.column() - left] = ExactText(cell);
    QString text;
    for (const QStringList& row : grid) text += row.join('\t') + '\n';
    return text;
}

}  // namespace demarre::workbench
