#include "workbench/range_tab.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

#include "chart/range_chart.h"
#include "engine/ballistics/atmosphere.h"
#include "engine/ballistics/drag.h"
#include "engine/ballistics/range_units.h"
#include "engine/ballistics/trajectory.h"
#include "engine/io/csv_reader.h"
#include "engine/study/range_study.h"
#include "workbench/chart_panel.h"
#include "workbench/recompute.h"
#include "workbench/solve_tab.h"

namespace demarre::workbench {
namespace {

using engine::RangeSection;

// The points the zone's curves are drawn at, as `zone --plot` draws them.
constexpr int kCurvePoints = 200;

// The fields that describe the gun: a published table replaces them.
const char* const kGunKeys[] = {"muzzle", "drag",       "form_factor", "bc",
                                "cd",     "atmosphere", "gravity"};

// The choices a list offers: the engine's own names, so that a law or unit
// it learns appears here too.
template <class List, class NameOf>
QStringList Choices(const List& list, NameOf name) {
    QStringList choices;
    for (const auto& item : list) choices << QString::fromUtf8(std::string(name(item)).c_str());
    return choices;
}

QString Symbol(engine::Kind kind, engine::UnitSystem units) {
    return QString::fromUtf8(engine::Info(engine::DefaultUnit(kind, units)).symbol.data());
}

}  // namespace

const std::map<std::string, std::string RangeSection::*>& RangeModel::Fields() {
    // Built once: every keystroke in a field looks its key up here.
    static const std::map<std::string, std::string RangeSection::*> fields{
        {"diameter", &RangeSection::diameter},
        {"weight", &RangeSection::weight},
        {"muzzle", &RangeSection::muzzle},
        {"drag", &RangeSection::drag},
        {"form_factor", &RangeSection::formFactor},
        {"bc", &RangeSection::bc},
        {"cd", &RangeSection::cd},
        {"table", &RangeSection::table},
        {"atmosphere", &RangeSection::atmosphere},
        {"gravity", &RangeSection::gravity},
        {"range_units", &RangeSection::rangeUnits},
        {"ranges", &RangeSection::ranges},
        {"elevations", &RangeSection::elevations},
        {"kfactor", &RangeSection::kfactor},
        {"belt_kfactor", &RangeSection::beltKfactor},
        {"deck_kfactor", &RangeSection::deckKfactor},
        {"belt_inclination", &RangeSection::beltInclination},
        {"target_angle", &RangeSection::targetAngle},
        {"belt", &RangeSection::belt},
        {"deck", &RangeSection::deck},
    };
    return fields;
}

RangeModel::RangeModel(OpenStudy* study, QObject* parent)
    : CsvTableModel(parent), study_(study), recompute_(new Recompute(this)) {
    connect(recompute_, &Recompute::pendingChanged, this, &RangeModel::computingChanged);
    connect(study_, &OpenStudy::edited, this, &RangeModel::Evaluate);
    connect(study_, &OpenStudy::replaced, this, &RangeModel::Evaluate);
    Evaluate();
}

void RangeModel::SetField(const std::string& key, const QString& text) {
    const auto field = Fields().find(key);
    if (field == Fields().end()) return;
    std::string& value = study_->Edit().range.*(field->second);
    if (value == text.toStdString()) return;
    value = text.toStdString();
    study_->Changed();
}

bool RangeModel::Computing() const { return recompute_->Pending(); }

std::string RangeModel::Folder() const {
    const QString path = study_->Path();
    return path.isEmpty() ? std::string() : QFileInfo(path).absolutePath().toStdString();
}

RangeModel::Answer RangeModel::Work(const RangeSection& range,
                                    const engine::SettingsSection& settings,
                                    const std::string& folder) {
    Answer answer;
    const auto request = engine::RangeRequestOf(range, settings, folder);
    answer.table = engine::ballistics::MakeRangeTable(request);
    if (!answer.table.fault) {
        answer.csv = engine::ballistics::RangeCsv(answer.table);
        answer.records = engine::CsvRecords(answer.csv);
    }
    answer.zoneAsked = !range.belt.empty() || !range.deck.empty();
    if (answer.zoneAsked) answer.zone = engine::ballistics::MakeZone(request, kCurvePoints);
    // The zone's chart when there is a zone, otherwise the table's plates.
    if (answer.zoneAsked && !answer.zone.fault)
        answer.chart = plot::ZoneChart(answer.zone);
    else if (!answer.table.fault && answer.table.columns.size() >= 7)
        answer.chart = plot::RangeTableChart(answer.table);
    return answer;
}

void RangeModel::Evaluate() {
    const engine::Study& s = study_->Study();
    const std::string folder = Folder();
    if (askedSection_ == s.range && askedSettings_ == s.settings && askedFolder_ == folder) return;
    askedSection_ = s.range;
    askedSettings_ = s.settings;
    askedFolder_ = folder;
    emit inputsChanged();
    recompute_->Request(
        [this, range = s.range, settings = s.settings, folder] {
            auto answer = std::make_shared<Answer>(Work(range, settings, folder));
            return Recompute::Show([this, answer] { Take(std::move(*answer)); });
        },
        // An empty section is refused at once; anything else flies shells.
        s.range != RangeSection{});
}

void RangeModel::Take(Answer answer) {
    answer_ = std::move(answer);
    SetCsv(answer_.csv, std::move(answer_.records));
    emit evaluated();
}

QLineEdit* RangeTab::NewField(const std::string& key, const QString& accessibleName,
                              const QString& placeholder) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromStdString("range_" + key));
    edit->setAccessibleName(accessibleName);
    edit->setPlaceholderText(placeholder);
    fields_[key] = edit;
    // Any change counts, typed or set by assistive technology.
    connect(edit, &QLineEdit::textChanged, this,
            [this, key](const QString& text) { model_->SetField(key, text); });
    return edit;
}

