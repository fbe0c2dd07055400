#pragma once
// What the main window asks of a tab for File › Export and Edit › Copy.

#include <QList>
#include <QString>
#include <QWidget>
#include <string>

#include "engine/study/study_file.h"

class QAbstractItemModel;
class QLabel;
class QAbstractItemView;
class QModelIndex;
class QTableView;

namespace demarre::workbench {

class ChartPanel;
class CsvTableModel;

class Tab : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // File dialog filters for Export; empty when the tab has nothing to export.
    virtual QString ExportFilters() const { return {}; }
    // Writes the tab's table or chart, chosen by the file's suffix
    // (.csv, .png, .svg); returns why not on failure.
    virtual QString Export(const QString& path) { return tr("nothing to export to %1").arg(path); }
    // The table whose selected cells Copy takes when no text field has the focus.
    virtual QAbstractItemView* Table() const { return nullptr; }
};

// Export for the tabs that show a CSV table beside its chart: the filters,
// and the table written to a .csv path or the chart to any other; `error`
// (the table's own fault, empty when it has none) refuses both.
QString TableOrChartFilters();
QString ExportTableOrChart(const std::string& error, const CsvTableModel& table,
                           const ChartPanel& chart, const QString& path);

// The table and chart panes of the tabs that show a table beside its chart,
// named for tests and for assistive tools. The table leaves Tab to move on
// to the next control; the chart's text alternative is the table.
QTableView* NewTableView(QAbstractItemModel* model, const QString& objectName,
                         const QString& accessibleName);
ChartPanel* NewChartPanel(const QString& objectName, const QString& accessibleName,
                          const QString& description);
// Fills `tab` with the controls, the table and the chart side by side, in a
// splitter whose panes start at `sizes`; the controls' pane takes
// `controlsStretch` of any width gained, the table 2 and the chart 3.
void PutSideBySide(QWidget* tab, QWidget* controls, QWidget* table, QWidget* chart,
                   int controlsStretch, const QList<int>& sizes);

// A strip of warnings, not a dialog: it shows while it has text (ShowWarnings),
// in the palette's tooltip colours so that it stands out on any theme.
QLabel* NewWarningStrip(const QString& objectName, const QString& accessibleName);
void ShowWarnings(QLabel* strip, const QString& text);

// "Computing…", shown beside a tab's controls while its table is worked out
// off the interface thread; until then the table and chart are the last ones.
QLabel* NewComputingLabel(const QString& objectName, const QString& accessibleName);

// "metric K" or "imperial K": how a K shown in a tab names the convention
// it is read in under `settings`, as chart titles name it.
QString KConventionName(const engine::SettingsSection& settings);

// Writes `text` to the file at `path`, whole or not at all and never over
// anything but a regular file (plot/file_output.h); returns why not on failure.
QString WriteText(const QString& path, const std::string& text);

// A cell's full text: its kExactTextRole where it has one (a table's
// unrounded decimals), otherwise what it shows.
QString ExactText(const QModelIndex& cell);

// The selected cells of `view` as tab-separated lines (one per row, empty
// cells where the selection has holes), ready to paste into a spreadsheet,
// at full precision.
QString SelectionAsTsv(const QAbstractItemView* view);

}  // namespace demarre::workbench
