#include "workbench/solve_tab.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace demarre::workbench {
namespace {

using engine::Quantity;

QString Label(Quantity q) { return QString::fromUtf8(engine::Info(q).label.data()); }
QString Name(Quantity q) { return QString::fromUtf8(engine::Info(q).name.data()); }

// Sets `edit`'s text only when it differs, so the caret and selection of
// the field being typed in stay where they are.
void ShowText(QLineEdit* edit, const QString& text) {
    if (edit->text() != text) edit->setText(text);
}

}  // namespace

void MarkField(QWidget* field, const QString& error) {
    const bool bad = !error.isEmpty();
    if (field->property("invalid").toBool() == bad && field->toolTip() == error) return;
    field->setProperty("invalid", bad);
    field->setToolTip(error);
    // A red frame reads on light and dark palettes alike; the rest of the
    // field keeps the desktop's colours.
    field->setStyleSheet(bad ? "QLineEdit { border: 2px solid #d0312d; border-radius: 2px; }" : "");
}

SolveTab::SolveTab(SolveModel* model, QWidget* parent) : Tab(parent), model_(model) {
    auto* inputs = new QGroupBox(tr("Inputs"));
    auto* grid = new QGridLayout(inputs);
    grid->addWidget(new QLabel(tr("Value")), 0, 1);
    grid->addWidget(new QLabel(tr("Unit")), 0, 2);
    grid->addWidget(new QLabel(tr("Solve for")), 0, 3);
    solveFor_ = new QButtonGroup(this);
    for (const Quantity q : engine::kAllQuantities) {
        const int i = engine::Index(q);
        Row& row = rows_[i];
        auto* label = new QLabel(Label(q) + ":");
        row.value = new QLineEdit;
        row.value->setObjectName(Name(q) + "Value");
        row.value->setAccessibleName(Label(q));
        label->setBuddy(row.value);
        row.unit = new QComboBox;
        row.unit->setObjectName(Name(q) + "Unit");
        row.unit->setAccessibleName(Label(q) + " unit");
        row.unit->addItems(SolveModel::UnitSymbols(q));
        if (engine::Info(q).kind == engine::Kind::factor) row.unit->setEnabled(false);
        row.solveFor = new QRadioButton;
        row.solveFor->setObjectName(Name(q) + "SolveFor");
        row.solveFor->setAccessibleName("Solve for " + Label(q));
        solveFor_->addButton(row.solveFor, i);
        grid->addWidget(label, i + 1, 0);
        grid->addWidget(row.value, i + 1, 1);
        grid->addWidget(row.unit, i + 1, 2);
        grid->addWidget(row.solveFor, i + 1, 3, Qt::AlignCenter);

        // textChanged, not textEdited: a value set by a screen reader or voice
        // control (which sets the text) must count as typing. Text the model
        // shows comes back unchanged and so changes nothing.
        connect(row.value, &QLineEdit::textChanged, this, [this, q](const QString& text) {
            model_->setData(model_->Index(q, SolveModel::kValue), text);
        });
        connect(row.unit, &QComboBox::activated, this, [this, q](int item) {
            model_->setData(model_->Index(q, SolveModel::kUnit),
                            SolveModel::UnitSymbols(q).value(item));
        });
    }
    // Nothing to solve: all six given, the relation checked.
    check_ = new QRadioButton(tr("C&heck all six values"));
    check_->setObjectName("checkAll");
    check_->setAccessibleName("Check all six values");
    solveFor_->addButton(check_, engine::kQuantityCount);
    grid->addWidget(check_, engine::kQuantityCount + 1, 1, 1, 3, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    connect(solveFor_, &QButtonGroup::idClicked, this, [this](int id) {
        if (id == engine::kQuantityCount)
            model_->SetCheck();
        else
            model_->SetUnknown(static_cast<Quantity>(id));
    });

    auto* settings = new QGroupBox(tr("Settings"));
    auto* form = new QFormLayout(settings);
    units_ = new QComboBox;
    units_->setObjectName("units");
    units_->setAccessibleName("Units");
    units_->addItems({tr("Metric"), tr("Imperial")});
    form->addRow(tr("&Units:"), units_);
    kConvention_ = new QComboBox;
    kConvention_->setObjectName("kConvention");
    kConvention_->setAccessibleName("K convention");
    // The first entry names the convention it gives (ShowModel).
    kConvention_->addItems(
        {tr("Follows the units"), tr("Metric (dm, kg, m/s)"), tr("Imperial (in, lb, ft/s)")});
    form->addRow(tr("&K convention:"), kConvention_);
    const std::array<std::pair<const char*, QString>, 4> exponentNames = {{
        {"diameterExponent", tr("Diameter exponent")},
        {"thicknessExponent", tr("Thickness exponent")},
        {"weightExponent", tr("Weight exponent")},
        {"obliquityExponent", tr("Obliquity exponent")},
    }};
    for (int i = 0; i < 4; ++i) {
        exponents_[i] = new QLineEdit;
        exponents_[i]->setObjectName(exponentNames[i].first);
        exponents_[i]->setAccessibleName(exponentNames[i].second);
        form->addRow(exponentNames[i].second + ":", exponents_[i]);
        connect(exponents_[i], &QLineEdit::textChanged, this,
                [this, i](const QString& text) { model_->SetExponent(i, text); });
    }
    auto* classic = new QPushButton(tr("C&lassic"));
    classic->setObjectName("classicExponents");
    classic->setAccessibleName("Classic");
    classic->setToolTip(tr("Exponents 0.75, 0.7, 0.5 and 1"));
    form->addRow(QString(), classic);
    connect(classic, &QPushButton::clicked, model_, &SolveModel::SetClassicExponents);
    connect(units_, &QComboBox::activated, this, [this](int item) {
        model_->SetUnits(item == 0 ? engine::UnitSystem::metric : engine::UnitSystem::imperial);
    });
    connect(kConvention_, &QComboBox::activated, this, [this](int item) {
        model_->SetKConvention(item == 0   ? std::nullopt
                               : item == 1 ? std::optional(engine::UnitSystem::metric)
                                           : std::optional(engine::UnitSystem::imperial));
    });

    result_ = new QLabel;
    result_->setObjectName("result");
    result_->setAccessibleName("Result");
    result_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    result_->setFocusPolicy(Qt::StrongFocus);
    QFont big = result_->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    result_->setFont(big);
    result_->setWordWrap(true);

    warnings_ = NewWarningStrip("warnings", "Warnings");

    working_ = new QPlainTextEdit;
    working_->setObjectName("working");
    working_->setAccessibleName("Working");
    working_->setReadOnly(true);
    working_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    working_->setTabChangesFocus(true);
    working_->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* workingBox = new QGroupBox(tr("Working"));
    (new QVBoxLayout(workingBox))->addWidget(working_);

    auto* left = new QVBoxLayout;
    left->addWidget(inputs);
    left->addWidget(settings);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(result_);
    right->addWidget(warnings_);
    right->addWidget(workingBox, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);

    connect(model_, &SolveModel::evaluated, this, &SolveTab::ShowModel);
    connect(model_, &QAbstractItemModel::modelReset, this, &SolveTab::ShowModel);
    ShowModel();
}

void SolveTab::ShowModel() {
    for (const Quantity q : engine::kAllQuantities) {
        const Row& row = rows_[engine::Index(q)];
        const bool solved = model_->Unknown() == q && !model_->Checking();
        ShowText(row.value, model_->Index(q, SolveModel::kValue).data().toString());
        row.value->setReadOnly(solved);
        // The answer's field reads as output, not as a field to type in.
        row.value->setBackgroundRole(solved ? QPalette::Window : QPalette::Base);
        row.value->setAutoFillBackground(solved);
        MarkField(row.value,
                  model_->Index(q, SolveModel::kValue).data(SolveModel::kErrorRole).toString());
        const QString unit = model_->Index(q, SolveModel::kUnit).data().toString();
        if (engine::Info(q).kind != engine::Kind::factor) row.unit->setCurrentText(unit);
        row.solveFor->setChecked(solved);
    }
    check_->setChecked(model_->Checking());
    const engine::SettingsSection& settings = model_->Settings();
    units_->setCurrentIndex(settings.units == engine::UnitSystem::metric ? 0 : 1);
    const QString kName = KConventionName(settings);
    kConvention_->setItemText(0, tr("Follows the units (%1)").arg(kName));
    kConvention_->setCurrentIndex(!settings.kConvention                                 ? 0
                                  : *settings.kConvention == engine::UnitSystem::metric ? 1
                                                                                        : 2);
    // K has no unit; its row names the convention it is read in.
    rows_[engine::Index(Quantity::kfactor)].unit->setItemText(0, kName);
    const engine::SolveView& view = model_->View();
    for (int i = 0; i < 4; ++i) {
        ShowText(exponents_[i], model_->Exponent(i));
        const bool named = view.exponentError.find(i == 0   ? "the diameter exponent"
                                                   : i == 1 ? "the thickness exponent"
                                                   : i == 2 ? "the weight exponent"
                                                            : "the obliquity exponent") == 0;
        MarkField(exponents_[i], named ? QString::fromStdString(view.exponentError) : QString());
    }
    result_->setText(QString::fromStdString(view.result));
    QStringList warnings;
    for (const std::string& warning : view.warnings) warnings << QString::fromStdString(warning);
    ShowWarnings(warnings_, warnings.join("\n"));
    QStringList working;
    for (const std::string& line : view.working) working << QString::fromStdString(line);
    if (working_->toPlainText() != working.join("\n")) working_->setPlainText(working.join("\n"));
}

}  // namespace demarre::workbench