QComboBox* RangeTab::NewChoice(const std::string& key, const QString& accessibleName,
                               const QStringList& items, bool editable) {
    auto* box = new QComboBox;
    box->setObjectName(QString::fromStdString("range_" + key));
    box->setAccessibleName(accessibleName);
    box->addItems(items);
    box->setEditable(editable);
    fields_[key] = box;
    if (editable)
        connect(box, &QComboBox::currentTextChanged, this,
                [this, key](const QString& text) { model_->SetField(key, text); });
    else
        connect(box, &QComboBox::activated, this,
                [this, key, box] { model_->SetField(key, box->currentText()); });
    return box;
}

RangeTab::RangeTab(RangeModel* model, QWidget* parent) : Tab(parent), model_(model) {
    // A label that shows the unit its field is read in, when it has one.
    const auto label = [this](QFormLayout* form, const std::string& key, const QString& text,
                              QWidget* field) {
        auto* l = new QLabel(text);
        l->setBuddy(field);
        unitLabels_[key] = l;
        form->addRow(l, field);
    };

    auto* gunBox = new QGroupBox(tr("Gun"));
    auto* gun = new QFormLayout(gunBox);
    auto* tableRow = new QHBoxLayout;
    tableRow->addWidget(NewField("table", "Range table file",
                                 tr("a published range table (CSV), instead of the gun")));
    auto* openTable = new QPushButton(tr("Open…"));
    openTable->setObjectName("rangeOpenTable");
    openTable->setAccessibleName("Open a range table");
    tableRow->addWidget(openTable);
    auto* tableLabel = new QLabel(tr("&Table:"));
    tableLabel->setBuddy(fields_["table"]);
    gun->addRow(tableLabel, tableRow);
    label(gun, "diameter", tr("Diameter:"), NewField("diameter", "Range diameter"));
    label(gun, "weight", tr("Weight:"), NewField("weight", "Range weight"));
    label(gun, "muzzle", tr("Muzzle velocity:"), NewField("muzzle", "Muzzle velocity"));
    auto* dragRow = new QHBoxLayout;
    dragRow->addWidget(NewChoice("drag", "Drag table",
                                 QStringList{""} + Choices(engine::ballistics::DragTableNames(),
                                                           [](const std::string& n) { return n; }),
                                 true),
                       1);
    auto* openDrag = new QPushButton(tr("CSV…"));
    openDrag->setObjectName("rangeOpenDrag");
    openDrag->setAccessibleName("Open a drag table");
    dragRow->addWidget(openDrag);
    auto* dragLabel = new QLabel(tr("&Drag:"));
    dragLabel->setBuddy(fields_["drag"]);
    gun->addRow(dragLabel, dragRow);
    gun->addRow(tr("Form factor:"), NewField("form_factor", "Form factor", tr("1")));
    gun->addRow(tr("Ballistic coeff. (lb/in²):"),
                NewField("bc", "Ballistic coefficient", tr("instead of a form factor")));
    gun->addRow(tr("Constant Cd:"),
                NewField("cd", "Constant drag coefficient", tr("instead of a drag table")));
    gun->addRow(tr("Atmos&phere:"),
                NewChoice("atmosphere", "Atmosphere",
                          Choices(engine::ballistics::kAtmosphereLaws,
                                  [](auto law) { return engine::ballistics::Name(law); }),
                          false));
    gun->addRow(tr("&Gravity:"),
                NewChoice("gravity", "Gravity",
                          Choices(engine::ballistics::kGravityLaws,
                                  [](auto law) { return engine::ballistics::Name(law); }),
                          false));

    auto* whereBox = new QGroupBox(tr("Ranges"));
    auto* where = new QFormLayout(whereBox);
    where->addRow(tr("Range &units:"),
                  NewChoice("range_units", "Range units",
                            Choices(engine::ballistics::kRangeUnitList,
                                    [](auto unit) { return engine::ballistics::Symbol(unit); }),
                            false));
    where->addRow(tr("Ra&nges:"), NewField("ranges", "Ranges", tr("start:stop:step or r1,r2,...")));
    where->addRow(tr("Or &elevations (deg):"),
                  NewField("elevations", "Elevations", tr("e1,e2,...")));

    auto* platesBox = new QGroupBox(tr("Plates"));
    auto* plates = new QFormLayout(platesBox);
    label(plates, "kfactor", tr("K factor:"), NewField("kfactor", "Range K factor"));
    label(plates, "belt_kfactor", tr("Belt K:"),
          NewField("belt_kfactor", "Belt K factor", tr("the K factor")));
    label(plates, "deck_kfactor", tr("Deck K:"),
          NewField("deck_kfactor", "Deck K factor", tr("the K factor")));
    plates->addRow(tr("Belt inclination (deg):"),
                   NewField("belt_inclination", "Belt inclination", tr("0")));
    plates->addRow(tr("Target angle (deg):"), NewField("target_angle", "Target angle", tr("0")));
    label(plates, "belt", tr("Belt:"), NewField("belt", "Belt thickness"));
    label(plates, "deck", tr("Deck:"), NewField("deck", "Deck thickness"));

    connect(openTable, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, tr("Open a range table"), {},
                                                          tr("CSV files (*.csv);;All files (*)"));
        if (!path.isEmpty()) static_cast<QLineEdit*>(fields_["table"])->setText(path);
    });
    connect(openDrag, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, tr("Open a drag table"), {},
                                                          tr("CSV files (*.csv);;All files (*)"));
        if (!path.isEmpty()) static_cast<QComboBox*>(fields_["drag"])->setCurrentText(path);
    });

    status_ = new QLabel;
    status_->setObjectName("rangeStatus");
    status_->setAccessibleName("Range status");
    status_->setWordWrap(true);
    zone_ = new QLabel;
    zone_->setObjectName("rangeZone");
    zone_->setAccessibleName("Immune zone");
    zone_->setWordWrap(true);
    zone_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    computing_ = NewComputingLabel("rangeComputing", "Range computing");

    // The answer's lines first: the controls below them scroll.
    auto* left = new QVBoxLayout;
    left->addWidget(zone_);
    left->addWidget(status_);
    left->addWidget(computing_);
    left->addWidget(gunBox);
    left->addWidget(whereBox);
    left->addWidget(platesBox);
    left->addStretch();
    auto* leftWidget = new QWidget;
    leftWidget->setLayout(left);
    // The controls are taller than a window: they scroll on their own, so
    // that the table and the chart keep the window's whole height.
    auto* controls = new QScrollArea;
    controls->setWidget(leftWidget);
    controls->setWidgetResizable(true);
    controls->setFrameShape(QFrame::NoFrame);
    controls->setFocusPolicy(Qt::NoFocus);  // Tab goes to the controls, not to the area
    controls->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    table_ = NewTableView(model_, "rangeTable", "Range table");
    chart_ = NewChartPanel("rangeChart", "Range chart",
                           tr("The values drawn are those of the range table."));
    PutSideBySide(this, controls, table_, chart_, 0, {360, 380, 560});

    connect(model_, &RangeModel::inputsChanged, this, &RangeTab::ShowInputs);
    connect(model_, &RangeModel::evaluated, this, &RangeTab::ShowAnswer);
    connect(model_, &RangeModel::computingChanged, computing_, &QWidget::setVisible);
    ShowInputs();
    ShowAnswer();
    computing_->setVisible(model_->Computing());
}

