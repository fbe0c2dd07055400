#include "workbench/fit_tab.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "chart/fit_chart.h"
#include "engine/fit/fit_report.h"
#include "engine/io/csv_reader.h"
#include "workbench/chart_panel.h"
#include "workbench/recompute.h"

namespace demarre::workbench {
namespace {

QString Exponents(const engine::ExponentTexts& e) {
    return QString::fromStdString(e.diameter + ", " + e.thickness + ", " + e.weight +
                                  "; obliquity " + e.obliquity);
}

QString Units(engine::UnitSystem units) {
    return units == engine::UnitSystem::metric ? Tab::tr("metric (mm, kg, deg, m/s)")
                                               : Tab::tr("imperial (in, lb, deg, ft/s)");
}

}  // namespace

FitModel::FitModel(OpenStudy* study, QObject* parent)
    : CsvTableModel(parent), study_(study), recompute_(new Recompute(this)) {
    connect(study_, &OpenStudy::edited, this, &FitModel::Evaluate);
    connect(study_, &OpenStudy::replaced, this, [this] {
        // The same fields in another study may name another file, and a
        // file being opened is the old study's business.
        shown_ = false;
        request_.reset();
        Evaluate();
    });
    Evaluate();
}

void FitModel::Open(const QString& path) {
    engine::FitSection section = Section();
    section.csv = QFileInfo(path).absoluteFilePath().toStdString();
    Start({section, Settings(), true});
}

QString FitModel::ReadingPath() const {
    return request_ ? QString::fromStdString(request_->section.csv) : QString();
}

std::int64_t FitModel::BytesRead() const {
    const engine::ReadWatch* watch = recompute_->Watch();
    return watch ? watch->bytesRead.load() : 0;
}

std::int64_t FitModel::FileSize() const {
    const engine::ReadWatch* watch = recompute_->Watch();
    return watch ? watch->fileSize.load() : -1;
}

void FitModel::Cancel() {
    if (!request_) return;
    cancelled_ = true;
    recompute_->Stop();
}

void FitModel::SetFree(Exponent which, bool free) {
    engine::FitSection& fit = study_->Edit().fit;
    bool& flag = which == kDiameter    ? fit.freeDiameter
                 : which == kThickness ? fit.freeThickness
                                       : fit.freeWeight;
    if (flag == free) return;
    flag = free;
    study_->Changed();
}

void FitModel::SetColumnUnits(engine::UnitSystem units) {
    if (Section().columnUnits == units) return;
    study_->Edit().fit.columnUnits = units;
    study_->Changed();
}

QVariant FitModel::data(const QModelIndex& index, int role) const {
    const bool outlier = index.isValid() &&
                         static_cast<std::size_t>(index.row()) < view_.residuals.size() &&
                         view_.residuals[static_cast<std::size_t>(index.row())].outlier;
    // The outlier column says it in words; the shade and the tooltip only
    // help the eye find it.
    if (outlier && role == Qt::BackgroundRole) return QColor(255, 140, 0, 90);
    if (outlier && role == Qt::ToolTipRole)
        return tr("Outlier: its log residual is more than three times the residual scale.");
    return CsvTableModel::data(index, role);
}

void FitModel::Evaluate() {
    // What the study asks for now; a file being opened stays the one read.
    Request wanted{Section(), Settings(), request_ && request_->opening};
    if (wanted.opening) wanted.section.csv = request_->section.csv;
    if (request_ ? request_->section == wanted.section && request_->settings == wanted.settings
                 : shown_ && Section() == shownSection_ && Settings() == shownSettings_)
        return;
    Start(std::move(wanted));
}

void FitModel::Start(Request request) {
    cancelled_ = false;
    request_ = request;
    recompute_->Request(
        [this, request = std::move(request)](engine::ReadWatch& watch) {
            auto read = std::make_shared<Read>(
                Read{engine::EvaluateFit(request.section, request.settings, {}, &watch), {}});
            // The residual table is taken apart here too: for a million rows
            // that is seconds the window would otherwise stand still.
            if (!watch.Stopped()) read->residuals = engine::CsvRecords(read->view.residualCsv);
            return Recompute::Show([this, read] { Finished(std::move(*read)); });
        },
        true);
    emit readingChanged();
}

void FitModel::Finished(Read read) {
    const Request request = *request_;
    engine::FitView& view = read.view;
    const bool cancelled = cancelled_ || view.cancelled;
    request_.reset();
    cancelled_ = false;
    if (cancelled) {
        // Nothing is shown as the fit: not this read's part, nor the fit
        // before it. The study keeps its file; an edit elsewhere reads
        // nothing until the fit's own fields change or a file is opened.
        engine::FitView stopped;
        stopped.path = request.section.csv;
        stopped.cancelled = true;
        stopped.error = "reading " + stopped.path + " was cancelled";
        shownSection_ = Section();
        shownSettings_ = Settings();
        shown_ = true;
        Show(std::move(stopped), {});
        return;
    }
    if (request.opening && !view.fileError.empty()) {
        // The fit shown before stays, and the path typed stays to be mended.
        emit readingChanged();
        emit openFailed(QString::fromStdString(request.section.csv),
                        QString::fromStdString(view.fileError));
        return;
    }
    shownSection_ = request.section;
    shownSettings_ = request.settings;
    shown_ = true;
    if (request.opening) {
        study_->Edit().fit.csv = request.section.csv;
        study_->Changed();  // already shown: Evaluate finds nothing to do
    }
    Show(std::move(view), std::move(read.residuals));
}

void FitModel::Show(engine::FitView view, Records residuals) {
    view_ = std::move(view);
    SetCsv(view_.residualCsv, std::move(residuals));
    emit readingChanged();
    emit evaluated();
}

FitTab::FitTab(FitModel* model, QWidget* parent) : Tab(parent), model_(model) {
    path_ = new QLineEdit;
    path_->setObjectName("csvPath");
    path_->setAccessibleName("CSV file");
    path_->setPlaceholderText(
        tr("type a path and press Enter, open one, or drop it on the window"));
    // Enter opens the path typed; a path that cannot be used stays in the
    // field beside the message saying why, to be mended.
    connect(path_, &QLineEdit::returnPressed, this, [this] {
        const QString typed = path_->text().trimmed();
        if (!typed.isEmpty()) OpenCsv(typed);
    });
    auto* open = new QPushButton(tr("&Open CSV…"));
    open->setObjectName("openCsv");
    open->setAccessibleName("Open CSV");
    connect(open, &QPushButton::clicked, this, &FitTab::OpenWithDialog);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(path_, 1);
    fileRow->addWidget(open);
    // A fact about the file: switching the study's units leaves it be.
    columnUnits_ = new QComboBox;
    columnUnits_->setObjectName("columnUnits");
    columnUnits_->setAccessibleName("Bare columns in");
    columnUnits_->addItems(
        {Units(engine::UnitSystem::metric), Units(engine::UnitSystem::imperial)});
    connect(columnUnits_, &QComboBox::activated, this, [this](int item) {
        model_->SetColumnUnits(item == 0 ? engine::UnitSystem::metric
                                         : engine::UnitSystem::imperial);
    });
    auto* columnsLabel = new QLabel(tr("&Bare columns in:"));
    columnsLabel->setBuddy(columnUnits_);
    auto* columnsRow = new QHBoxLayout;
    columnsRow->addWidget(columnsLabel);
    columnsRow->addWidget(columnUnits_);
    columnsRow->addStretch();

    auto* freeBox = new QGroupBox(tr("Free exponents (fitted; the others are given)"));
    auto* freeRow = new QHBoxLayout(freeBox);
    const std::array<QString, 3> texts = {tr("&Diameter"), tr("&Thickness"), tr("W&eight")};
    const std::array<const char*, 3> names = {"freeDiameter", "freeThickness", "freeWeight"};
    const std::array<const char*, 3> accessible = {
        "Free diameter exponent", "Free thickness exponent", "Free weight exponent"};
    for (int i = 0; i < 3; ++i) {
        free_[i] = new QCheckBox(texts[i]);
        free_[i]->setObjectName(names[i]);
        free_[i]->setAccessibleName(accessible[i]);
        freeRow->addWidget(free_[i]);
        connect(free_[i], &QCheckBox::toggled, this,
                [this, i](bool on) { model_->SetFree(static_cast<FitModel::Exponent>(i), on); });
    }
    freeRow->addStretch();

    settings_ = new QLabel;
    settings_->setObjectName("fitSettings");
    settings_->setAccessibleName("Fit settings");
    settings_->setWordWrap(true);
    status_ = new QLabel;
    status_->setObjectName("fitStatus");
    status_->setAccessibleName("Fit status");
    status_->setWordWrap(true);
    // Shown while a file is read: how much of it, and a way to stop.
    progress_ = new QProgressBar;
    progress_->setObjectName("readProgress");
    progress_->setAccessibleName("Reading the CSV file");
    cancel_ = new QPushButton(tr("&Cancel"));
    cancel_->setObjectName("cancelRead");
    cancel_->setAccessibleName("Cancel reading");
    connect(cancel_, &QPushButton::clicked, model_, &FitModel::Cancel);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(progress_, 1);
    progressRow->addWidget(cancel_);
    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(100);
    connect(progressTimer_, &QTimer::timeout, this, &FitTab::ShowProgress);

    report_ = new QPlainTextEdit;
    report_->setObjectName("fitResults");
    report_->setAccessibleName("Fit results");
    report_->setReadOnly(true);
    report_->setTabChangesFocus(true);
    skipped_ = new QPlainTextEdit;
    skipped_->setObjectName("fitSkipped");
    skipped_->setAccessibleName("Skipped rows");
    skipped_->setReadOnly(true);
    skipped_->setTabChangesFocus(true);
    skippedLabel_ = new QLabel;
    skippedLabel_->setObjectName("skippedCount");
    skippedLabel_->setBuddy(skipped_);

    auto* left = new QVBoxLayout;
    left->addWidget(
        new QLabel(tr("Observed strikes, one shot a row (diameter, weight, angle, thickness, "
                      "strike columns; a unit suffix such as _mm, or a bare name in the "
                      "units chosen below):")));
    left->itemAt(0)->widget()->setProperty("wordWrap", true);
    left->addLayout(fileRow);
    left->addLayout(columnsRow);
    left->addWidget(freeBox);
    left->addWidget(settings_);
    left->addWidget(status_);
    left->addLayout(progressRow);
    auto* resultsLabel = new QLabel(tr("&Results:"));
    resultsLabel->setBuddy(report_);
    left->addWidget(resultsLabel);
    left->addWidget(report_, 2);
    left->addWidget(skippedLabel_);
    left->addWidget(skipped_, 1);
    auto* leftWidget = new QWidget;
    leftWidget->setLayout(left);

    table_ = NewTableView(model_, "residualTable", "Residual table");
    table_->verticalHeader()->hide();  // the line column numbers the rows
    chart_ = NewChartPanel("fitChart", "Fit chart",
                           tr("The points drawn are the rows of the residual table."));
    // The same views as `demarre-cli fit --plot-view`, in its order.
    chartView_ = new QComboBox;
    chartView_->setObjectName("fitChartView");
    chartView_->setAccessibleName("Chart");
    chartView_->addItems({tr("Observed against fitted strike"),
                          tr("Thickness against strike, with the fitted curve"),
                          tr("Strike against thickness, with the fitted curve")});
    connect(chartView_, &QComboBox::currentIndexChanged, this, &FitTab::ShowChart);
    auto* chartLabel = new QLabel(tr("Ch&art:"));
    chartLabel->setBuddy(chartView_);
    auto* chartRow = new QHBoxLayout;
    chartRow->addWidget(chartLabel);
    chartRow->addWidget(chartView_, 1);
    auto* chartColumn = new QVBoxLayout;
    chartColumn->setContentsMargins(0, 0, 0, 0);
    chartColumn->addLayout(chartRow);
    chartColumn->addWidget(chart_, 1);
    auto* chartWidget = new QWidget;
    chartWidget->setLayout(chartColumn);
    PutSideBySide(this, leftWidget, table_, chartWidget, 2, {380, 380, 460});

    connect(model_, &FitModel::evaluated, this, &FitTab::ShowModel);
    connect(model_, &FitModel::readingChanged, this, &FitTab::ShowProgress);
    connect(model_, &FitModel::openFailed, this, [this](const QString& path, const QString& error) {
        QMessageBox::warning(this, tr("Open CSV"),
                             tr("Could not use %1:\n%2\n\nThe fit shown has not changed.")
                                 .arg(QDir::toNativeSeparators(path), error));
    });
    ShowModel();
    ShowProgress();
}

void FitTab::OpenCsv(const QString& path) { model_->Open(path); }

void FitTab::ShowProgress() {
    const bool reading = model_->Reading();
    progress_->setVisible(reading);
    cancel_->setVisible(reading);
    // What is shown is not the fit being read: greyed until it comes.
    for (QWidget* shown : {static_cast<QWidget*>(report_), static_cast<QWidget*>(skipped_),
                           static_cast<QWidget*>(table_), static_cast<QWidget*>(chart_)})
        shown->setEnabled(!reading);
    if (!reading) {
        progressTimer_->stop();
        status_->setText(StatusText());
        return;
    }
    if (!progressTimer_->isActive()) progressTimer_->start();
    const std::int64_t size = model_->FileSize(), read = model_->BytesRead();
    // Bytes in per mille: a file's size may be beyond an int.
    progress_->setRange(0, 1000);
    progress_->setValue(
        size > 0 ? static_cast<int>(std::min<std::int64_t>(read, size) * 1000 / size) : 0);
    progress_->setFormat(size <= 0      ? tr("opening")
                         : read >= size ? tr("read; fitting")
                                        : tr("%1 of %2 MB")
                                              .arg(static_cast<double>(read) / 1e6, 0, 'f', 1)
                                              .arg(static_cast<double>(size) / 1e6, 0, 'f', 1));
    status_->setText(tr("Reading %1…").arg(QDir::toNativeSeparators(model_->ReadingPath())));
}

void FitTab::OpenWithDialog() {
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Open CSV"), QFileInfo(QString::fromStdString(model_->Section().csv)).path(),
        tr("CSV files (*.csv);;All files (*)"));
    if (!path.isEmpty()) OpenCsv(path);
}

