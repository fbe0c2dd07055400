/*
 * Turns edits to the sweep's inputs into a table, a chart and a status line. A widget's signal
 * calls a SweepModel setter, which writes to the shared study and calls Changed(); the study's
 * edited and replaced signals run Evaluate. Evaluate announces the inputs, so that ShowInputs
 * refreshes the widgets, then has Recompute run Work on copies and Take store the result, which
 * ShowAnswer displays. Refreshing a widget can fire its signal again; the loop ends because each
 * setter ignores a value the study already holds.
 */
#include "workbench/sweep_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "chart/sweep_chart.h"
#include "engine/io/csv_reader.h"
#include "workbench/chart_panel.h"
#include "workbench/recompute.h"
#include "workbench/solve_tab.h"

namespace demarre::workbench {
namespace {

using engine::Quantity;

// Only a pointer reaches fromUtf8, which reads up to a NUL, so the engine's labels and names must
// be NUL-terminated.
QString Label(Quantity q) { return QString::fromUtf8(engine::Info(q).label.data()); }
QString Name(Quantity q) { return QString::fromUtf8(engine::Info(q).name.data()); }

// Each item carries the quantity's index as its data, so a box with an extra leading item can
// still be read and set by data rather than by position.
void AddQuantities(QComboBox* box) {
    for (const Quantity q : engine::kAllQuantities) box->addItem(Label(q), engine::Index(q));
}

// Leaves equal text alone: setText would move the cursor to the end and drop the undo history
// while the user is typing in this very field.
void ShowText(QLineEdit* edit, const QString& text) {
    if (edit->text() != text) edit->setText(text);
}

}  // namespace

// This first Evaluate signals before a tab can be connected, so SweepTab's constructor has to show
// the inputs and the answer itself.
SweepModel::SweepModel(OpenStudy* study, QObject* parent)
    : CsvTableModel(parent), study_(study), recompute_(new Recompute(this)) {
    connect(recompute_, &Recompute::pendingChanged, this, &SweepModel::computingChanged);
    connect(study_, &OpenStudy::edited, this, &SweepModel::Evaluate);
    connect(study_, &OpenStudy::replaced, this, &SweepModel::Evaluate);
    Evaluate();
}

void SweepModel::SetUnknown(Quantity q) {
    if (Section().unknown == q) return;
    study_->Edit().sweep.unknown = q;
    study_->Changed();
}

// An axis the section does not have is ignored, so the second one must be switched on with
// SetSecondAxis before it can be set. The text is stored as typed; whether it can be read shows
// only when the sweep is evaluated.
void SweepModel::SetAxis(int axis, Quantity q, const QString& values) {
    auto& vary = study_->Edit().sweep.vary;
    if (axis >= static_cast<int>(vary.size())) return;
    const engine::SweepAxis entry{q, values.toStdString()};
    if (vary[axis] == entry) return;
    vary[axis] = entry;
    study_->Changed();
}

void SweepModel::SetSecondAxis(bool on) {
    auto& vary = study_->Edit().sweep.vary;
    if (on == (vary.size() > 1)) return;
    const engine::SettingsSection& settings = study_->Study().settings;
    if (on) {
        // Works on a copy, so the remembered entry stays paired with the settings it was typed
        // under. AxisField gets both the old and the current settings, as the units may have
        // changed while the axis was off.
        engine::SweepAxis axis = secondAxis_;
        axis.values = study_->Conversions().AxisField(axis.quantity, axis.values,
                                                      secondAxisSettings_, settings);
        vary.push_back(axis);
    } else {
        // The early return above leaves more than one entry here, so vary[1] exists. It must be
        // saved before resize drops it.
        secondAxis_ = vary[1];
        secondAxisSettings_ = settings;
        vary.resize(1);
    }
    study_->Changed();
}

// Keeps the text exactly as typed, even half-finished; a fault comes back through the table's
// error, which ShowAnswer marks on the field.
void SweepModel::SetFixed(Quantity q, const QString& text) {
    std::string& value = study_->Edit().sweep.values[engine::Index(q)];
    if (value == text.toStdString()) return;
    value = text.toStdString();
    study_->Changed();
}

void SweepModel::SetPaired(bool paired) {
    if (Section().paired == paired) return;
    study_->Edit().sweep.paired = paired;
    study_->Changed();
}

void SweepModel::SetWide(bool wide) {
    if (Section().wide == wide) return;
    study_->Edit().sweep.wide = wide;
    study_->Changed();
}

bool SweepModel::Computing() const { return recompute_->Pending(); }

// Static and given its inputs by reference, so it touches no model state and can run off the
// interface thread. Each row the engine evaluates is also added to the chart, so table and chart
// come from one pass. The row callback dereferences the spec, and so counts on rows arriving only
// for inputs that ReadSweep could read.
SweepModel::Answer SweepModel::Work(const engine::SweepSection& sweep,
                                    const engine::SettingsSection& settings) {
    Answer answer;
    const engine::SweepReading reading = engine::ReadSweep(sweep, settings);
    answer.chart = reading.spec ? plot::SweepChart(*reading.spec) : plot::ChartData{};
    answer.table = engine::EvaluateSweep(
        sweep, settings, kMaxPoints,
        [&](const engine::SweepRow& row) { plot::AddSweepRow(answer.chart, *reading.spec, row); });
    // Rows may have reached the chart before the error arose; a partial chart must not show beside
    // it.
    if (!answer.table.error.empty()) answer.chart = {};
    // A separate copy, because Take moves the table away before it passes the CSV on.
    answer.csv = answer.table.csv;
    answer.records = engine::CsvRecords(answer.csv);
    return answer;
}

// The study signals for edits to its other sections too, so the inputs are first compared with
// those last asked for. On the first call askedSection_ is empty and equals nothing, so the sweep
// is always requested once.
void SweepModel::Evaluate() {
    const engine::Study& s = study_->Study();
    if (askedSection_ == s.sweep && askedSettings_ == s.settings) return;
    // Recorded before inputsChanged is emitted, so that an Evaluate set off by a slot with the
    // same inputs returns at once.
    askedSection_ = s.sweep;
    askedSettings_ = s.settings;
    emit inputsChanged();
    const engine::SweepReading reading = engine::ReadSweep(s.sweep, s.settings);
    // Unreadable inputs count as 0 points and so stay in the foreground. A grid of 2000 points
    // does too; one of 2001 goes to the background.
    const std::int64_t points = reading.spec ? engine::SweepPoints(*reading.spec) : 0;
    // The sweep and settings are captured by value, since the study may be edited while the work
    // runs. Members change only in Take, within the closure handed to Show.
    recompute_->Request(
        [this, sweep = s.sweep, settings = s.settings] {
            // Shared, so that handing the answer over copies none of it.
            auto answer = std::make_shared<Answer>(Work(sweep, settings));
            return Recompute::Show([this, answer] { Take(std::move(*answer)); });
        },
        points > kForegroundPoints);
}

// The signal comes last because ShowAnswer reads the table, the chart and the row count that
// SetCsv brings up to date.
void SweepModel::Take(Answer answer) {
    table_ = std::move(answer.table);
    chart_ = std::move(answer.chart);
    SetCsv(answer.csv, std::move(answer.records));
    emit evaluated();
}

SweepTab::SweepTab(SweepModel* model, QWidget* parent) : Tab(parent), model_(model) {
    auto* form = new QFormLayout;
    unknown_ = new QComboBox;
    unknown_->setObjectName("sweepUnknown");
    unknown_->setAccessibleName("Sweep solve for");
    AddQuantities(unknown_);
    form->addRow(tr("Solve &for:"), unknown_);
    // The item's position is used as the quantity itself, so kAllQuantities must list the
    // quantities in index order and nothing may be added ahead of them.
    connect(unknown_, &QComboBox::activated, this,
            [this](int item) { model_->SetUnknown(static_cast<Quantity>(item)); });

    const std::array<QString, 2> ordinal = {tr("First"), tr("Second")};
    for (int axis = 0; axis < 2; ++axis) {
        axisQuantity_[axis] = new QComboBox;
        axisQuantity_[axis]->setObjectName(axis == 0 ? "firstVaried" : "secondVaried");
        axisQuantity_[axis]->setAccessibleName(ordinal[axis] + " varied quantity");
        // The data -1 stands for no second axis. This item shifts the quantities down by one,
        // which is why these boxes are read by data.
        if (axis == 1) axisQuantity_[axis]->addItem(tr("(none)"), -1);
        AddQuantities(axisQuantity_[axis]);
        axisValues_[axis] = new QLineEdit;
        axisValues_[axis]->setObjectName(axis == 0 ? "firstValues" : "secondValues");
        axisValues_[axis]->setAccessibleName(ordinal[axis] + " varied values");
        axisValues_[axis]->setPlaceholderText(tr("start:stop:step or v1,v2,..."));
        form->addRow(axis == 0 ? tr("&Vary:") : tr("&Then:"), axisQuantity_[axis]);
        form->addRow(tr("Values:"), axisValues_[axis]);
        const auto send = [this, axis] {
            // Read before SetSecondAxis, which can lead ShowInputs to put the remembered quantity
            // back in the box; the user's new choice would be lost. The values are read
            // afterwards, so they are the remembered ones once restored.
            const int id = axisQuantity_[axis]->currentData().toInt();
            if (axis == 1) model_->SetSecondAxis(id >= 0);
            if (id >= 0)
                model_->SetAxis(axis, static_cast<Quantity>(id), axisValues_[axis]->text());
        };
        // The activated signal fires only for a choice by the user, not for setCurrentIndex, so
        // ShowInputs does not set it off.
        connect(axisQuantity_[axis], &QComboBox::activated, this, send);
        // Any change counts, typed or set by assistive technology.
        connect(axisValues_[axis], &QLineEdit::textChanged, this, send);
    }

    auto* fixedBox = new QGroupBox(tr("Fixed values"));
    auto* fixedForm = new QFormLayout(fixedBox);
    for (const Quantity q : engine::kAllQuantities) {
        const int i = engine::Index(q);
        fixed_[i] = new QLineEdit;
        fixed_[i]->setObjectName("fixed_" + Name(q));
        fixed_[i]->setAccessibleName("Fixed " + Label(q).toLower());
        fixedLabels_[i] = new QLabel;
        // A label passed to addRow as a widget gets no buddy by itself, unlike one made from a
        // string. Its text is filled in by ShowInputs.
        fixedLabels_[i]->setBuddy(fixed_[i]);
        fixedForm->addRow(fixedLabels_[i], fixed_[i]);
        connect(fixed_[i], &QLineEdit::textChanged, this,
                [this, q](const QString& text) { model_->SetFixed(q, text); });
    }

    // Crossed: every value of the first with every value of the second;
    // paired: the i-th with the i-th, as sweep --zip pairs them.
    pairing_ = new QComboBox;
    pairing_->setObjectName("sweepPairing");
    pairing_->setAccessibleName("Combine the varied values");
    // The order matters: item 1 means paired, both in the handler below and in ShowInputs.
    pairing_->addItems(
        {tr("Crossed (every value with every other)"), tr("Paired (value by value)")});
    form->addRow(tr("&Combine:"), pairing_);
    connect(pairing_, &QComboBox::activated, this,
            [this](int item) { model_->SetPaired(item == 1); });

    wide_ = new QCheckBox(tr("&Wide table (a column per second value)"));
    wide_->setObjectName("wide");
    wide_->setAccessibleName("Wide table");
    connect(wide_, &QCheckBox::toggled, model_, &SweepModel::SetWide);

    status_ = new QLabel;
    status_->setObjectName("sweepStatus");
    status_->setAccessibleName("Sweep status");
    status_->setWordWrap(true);
    computing_ = NewComputingLabel("sweepComputing", "Sweep computing");

    warnings_ = NewWarningStrip("sweepWarnings", "Sweep warnings");

    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(fixedBox);
    left->addWidget(wide_);
    left->addWidget(status_);
    left->addWidget(computing_);
    left->addWidget(warnings_);
    left->addStretch();
    auto* leftWidget = new QWidget;
    leftWidget->setLayout(left);

    table_ = NewTableView(model_, "sweepTable", "Sweep table");
    chart_ = NewChartPanel("sweepChart", "Sweep chart",
                           tr("The values drawn are those of the sweep table."));
    PutSideBySide(this, leftWidget, table_, chart_, 0, {320, 520, 480});

    connect(model_, &SweepModel::inputsChanged, this, &SweepTab::ShowInputs);
    connect(model_, &SweepModel::evaluated, this, &SweepTab::ShowAnswer);
    connect(model_, &SweepModel::computingChanged, computing_, &QWidget::setVisible);
    ShowInputs();
    ShowAnswer();
    computing_->setVisible(model_->Computing());
}

// Copies the section into the widgets. In each axis the quantity box is set before the text,
// because a text change sends both to the model: the other way round, the old quantity would be
// written with the new values.
void SweepTab::ShowInputs() {
    const engine::SweepSection& section = model_->Section();
    unknown_->setCurrentIndex(engine::Index(section.unknown));
    std::array<bool, engine::kQuantityCount> varied{};
    for (int axis = 0; axis < 2; ++axis) {
        const bool on = axis < static_cast<int>(section.vary.size());
        if (on) {
            const engine::SweepAxis& a = section.vary[axis];
            varied[engine::Index(a.quantity)] = true;
            axisQuantity_[axis]->setCurrentIndex(
                axisQuantity_[axis]->findData(engine::Index(a.quantity)));
            ShowText(axisValues_[axis], QString::fromStdString(a.values));
        } else {
            axisQuantity_[axis]->setCurrentIndex(0);
        }
        axisValues_[axis]->setEnabled(on);
    }
    for (const Quantity q : engine::kAllQuantities) {
        const int i = engine::Index(q);
        // Only quantities neither solved nor varied can be edited. The others still show their
        // stored text, which is there again when they become fixed.
        const bool given = q != section.unknown && !varied[i];
        ShowText(fixed_[i], QString::fromStdString(section.values[i]));
        fixed_[i]->setEnabled(given);
        const engine::Unit unit = engine::DefaultUnit(engine::Info(q).kind, model_->Units());
        // A quantity without a unit gets the name of the K convention in the brackets instead of a
        // symbol.
        const QString suffix = QString(" (%1)").arg(
            unit == engine::Unit::none ? KConventionName(model_->Settings())
                                       : QString(engine::Info(unit).symbol.data()));
        fixedLabels_[i]->setText(Label(q) + suffix + ":" +
                                 (given                  ? ""
                                  : q == section.unknown ? tr(" solved")
                                                         : tr(" varied")));
    }
    pairing_->setCurrentIndex(section.paired ? 1 : 0);
    pairing_->setEnabled(section.vary.size() > 1);
    wide_->setChecked(section.wide);
    // A column per second value needs a second axis that is crossed with the first. The tick
    // itself is kept while the box is disabled.
    wide_->setEnabled(section.vary.size() > 1 && !section.paired);
}

void SweepTab::ShowAnswer() {
    const engine::SweepSection& section = model_->Section();
    const engine::SweepTable& table = model_->Table();
    // A varied value at fault is marked where its text is typed.
    for (int axis = 0; axis < 2; ++axis) {
        // The size is checked first, so vary[1] is not read when there is one axis. An empty text
        // clears a mark left by an earlier answer.
        const bool named = axis < static_cast<int>(section.vary.size()) &&
                           table.field == section.vary[axis].quantity;
        MarkField(axisValues_[axis], named ? QString::fromStdString(table.error) : QString());
    }
    for (const Quantity q : engine::kAllQuantities) {
        // A varied or solved quantity is never marked here, even if the error names it: its fixed
        // value plays no part in the sweep.
        const bool given =
            q != section.unknown &&
            std::none_of(section.vary.begin(), section.vary.end(),
                         [q](const engine::SweepAxis& a) { return a.quantity == q; });
        MarkField(fixed_[engine::Index(q)],
                  given && table.field == q ? QString::fromStdString(table.error) : QString());
    }
    status_->setText(table.error.empty() ? tr("%n row(s)", nullptr, model_->rowCount())
                                         : QString::fromStdString(table.error));
    ShowWarnings(warnings_, QString::fromStdString(table.tally.WarningSummary()));
    chart_->Show(model_->Chart());
}

QString SweepTab::ExportFilters() const { return TableOrChartFilters(); }

// While a sweep is being computed, the table and chart still belong to earlier inputs, so
// exporting them would write values that do not match the fields.
QString SweepTab::Export(const QString& path) {
    if (model_->Computing())
        return tr("the sweep is still being worked out: export it once it shows");
    return ExportTableOrChart(model_->Table().error, *model_, *chart_, path);
}

QAbstractItemView* SweepTab::Table() const { return table_; }

}  // namespace demarre::workbench