void RangeTab::ShowInputs() {
    const RangeSection& section = model_->Section();
    for (const auto& [key, member] : RangeModel::Fields()) {
        const QString text = QString::fromStdString(section.*member);
        if (auto* edit = qobject_cast<QLineEdit*>(fields_[key])) {
            if (edit->text() != text) edit->setText(text);
        } else if (auto* box = qobject_cast<QComboBox*>(fields_[key])) {
            if (box->currentText() != text) box->setCurrentText(text);
        }
    }
    // A published table replaces the gun.
    const bool table = !section.table.empty();
    for (const char* key : kGunKeys) fields_[key]->setEnabled(!table);

    const engine::UnitSystem units = model_->Settings().units;
    const QString length = Symbol(engine::Kind::length, units);
    const QString k = KConventionName(model_->Settings());
    const std::pair<const char*, QString> labels[] = {
        {"diameter", tr("Diameter (%1):").arg(length)},
        {"weight", tr("Weight (%1):").arg(Symbol(engine::Kind::mass, units))},
        {"muzzle", tr("Muzzle velocity (%1):").arg(Symbol(engine::Kind::speed, units))},
        {"kfactor", tr("K factor (%1):").arg(k)},
        {"belt_kfactor", tr("Belt K (%1):").arg(k)},
        {"deck_kfactor", tr("Deck K (%1):").arg(k)},
        {"belt", tr("Belt (%1):").arg(length)},
        {"deck", tr("Deck (%1):").arg(length)},
    };
    for (const auto& [key, text] : labels) unitLabels_[key]->setText(text);
}