QString FitTab::StatusText() const {
    const engine::FitView& view = model_->View();
    if (view.cancelled)
        return tr("Reading %1 was cancelled: no fit is shown. Press Enter in the file field or "
                  "open a file to read one.")
            .arg(QDir::toNativeSeparators(QString::fromStdString(view.path)));
    if (model_->Section().csv.empty())
        return tr("Open a CSV file of observed strikes, or drop one on the window.");
    if (!view.error.empty()) return QString::fromStdString(view.error);
    return view.result.rowsUsed == 1 ? tr("1 row used")
                                     : tr("%1 rows used").arg(view.result.rowsUsed);
}

void FitTab::ShowModel() {
    const engine::FitSection& section = model_->Section();
    const engine::FitView& view = model_->View();
    // A cancelled file stays in the field, to be read again by Enter.
    const QString path = QString::fromStdString(view.cancelled ? view.path : section.csv);
    if (path_->text() != path) path_->setText(path);
    const std::array<bool, 3> free = {section.freeDiameter, section.freeThickness,
                                      section.freeWeight};
    for (int i = 0; i < 3; ++i) free_[i]->setChecked(free[i]);

    const engine::SettingsSection& s = model_->Settings();
    columnUnits_->setCurrentIndex(section.columnUnits == engine::UnitSystem::metric ? 0 : 1);
    settings_->setText(tr("%1 K; given exponents %2. (Set on the Solve tab.)")
                           .arg(QString::fromUtf8(engine::Name(engine::KConventionOf(s)).data()),
                                Exponents(s.exponents)));
    if (!model_->Reading()) status_->setText(StatusText());
    report_->setPlainText(QString::fromStdString(view.report));
    QStringList skips;
    for (const std::string& line : view.skips) skips << QString::fromStdString(line);
    if (view.skipped > static_cast<std::int64_t>(view.skips.size()))
        skips
            << tr("… and %1 more").arg(view.skipped - static_cast<std::int64_t>(view.skips.size()));
    skipped_->setPlainText(skips.join('\n'));
    skippedLabel_->setText(tr("Rows s&kipped: %1").arg(view.skipped));
    ShowChart();
}

