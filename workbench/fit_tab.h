#pragma once
// The Fit tab: a CSV file of observed strikes read as `demarre-cli fit`
// reads it, the exponents to free, and the fit: its report, the rows
// skipped with why, the residual table with outliers marked, and observed
// against fitted strike as a chart. The fit follows every change.

#include <QString>
#include <array>

#include "engine/study/study.h"
#include "workbench/csv_table_model.h"
#include "workbench/document.h"
#include "workbench/tab.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;

namespace demarre::workbench {

class ChartPanel;

// The residual table (the CSV `fit --residuals` writes, cell for cell),
// whose outlier rows are also shaded; its setters edit the study's fit.
class FitModel : public CsvTableModel {
    Q_OBJECT
public:
    // The exponents that may be freed, in the order of the check boxes.
    enum Exponent { kDiameter, kThickness, kWeight };

    explicit FitModel(Document* document, QObject* parent = nullptr);

    const engine::FitSection& Section() const { return document_->Scenario().fit; }
    const engine::SettingsSection& Settings() const { return document_->Scenario().settings; }
    const engine::FitView& View() const { return view_; }

    // Reads the file at `path` and, when it can be used, makes it the fit's
    // data. A file that cannot be opened or read as a fit's CSV changes
    // nothing; the returned text says why (empty on success).
    QString Open(const QString& path);
    void SetFree(Exponent which, bool free);
    // The units the file's bare columns are read in.
    void SetColumnUnits(engine::UnitSystem units);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

signals:
    void evaluated();

private:
    void Evaluate();
    void Show(engine::FitView view);

    Document* document_;
    engine::FitView view_;
    // What the fit shown was made from: another tab's edits leave these
    // alone and then cost no new reading of the file.
    engine::FitSection shownSection_;
    engine::SettingsSection shownSettings_;
    bool shown_ = false;
};

class FitTab : public Tab {
    Q_OBJECT
public:
    explicit FitTab(FitModel* model, QWidget* parent = nullptr);

    // Opens `path` as the fit's data, or says why not in a message box.
    bool OpenCsv(const QString& path);

    QString ExportFilters() const override;
    QString Export(const QString& path) override;
    QAbstractItemView* Table() const override;

private:
    void ShowModel();
    void OpenWithDialog();

    FitModel* model_;
    QLineEdit* path_;
    QComboBox* columnUnits_;
    std::array<QCheckBox*, 3> free_{};
    QLabel* settings_;
    QLabel* status_;
    QPlainTextEdit* report_;
    QLabel* skippedLabel_;
    QPlainTextEdit* skipped_;
    QTableView* table_;
    ChartPanel* chart_;
};

}  // namespace demarre::workbench
