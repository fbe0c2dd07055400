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
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "chart/fit_chart.h"
#include "engine/fit/fit_report.h"
#include "workbench/chart_panel.h"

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

FitModel::FitModel(Document* document, QObject* parent)
    : CsvTableModel(parent), document_(document) {
    connect(document_, &Document::edited, this, &FitModel::Evaluate);
    connect(document_, &Document::replaced, this, [this] {
        shown_ = false;  // the same fields in another study may name another file
        Evaluate();
    });
    Evaluate();
}

QString FitModel::Open(const QString& path) {
    engine::FitSection section = Section();
    section.csv = QFileInfo(path).absoluteFilePath().toStdString();
    engine::FitView view = engine::EvaluateFit(section, Settings(), {});
    if (!view.fileError.empty()) return QString::fromStdString(view.fileError);
    shownSection_ = section;
    shownSettings_ = Settings();
    shown_ = true;
    document_->Edit().fit.csv = section.csv;
    document_->Changed();
    Show(std::move(view));
    return {};
}

void FitModel::SetFree(Exponent which, bool free) {
    engine::FitSection& fit = document_->Edit().fit;
    bool& flag = which == kDiameter    ? fit.freeDiameter
                 : which == kThickness ? fit.freeThickness
                                       : fit.freeWeight;
    if (flag == free) return;
    flag = free;
    document_->Changed();
}

void FitModel::SetColumnUnits(engine::UnitSystem units) {
    if (Section().columnUnits == units) return;
    document_->Edit().fit.columnUnits = units;
    document_->Changed();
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
    if (shown_ && Section() == shownSection_ && Settings() == shownSettings_) return;
    shownSection_ = Section();
    shownSettings_ = Settings();
    shown_ = true;
    Show(engine::EvaluateFit(Section(), Settings(), {}));
}

void FitModel::Show(engine::FitView view) {
    view_ = std::move(view);
    SetCsv(view_.residualCsv);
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
                           tr("The points drawn are those of the residual table."));
    PutSideBySide(this, leftWidget, table_, chart_, 2, {380, 380, 460});

    connect(model_, &FitModel::evaluated, this, &FitTab::ShowModel);
    ShowModel();
}

bool FitTab::OpenCsv(const QString& path) {
    const QString error = model_->Open(path);
    if (error.isEmpty()) return true;
    QMessageBox::warning(this, tr("Open CSV"),
                         tr("Could not use %1:\n%2\n\nThe fit shown has not changed.")
                             .arg(QDir::toNativeSeparators(path), error));
    return false;
}

void FitTab::OpenWithDialog() {
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Open CSV"), QFileInfo(QString::fromStdString(model_->Section().csv)).path(),
        tr("CSV files (*.csv);;All files (*)"));
    if (!path.isEmpty()) OpenCsv(path);
}

void FitTab::ShowModel() {
    const engine::FitSection& section = model_->Section();
    const engine::FitView& view = model_->View();
    const QString path = QString::fromStdString(section.csv);
    if (path_->text() != path) path_->setText(path);
    const std::array<bool, 3> free = {section.freeDiameter, section.freeThickness,
                                      section.freeWeight};
    for (int i = 0; i < 3; ++i) free_[i]->setChecked(free[i]);

    const engine::SettingsSection& s = model_->Settings();
    columnUnits_->setCurrentIndex(section.columnUnits == engine::UnitSystem::metric ? 0 : 1);
    settings_->setText(tr("%1 K; given exponents %2. (Set on the Solve tab.)")
                           .arg(QString::fromUtf8(engine::Name(engine::KConventionOf(s)).data()),
                                Exponents(s.exponents)));
    status_->setText(section.csv.empty()
                         ? tr("Open a CSV file of observed strikes, or drop one on the window.")
                     : !view.error.empty()       ? QString::fromStdString(view.error)
                     : view.result.rowsUsed == 1 ? tr("1 row used")
                                                 : tr("%1 rows used").arg(view.result.rowsUsed));
    report_->setPlainText(QString::fromStdString(view.report));
    QStringList skips;
    for (const std::string& line : view.skips) skips << QString::fromStdString(line);
    if (view.skipped > static_cast<std::int64_t>(view.skips.size()))
        skips
            << tr("… and %1 more").arg(view.skipped - static_cast<std::int64_t>(view.skips.size()));
    skipped_->setPlainText(skips.join('\n'));
    skippedLabel_->setText(tr("Rows s&kipped: %1").arg(view.skipped));

    plot::ChartData data;
    if (view.error.empty()) {
        data = plot::FitChart(view.result, view.options.settings.kConvention, view.strikeUnit);
        for (const engine::FitResidual& row : view.residuals) plot::AddFitRow(data, row);
        plot::FinishFitChart(data);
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
