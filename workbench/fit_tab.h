#pragma once
// The Fit tab: a CSV file of observed strikes read as `demarre-cli fit`
// reads it, the exponents to free, and the fit: its report, the rows
// skipped with why, the residual table with outliers marked, and a chart
// (observed against fitted strike, or thickness or strike against the
// other with the fitted curve). The fit follows every change.
//
// The file is read and fitted on a worker thread, so the window stays
// responsive however large it is: a progress bar follows the bytes read, a
// Cancel button stops the read within a block, and a newer request (another
// file, a freed exponent) stops the older one, whose result is dropped.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "engine/study/study.h"
#include "workbench/csv_table_model.h"
#include "workbench/open_study.h"
#include "workbench/tab.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;

namespace demarre::workbench {

class ChartPanel;
class Recompute;

// The residual table (the CSV `fit --residuals` writes, cell for cell),
// whose outlier rows are also shaded; its setters edit the study's fit.
class FitModel : public CsvTableModel {
    Q_OBJECT
public:
    // The exponents that may be freed, in the order of the check boxes.
    enum Exponent { kDiameter, kThickness, kWeight };

    // A read still in progress when the model goes is stopped and waited
    // for (within one block of the file).
    explicit FitModel(OpenStudy* study, QObject* parent = nullptr);

    const engine::FitSection& Section() const { return study_->Study().fit; }
    const engine::SettingsSection& Settings() const { return study_->Study().settings; }
    const engine::FitView& View() const { return view_; }

    // Starts reading the file at `path`; when it can be used it becomes the
    // fit's data. A file that cannot be opened or read as a fit's CSV
    // changes nothing, and openFailed says why.
    void Open(const QString& path);
    // Whether a read is in progress, and how far it has come: the bytes read
    // and the file's size (-1 while not known).
    bool Reading() const { return request_.has_value(); }
    QString ReadingPath() const;
    std::int64_t BytesRead() const;
    std::int64_t FileSize() const;
    // Stops the read in progress: its result is not shown, and the view
    // says the read was cancelled.
    void Cancel();
    void SetFree(Exponent which, bool free);
    // The units the file's bare columns are read in.
    void SetColumnUnits(engine::UnitSystem units);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

signals:
    void evaluated();
    void readingChanged();  // a read has started or ended
    void openFailed(const QString& path, const QString& error);

private:
    // What a read is for: the fit of the study, or a file to open.
    struct Request {
        engine::FitSection section;
        engine::SettingsSection settings;
        bool opening = false;
    };

    // A read's result: the view, and its residual table taken apart.
    struct Read {
        engine::FitView view;
        Records residuals;
    };

    void Evaluate();
    void Start(Request request);
    void Finished(Read read);
    void Show(engine::FitView view, Records residuals);

    OpenStudy* study_;
    Recompute* recompute_;            // reads the file off the interface thread
    std::optional<Request> request_;  // the read in progress
    bool cancelled_ = false;          // the read in progress was cancelled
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

    // Starts opening `path` as the fit's data; says why not in a message box.
    void OpenCsv(const QString& path);
    bool Reading() const { return model_->Reading(); }

    QString ExportFilters() const override;
    QString Export(const QString& path) override;
    QAbstractItemView* Table() const override;

private:
    QString StatusText() const;
    void ShowModel();
    void ShowChart();
    void ShowProgress();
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
    QProgressBar* progress_;
    QPushButton* cancel_;
    QTimer* progressTimer_;
    QTableView* table_;
    QComboBox* chartView_;
    ChartPanel* chart_;
};

}  // namespace demarre::workbench
