#pragma once
// The Compare tab: named shells, each with its own diameter, weight and K
// or the common ones, under common conditions (a fixed angle and varied
// strike, or the reverse); the thickness each perforates, as a table with a
// column per shell and a chart with a line per shell. Shells come and go as
// catalogues too: imported from and exported to the CSV files `demarre-cli
// compare --shells` reads, and pasted from a spreadsheet.

#include <QAbstractTableModel>
#include <cstddef>
#include <optional>

#include "chart/chart_data.h"
// Before study.h: engine/core/columns.h's ColumnName type and sweep.h's
// ColumnName function cannot be declared in the other order.
#include "engine/study/shell_catalogue.h"
#include "engine/study/study.h"
#include "workbench/csv_table_model.h"
#include "workbench/open_study.h"
#include "workbench/tab.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace demarre::workbench {

class ChartPanel;
class Recompute;

// The list of shells, edited in place. A blank field shows the common
// value, greyed.
class ShellsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kName, kDiameter, kWeight, kKFactor, kColumnCount };

    explicit ShellsModel(OpenStudy* study, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Each returns the row the person's selection should move to.
    int Add();
    int Duplicate(int row);
    int Remove(int row);
    int Move(int row, int by);

    // The shells as catalogues (engine/study/shell_catalogue.h), read in the
    // study's units and K convention. Each returns why not on failure, and
    // then changes nothing. Import replaces the shells with the file's;
    // Paste adds the rows of a spreadsheet (tab-separated, with or without
    // their header) after them; Export writes them, whole or not at all.
    QString Import(const QString& path);
    QString Paste(const QString& text);
    QString Export(const QString& path) const;

private:
    std::vector<engine::Shell>& Shells() { return study_->Edit().compare.shells; }
    const std::vector<engine::Shell>& Shells() const { return study_->Study().compare.shells; }

    OpenStudy* study_;
};

// The comparison: its table, and the setters of the common conditions.
// A big one is worked out off the interface thread (Recompute).
class CompareModel : public CsvTableModel {
    Q_OBJECT
public:
    // Up to this many cells (shells × values) the table is worked out at
    // once, on the interface thread: about a hundredth of a second.
    static constexpr std::int64_t kForegroundCells = 5000;

    explicit CompareModel(OpenStudy* study, QObject* parent = nullptr);

    const engine::CompareSection& Section() const { return study_->Study().compare; }
    // The table and chart shown: of the latest inputs unless Computing().
    const engine::CompareTable& Table() const { return table_; }
    const plot::ChartData& Chart() const { return chart_; }
    bool Computing() const;
    engine::UnitSystem Units() const { return study_->Study().settings.units; }
    const engine::SettingsSection& Settings() const { return study_->Study().settings; }

    // `which`: diameter, weight or kfactor for the common values.
    void SetCommon(engine::Quantity which, const QString& text);
    void SetVaried(engine::Quantity varied);  // strike or angle
    void SetFixed(const QString& text);
    void SetValues(const QString& text);

signals:
    void inputsChanged();  // the section or the settings changed
    void evaluated();      // the table and chart of the latest inputs show
    void computingChanged(bool computing);

private:
    struct Answer {
        engine::CompareTable table;
        std::string csv;
        Records records;  // the CSV taken apart
        plot::ChartData chart;
    };
    static Answer Work(const engine::CompareSection& compare,
                       const engine::SettingsSection& settings);
    void Evaluate();
    void Take(Answer answer);

    OpenStudy* study_;
    Recompute* recompute_;
    engine::CompareTable table_;
    plot::ChartData chart_;
    // The inputs of the latest table asked for: an edit elsewhere (a
    // keystroke on the Solve tab) does not work it out again.
    std::optional<engine::CompareSection> askedSection_;
    engine::SettingsSection askedSettings_;
};

class CompareTab : public Tab {
    Q_OBJECT
public:
    CompareTab(ShellsModel* shells, CompareModel* model, QWidget* parent = nullptr);

    QString ExportFilters() const override;
    QString Export(const QString& path) override;
    QAbstractItemView* Table() const override;

    // The steps behind the shells' buttons, without their file dialogs; a
    // failure is shown in a message box that says what is wrong, and
    // changes nothing. Paste takes the clipboard's text.
    bool ImportShells(const QString& path);
    bool ExportShells(const QString& path);
    bool PasteShells();

private:
    void ShowInputs();
    void ShowAnswer();
    int CurrentShell() const;
    void SelectShell(int row);
    void ImportWithDialog();
    void ExportWithDialog();

    ShellsModel* shells_;
    CompareModel* model_;
    QTableView* shellsView_;
    QLineEdit* diameter_;
    QLineEdit* weight_;
    QLineEdit* kfactor_;
    QLabel* diameterLabel_;
    QLabel* weightLabel_;
    QLabel* kfactorLabel_;
    QComboBox* varied_;
    QLabel* fixedLabel_;
    QLineEdit* fixed_;
    QLineEdit* values_;
    QLabel* status_;
    QLabel* computing_;
    QLabel* warnings_;
    QTableView* table_;
    ChartPanel* chart_;
};

}  // namespace demarre::workbench
