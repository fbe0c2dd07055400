#pragma once
// The Compare tab: named shells, each with its own diameter, weight and K
// or the common ones, under common conditions (a fixed angle and varied
// strike, or the reverse); the thickness each perforates, as a table with a
// column per shell and a chart with a line per shell.

#include <QAbstractTableModel>
#include <optional>

#include "engine/study/study.h"
#include "workbench/csv_table_model.h"
#include "workbench/document.h"
#include "workbench/tab.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace demarre::workbench {

class ChartPanel;

// The list of shells, edited in place. A blank field shows the common
// value, greyed.
class ShellsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kName, kDiameter, kWeight, kKFactor, kColumnCount };

    explicit ShellsModel(Document* document, QObject* parent = nullptr);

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

private:
    std::vector<engine::Shell>& Shells() { return document_->Edit().compare.shells; }
    const std::vector<engine::Shell>& Shells() const {
        return document_->Scenario().compare.shells;
    }

    Document* document_;
};

// The comparison: its table, and the setters of the common conditions.
class CompareModel : public CsvTableModel {
    Q_OBJECT
public:
    explicit CompareModel(Document* document, QObject* parent = nullptr);

    const engine::CompareSection& Section() const { return document_->Scenario().compare; }
    const engine::CompareTable& Table() const { return table_; }
    engine::UnitSystem Units() const { return document_->Scenario().settings.units; }
    const engine::SettingsSection& Settings() const { return document_->Scenario().settings; }

    // `which`: diameter, weight or kfactor for the common values.
    void SetCommon(engine::Quantity which, const QString& text);
    void SetVaried(engine::Quantity varied);  // strike or angle
    void SetFixed(const QString& text);
    void SetValues(const QString& text);

signals:
    void evaluated();

private:
    void Evaluate();

    Document* document_;
    engine::CompareTable table_;
    // The inputs of the table shown: an edit elsewhere (a keystroke on the
    // Solve tab) does not work it out again.
    std::optional<engine::CompareSection> shownSection_;
    engine::SettingsSection shownSettings_;
};

class CompareTab : public Tab {
    Q_OBJECT
public:
    CompareTab(ShellsModel* shells, CompareModel* model, QWidget* parent = nullptr);

    QString ExportFilters() const override;
    QString Export(const QString& path) override;
    QAbstractItemView* Table() const override;

private:
    void ShowModel();
    int CurrentShell() const;
    void SelectShell(int row);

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
    QLabel* warnings_;
    QTableView* table_;
    ChartPanel* chart_;
};

}  // namespace demarre::workbench
