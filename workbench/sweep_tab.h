#pragma once
// The Sweep tab: one or two varied quantities, the fixed values and the
// quantity solved at every point; the table (the sweep's CSV) and the chart
// side by side, both following every change.

#include <QString>
#include <array>
#include <optional>

#include "chart/chart_data.h"
#include "engine/study/study.h"
#include "workbench/csv_table_model.h"
#include "workbench/open_study.h"
#include "workbench/tab.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace demarre::workbench {

class ChartPanel;
class Recompute;

// The sweep's table; its setters edit the study, and every change to the
// study (the Solve tab's units and exponents included) re-evaluates it.
class SweepModel : public CsvTableModel {
    Q_OBJECT
public:
    // A window shows a table, not a data set: bigger grids are for the
    // command line.
    static constexpr std::int64_t kMaxPoints = 20000;
    // Up to this many points the table is worked out at once, on the
    // interface thread (about a hundredth of a second); a bigger grid off it
    // (Recompute).
    static constexpr std::int64_t kForegroundPoints = 2000;

    explicit SweepModel(OpenStudy* study, QObject* parent = nullptr);

    const engine::SweepSection& Section() const { return study_->Study().sweep; }
    // The table and chart shown: of the latest inputs unless Computing().
    const engine::SweepTable& Table() const { return table_; }
    // The chart `demarre-cli sweep --plot` draws for the same values.
    const plot::ChartData& Chart() const { return chart_; }
    bool Computing() const;
    engine::UnitSystem Units() const { return study_->Study().settings.units; }
    const engine::SettingsSection& Settings() const { return study_->Study().settings; }

    void SetUnknown(engine::Quantity q);
    // `axis` 0 or 1; a second axis can be switched off.
    void SetAxis(int axis, engine::Quantity q, const QString& values);
    void SetSecondAxis(bool on);
    void SetFixed(engine::Quantity q, const QString& text);
    void SetWide(bool wide);
    void SetPaired(bool paired);

signals:
    void inputsChanged();  // the section or the settings changed
    void evaluated();      // the table and chart of the latest inputs show
    void computingChanged(bool computing);

private:
    struct Answer {
        engine::SweepTable table;
        std::string csv;
        Records records;  // the CSV taken apart
        plot::ChartData chart;
    };
    static Answer Work(const engine::SweepSection& sweep, const engine::SettingsSection& settings);
    void Evaluate();
    void Take(Answer answer);

    OpenStudy* study_;
    Recompute* recompute_;
    engine::SweepTable table_;
    plot::ChartData chart_;
    // The inputs of the latest table asked for: an edit elsewhere (a
    // keystroke on the Solve tab) does not work it out again.
    std::optional<engine::SweepSection> askedSection_;
    engine::SettingsSection askedSettings_;
    // The second axis's last entry, brought back when it is switched on
    // again, and the settings it was typed under (the units may change meanwhile).
    engine::SweepAxis secondAxis_ = {engine::Quantity::angle, "0,30,45"};
    engine::SettingsSection secondAxisSettings_;
};

class SweepTab : public Tab {
    Q_OBJECT
public:
    explicit SweepTab(SweepModel* model, QWidget* parent = nullptr);

    QString ExportFilters() const override;
    QString Export(const QString& path) override;
    QAbstractItemView* Table() const override;

private:
    void ShowInputs();
    void ShowAnswer();

    SweepModel* model_;
    QComboBox* unknown_;
    std::array<QComboBox*, 2> axisQuantity_{};
    std::array<QLineEdit*, 2> axisValues_{};
    std::array<QLabel*, engine::kQuantityCount> fixedLabels_{};
    std::array<QLineEdit*, engine::kQuantityCount> fixed_{};
    QComboBox* pairing_;
    QCheckBox* wide_;
    QLabel* status_;
    QLabel* computing_;
    QLabel* warnings_;
    QTableView* table_;
    ChartPanel* chart_;
};

}  // namespace demarre::workbench