void RangeTab::ShowAnswer() {
    const auto& table = model_->Table();
    const auto& zone = model_->Zone();
    const auto fault = [](const auto& answer) {
        return answer.fault ? QString::fromStdString(answer.fault->message) : QString();
    };
    const QString tableFault = fault(table);
    const QString zoneFault = model_->ZoneAsked() ? fault(zone) : QString();
    // The field at fault is marked where it is typed: the table's fault
    // first, then the zone's.
    for (const auto& [key, field] : fields_) {
        QString error;
        if (table.fault && table.fault->field == key)
            error = tableFault;
        else if (model_->ZoneAsked() && zone.fault && zone.fault->field == key)
            error = zoneFault;
        MarkField(field, error);
    }
    status_->setText(table.fault ? tableFault : tr("%n row(s)", nullptr, model_->rowCount()));
    if (!model_->ZoneAsked())
        zone_->setText(tr("Immune zone: give the belt and the deck."));
    else
        zone_->setText(zone.fault ? tr("Immune zone: %1").arg(zoneFault)
                                  : QString::fromStdString(zone.verdict));
    chart_->Show(model_->Chart());
}

QString RangeTab::ExportFilters() const { return TableOrChartFilters(); }

QString RangeTab::Export(const QString& path) {
    if (model_->Computing())
        return tr("the range table is still being worked out: export it once it shows");
    const auto& fault = model_->Table().fault;
    return ExportTableOrChart(fault ? fault->message : std::string(), *model_, *chart_, path);
}

QAbstractItemView* RangeTab::Table() const { return table_; }

}  // namespace demarre::workbench