void FitTab::ShowChart() {
    const engine::FitView& view = model_->View();
    plot::ChartData data;
    const auto which = static_cast<plot::FitPlotView>(chartView_->currentIndex());
    if (!view.error.empty()) {
        // no fit, no chart
    } else if (which == plot::FitPlotView::fitted || !view.table) {
        data = plot::FitChart(view.result, view.options.settings.kConvention, view.strikeUnit);
        for (const engine::FitResidual& row : view.residuals) plot::AddFitRow(data, row);
        plot::FinishFitChart(data);
    } else {
        const engine::FitData rows = view.table->Data();
        plot::FitCurveChart chart(which, view.table->Units());
        engine::FitRow row;
        for (std::size_t i = 0; i < rows.Rows(); ++i) {
            row.diameter = rows.diameter.values[i];
            row.weight = rows.weight.values[i];
            row.angle = rows.angle.values.empty() ? 0 : rows.angle.values[i];
            row.thickness = rows.thickness.values[i];
            row.strike = rows.strike.values[i];
            chart.Add(row);
        }
        data = chart.Finish(view.result, view.options);
    }
    chart_->Show(data);
}

QString FitTab::ExportFilters() const {
    return tr(
        "Residual table (*.csv);;Fit results (*.txt);;Fit results as JSON (*.json);;PNG chart "
        "(*.png);;SVG chart (*.svg)");
}

QString FitTab::Export(const QString& path) {
    const engine::FitView& view = model_->View();
    if (!view.error.empty()) return QString::fromStdString(view.error);
    if (path.endsWith(".csv", Qt::CaseInsensitive)) return WriteText(path, view.residualCsv);
    if (path.endsWith(".txt", Qt::CaseInsensitive)) return WriteText(path, view.report);
    if (path.endsWith(".json", Qt::CaseInsensitive))
        return WriteText(path, engine::FitReportJson(view.result, view.options, view.skipped));
    return chart_->Save(path);
}

QAbstractItemView* FitTab::Table() const { return table_; }

}  // namespace demarre::workbench
