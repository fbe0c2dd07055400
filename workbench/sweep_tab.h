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
#include "workbench/document.h"
#include "workbench/tab.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace demarre::workbench {

class ChartPanel;

// The sweep's table; its setters edit the study, and every change to the
// study (the Solve tab's units and exponents included) re-evaluates it.
class SweepModel : public CsvTableModel {
    Q_OBJECT
public:
    // A window shows a table, not a data set: bigger grids are for the
    // command line.
    static constexpr std::int64_t kMaxPoints = 20000;

    explicit SweepModel(Document* document, QObject* parent = nullptr);

    const engine::SweepSection& Section() const { return document_->Scenario().sweep; }
    const engine::SweepTable& Table() const { return table_; }
    // The chart `demarre-cli sweep --plot` draws for the same values.
    const plot::ChartData& Chart() const { return chart_; }
    engine::UnitSystem Units() const { return document_->Scenario().settings.units; }
    const engine::SettingsSection& Settings() const { return document_->Scenario().settings; }

    void SetUnknown(engine::Quantity q);
    // `axis` 0 or 1; a second axis can be switched off.
    void SetAxis(int axis, engine::Quantity q, const QString& values);
    void SetSecondAxis(bool on);
    void SetFixed(engine::Quantity q, const QString& text);
    void SetWide(bool wide);
    void SetPaired(bool paired);

signals:
    void evaluated();

private:
    void Evaluate();

    Document* document_;
    engine::SweepTable table_;
    plot::ChartData chart_;
    // The inputs of the table shown: an edit elsewhere (a keystroke on the
    // Solve tab) does not work it out again.
    std::optional<engine::SweepSection> shownSection_;
    engine::SettingsSection shownSettings_;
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
    void ShowModel();

    SweepModel* model_;
    QComboBox* unknown_;
    std::array<QComboBox*, 2> axisQuantity_{};
    std::array<QLineEdit*, 2> axisValues_{};
    std::array<QLabel*, engine::kQuantityCount> fixedLabels_{};
    std::array<QLineEdit*, engine::kQuantityCount> fixed_{};
    QComboBox* pairing_;
    QCheckBox* wide_;
    QLabel* status_;
    QLabel* warnings_;
    QTableView* table_;
    ChartPanel* chart_;
};

}  // namespace demarre::workbench
