/*
 * Two models edit the same open study: one lists its shells, the other keeps the common values and
 * conditions and works out the comparison. A setter stores the text as typed and calls Changed;
 * the models listen for the study's edited and replaced signals, and the comparison is requested
 * again when its section or the settings differ from those last asked for. The answer comes back
 * through Take, which fills the table and tells the tab to show status, warnings and chart. Fields
 * are refilled from the study too, so setters and ShowText both ignore text that is already there.
 */
#include "workbench/compare_tab.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

#include "chart/compare_chart.h"
#include "engine/core/sweep.h"
#include "engine/io/byte_source.h"
#include "engine/io/csv_reader.h"
#include "workbench/chart_panel.h"
#include "workbench/recompute.h"

namespace demarre::workbench {
namespace {

using engine::Quantity;

// A quantity whose default unit is none gives an empty string.
QString Symbol(Quantity q, engine::UnitSystem units) {
    const engine::Unit unit = engine::DefaultUnit(engine::Info(q).kind, units);
    return unit == engine::Unit::none ? QString() : QString(engine::Info(unit).symbol.data());
}

// QLineEdit::setText moves the cursor to the end and clears the undo history. A keystroke's own
// text can come back here through ShowInputs, so equal text is left alone and the person can go on
// typing in the middle of a value.
void ShowText(QLineEdit* edit, const QString& text) {
    if (edit->text() != text) edit->setText(text);
}

// The pointer leads into `shell` itself, so it holds only as long as that shell stays where it is:
// adding or removing rows may move the list's shells. Any column after the first three gives the K
// factor.
std::string* Field(engine::Shell& shell, int column) {
    switch (column) {
        case ShellsModel::kName:
            return &shell.name;
        case ShellsModel::kDiameter:
            return &shell.diameter;
        case ShellsModel::kWeight:
            return &shell.weight;
        default:
            return &shell.kfactor;
    }
}

// A file read in blocks, for the engine's readers.
class FileSource final : public engine::ByteSource {
public:
    // Keeps a reference, so the file must be open already and outlive the source.
    explicit FileSource(QFile& file) : file_(file) {}
    std::ptrdiff_t Read(char* buffer, std::size_t size) override {
        // QFile::read gives 0 at the end and -1 on an error; both go to the reader as they are.
        return static_cast<std::ptrdiff_t>(file_.read(buffer, static_cast<qint64>(size)));
    }

private:
    QFile& file_;
};

// How many values the varied quantity's text gives, read as the engine
// reads it; 0 when it cannot be read (the table then only says why).
std::int64_t ValueCount(const engine::CompareSection& compare, engine::UnitSystem units) {
    // The values are stored without their quantity, so its name and an equals sign are put back in
    // front to make the text that ParseAxis is given.
    const engine::AxisReading parse = engine::ParseAxis(
        std::string(engine::Info(compare.varied).name) + "=" + compare.values, units);
    return parse.axis ? parse.axis->Size() : 0;
}

}  // namespace

ShellsModel::ShellsModel(OpenStudy* study, QObject* parent)
    : QAbstractTableModel(parent), study_(study) {
    // A replaced study can hold any number of shells, so the views are made to read everything
    // again.
    connect(study_, &OpenStudy::replaced, this, [this] {
        beginResetModel();
        endResetModel();
    });
    // A common value shows in the blank fields.
    connect(study_, &OpenStudy::edited, this, [this] {
        // Without the check an empty list would give a last row of -1, which is no valid index.
        // The name column is left out, since names have no common value.
        if (rowCount() > 0) emit dataChanged(index(0, kDiameter), index(rowCount() - 1, kKFactor));
    });
}

int ShellsModel::rowCount(const QModelIndex& parent) const {
    // In a flat table only the invisible root has rows; a cell, which is a valid parent, has none.
    return parent.isValid() ? 0 : static_cast<int>(Shells().size());
}

int ShellsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ShellsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // A copy, because Field takes a shell that can be changed while the study is read-only here.
    // `text` refers into this copy and is good until the method returns.
    engine::Shell shell = Shells()[static_cast<std::size_t>(index.row())];
    const std::string& text = *Field(shell, index.column());
    const engine::CompareSection& compare = study_->Study().compare;
    const std::string& common = index.column() == kDiameter ? compare.diameter
                                : index.column() == kWeight ? compare.weight
                                                            : compare.kfactor;
    // For the name column `common` above falls through to the K factor, but a name is never
    // counted as blank, so that value is not shown.
    const bool blank = text.empty() && index.column() != kName;
    switch (role) {
        case Qt::DisplayRole:
            // An unnamed third row reads "Shell 3", by its position; nothing is stored, so the
            // number changes if the row moves.
            if (index.column() == kName && text.empty()) return tr("Shell %1").arg(index.row() + 1);
            return QString::fromStdString(blank ? common : text);
        case Qt::EditRole:
            // The stored text, even when blank: an editor opened on a greyed common value starts
            // empty, so leaving it does not turn the common value into the shell's own.
            return QString::fromStdString(text);
        case Qt::ForegroundRole:
            if (blank) return QPalette().brush(QPalette::PlaceholderText);
            return {};
        case Qt::ToolTipRole:
            return blank ? tr("Blank: takes the common value") : QVariant();
        default:
            return {};
    }
}

bool ShellsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    std::string& field = *Field(Shells()[static_cast<std::size_t>(index.row())], index.column());
    const std::string text = value.toString().trimmed().toStdString();
    // Compared after trimming, so " 75 " typed over "75" is accepted without marking the study as
    // changed.
    if (field == text) return true;
    field = text;
    study_->Changed();
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags ShellsModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                           : Qt::NoItemFlags;
}

QVariant ShellsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    // The headings depend on the settings, which can change without any edit to the shells;
    // CompareTab::ShowInputs then tells the view to read them again.
    const engine::UnitSystem units = study_->Study().settings.units;
    switch (section) {
        case kName:
            return tr("Name");
        case kDiameter:
            return tr("Diameter (%1)").arg(Symbol(Quantity::diameter, units));
        case kWeight:
            return tr("Weight (%1)").arg(Symbol(Quantity::weight, units));
        default:
            return tr("K factor (%1)").arg(KConventionName(study_->Study().settings));
    }
}

int ShellsModel::Add() {
    // Taken before the insertion, so it is the index of the new last row: with two shells it is 2,
    // and the new one is named "Shell 3". Its other fields start blank and so take the common
    // values.
    const int row = rowCount();
    beginInsertRows({}, row, row);
    Shells().push_back({tr("Shell %1").arg(row + 1).toStdString(), "", "", ""});
    endInsertRows();
    study_->Changed();
    return row;
}

int ShellsModel::Duplicate(int row) {
    // With no shell selected the row is -1; it is handed back as it came, and SelectShell ignores
    // it.
    if (row < 0 || row >= rowCount()) return row;
    beginInsertRows({}, row + 1, row + 1);
    engine::Shell copy = Shells()[static_cast<std::size_t>(row)];
    copy.name += tr(" (copy)").toStdString();
    Shells().insert(Shells().begin() + row + 1, copy);
    endInsertRows();
    study_->Changed();
    // The copy sits just below its original and becomes the selection.
    return row + 1;
}

int ShellsModel::Remove(int row) {
    if (row < 0 || row >= rowCount()) return row;
    beginRemoveRows({}, row, row);
    Shells().erase(Shells().begin() + row);
    endRemoveRows();
    study_->Changed();
    // The selection stays at the same position, where the next shell has moved up. Removing row 2
    // of three leaves two rows, so it goes to row 1; removing the sole shell gives min(0, -1),
    // which is -1 and selects nothing.
    return std::min(row, rowCount() - 1);
}

int ShellsModel::Move(int row, int by) {
    const int to = row + by;
    if (row < 0 || row >= rowCount() || to < 0 || to >= rowCount()) return row;
    // Qt counts the destination before the move: one past it when moving down.
    beginMoveRows({}, row, row, {}, by > 0 ? to + 1 : to);
    // Swapping matches the move announced to the views only between neighbours, so `by` must be -1
    // or +1. Moving row 1 down gives `to` = 2 and an announced destination of 3, yet the shells
    // exchanged are 1 and 2.
    std::swap(Shells()[static_cast<std::size_t>(row)], Shells()[static_cast<std::size_t>(to)]);
    endMoveRows();
    study_->Changed();
    return to;
}

QString ShellsModel::Import(const QString& path) {
    // A FIFO or a device would block the window, or never end.
    const QFileInfo info(path);
    // A path that does not exist passes this check, so that opening it below gives the system's
    // own reason.
    if (info.exists() && !info.isFile())
        return tr("%1 is not a regular file").arg(QDir::toNativeSeparators(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return file.errorString();
    FileSource source(file);
    // Read into a list of its own, so that an error halfway through the file leaves the study's
    // shells as they were.
    std::vector<engine::Shell> shells;
    const engine::Study& s = study_->Study();
    const std::string error = engine::ReadStudyShells(source, info.fileName().toStdString(),
                                                      s.compare, s.settings, false, shells);
    if (!error.empty()) return QString::fromStdString(error);
    beginResetModel();
    Shells() = std::move(shells);
    endResetModel();
    study_->Changed();
    return {};
}

QString ShellsModel::Paste(const QString& text) {
    if (text.trimmed().isEmpty()) return tr("the clipboard holds no text");
    // The source below reads from a view of these bytes and not from a copy, so they must stay
    // alive until the reading is done.
    const QByteArray bytes = text.toUtf8();
    engine::MemorySource source(std::string_view(bytes.constData(), bytes.size()));
    std::vector<engine::Shell> shells;
    const engine::Study& s = study_->Study();
    const std::string error = engine::ReadStudyShells(source, tr("the pasted rows").toStdString(),
                                                      s.compare, s.settings, true, shells);
    if (!error.empty()) return QString::fromStdString(error);
    const int first = rowCount();
    // Qt wants the first and last new row, both included: three rows pasted after two shells are
    // rows 2 to 4.
    beginInsertRows({}, first, first + static_cast<int>(shells.size()) - 1);
    Shells().insert(Shells().end(), shells.begin(), shells.end());
    endInsertRows();
    study_->Changed();
    return {};
}

QString ShellsModel::Export(const QString& path) const {
    std::string csv;
    // The whole text is made before the file is touched, so shells that cannot be written out
    // leave an existing file alone.
    const std::string error = engine::WriteStudyShells(Shells(), study_->Study().settings, csv);
    if (!error.empty()) return QString::fromStdString(error);
    return WriteText(path, csv);
}

CompareModel::CompareModel(OpenStudy* study, QObject* parent)
    : CsvTableModel(parent), study_(study), recompute_(new Recompute(this)) {
    connect(recompute_, &Recompute::pendingChanged, this, &CompareModel::computingChanged);
    connect(study_, &OpenStudy::edited, this, &CompareModel::Evaluate);
    connect(study_, &OpenStudy::replaced, this, &CompareModel::Evaluate);
    // Nothing has been asked for yet, so askedSection_ is empty and this first call always
    // requests a table.
    Evaluate();
}

bool CompareModel::Computing() const { return recompute_->Pending(); }

void CompareModel::SetCommon(Quantity which, const QString& text) {
    engine::CompareSection& c = study_->Edit().compare;
    // Any quantity other than diameter and weight ends at the K factor, so callers must keep to
    // the three common values.
    std::string& field = which == Quantity::diameter ? c.diameter
                         : which == Quantity::weight ? c.weight
                                                     : c.kfactor;
    // Filling the field from the study fires textChanged, which arrives here with the text already
    // stored. Returning keeps that from counting as an edit.
    if (field == text.toStdString()) return;
    field = text.toStdString();
    study_->Changed();
}

void CompareModel::SetVaried(Quantity varied) {
    engine::CompareSection& c = study_->Edit().compare;
    // Choosing the current item again must not wipe out the conditions typed for it.
    if (c.varied == varied) return;
    c.varied = varied;
    // The conditions swap roles; fresh ones suit the new quantity.
    const bool strike = varied == Quantity::strike;
    c.fixed = strike ? "0" : "800";
    c.values = strike ? "500:1000:50" : "0:60:5";
    // Replaces the metric defaults set above. The angles are the same in both systems, so
    // switching to a varied angle in imperial units gives a fixed strike of 2600 and keeps 0:60:5.
    if (Units() == engine::UnitSystem::imperial) c.fixed = strike ? "0" : "2600";
    if (Units() == engine::UnitSystem::imperial && strike) c.values = "1600:3300:100";
    study_->Changed();
}

void CompareModel::SetFixed(const QString& text) {
    if (Section().fixed == text.toStdString()) return;
    study_->Edit().compare.fixed = text.toStdString();
    study_->Changed();
}

void CompareModel::SetValues(const QString& text) {
    if (Section().values == text.toStdString()) return;
    study_->Edit().compare.values = text.toStdString();
    study_->Changed();
}

// Static and given its inputs, so it touches no member of the model and can run off the interface
// thread.
CompareModel::Answer CompareModel::Work(const engine::CompareSection& compare,
                                        const engine::SettingsSection& settings) {
    Answer answer;
    answer.table = engine::EvaluateCompare(compare, settings);
    // On an error the CSV, records and chart stay empty, so an earlier comparison does not remain
    // on show beside the reason.
    if (answer.table.error.empty()) {
        answer.csv = engine::CompareCsv(answer.table);
        answer.records = engine::CsvRecords(answer.csv);
        answer.chart = plot::CompareChart(answer.table, engine::KConventionOf(settings));
    }
    return answer;
}

void CompareModel::Evaluate() {
    const engine::Study& s = study_->Study();
    // Both parts count: the same section gives another table under other units or another K
    // convention.
    if (askedSection_ == s.compare && askedSettings_ == s.settings) return;
    askedSection_ = s.compare;
    askedSettings_ = s.settings;
    // Sent before the request, so that fields and labels show the new inputs without waiting for
    // the table.
    emit inputsChanged();
    // Multiplied as doubles, so that a huge count of values cannot overflow. 13 values for 4
    // shells make 52 cells, worked out at once; so are exactly 5000, while 5001 go to the
    // background. Values that cannot be read count as 0 cells, so their error also comes at once.
    const auto cells = static_cast<double>(ValueCount(s.compare, s.settings.units)) *
                       static_cast<double>(s.compare.shells.size());
    // The section and settings are copied into the task, because the study can be edited while it
    // runs. The model itself is changed only by the function the task returns.
    recompute_->Request(
        [this, compare = s.compare, settings = s.settings] {
            // Shared, so that handing the answer over copies none of it.
            auto answer = std::make_shared<Answer>(Work(compare, settings));
            return Recompute::Show([this, answer] { Take(std::move(*answer)); });
        },
        cells > kForegroundCells);
}

void CompareModel::Take(Answer answer) {
    // The table and chart are put in place before SetCsv and the signal, so whoever reads them on
    // either finds the same answer as the rows.
    table_ = std::move(answer.table);
    chart_ = std::move(answer.chart);
    SetCsv(answer.csv, std::move(answer.records));
    emit evaluated();
}

CompareTab::CompareTab(ShellsModel* shells, CompareModel* model, QWidget* parent)
    : Tab(parent), shells_(shells), model_(model) {
    shellsView_ = new QTableView;
    shellsView_->setObjectName("shells");
    shellsView_->setAccessibleName("Shells");
    shellsView_->setModel(shells_);
    shellsView_->setTabKeyNavigation(false);
    shellsView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, since the buttons below act on the single current shell.
    shellsView_->setSelectionMode(QAbstractItemView::SingleSelection);
    shellsView_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Typing in a cell edits it; Tab still leaves the list rather than walking its cells.
    shellsView_->setEditTriggers(QAbstractItemView::DoubleClicked |
                                 QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);

    auto* buttons = new QHBoxLayout;
    // Each action returns the row to select next, so the selection follows the shell: moving row 2
    // up selects row 1. The slot holds its own copy of `action`, because what this helper captures
    // by reference is gone once the constructor ends.
    const auto button = [&](const QString& text, const char* name, const QString& accessible,
                            auto action) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        b->setAccessibleName(accessible);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, action] { SelectShell(action()); });
    };
    button(tr("&Add"), "addShell", "Add shell", [this] { return shells_->Add(); });
    button(tr("&Duplicate"), "duplicateShell", "Duplicate shell",
           [this] { return shells_->Duplicate(CurrentShell()); });
    button(tr("&Remove"), "removeShell", "Remove shell",
           [this] { return shells_->Remove(CurrentShell()); });
    button(tr("Move &up"), "moveShellUp", "Move shell up",
           [this] { return shells_->Move(CurrentShell(), -1); });
    button(tr("Move do&wn"), "moveShellDown", "Move shell down",
           [this] { return shells_->Move(CurrentShell(), +1); });
    buttons->addStretch();
    // Catalogues: the CSV files `demarre-cli compare --shells` reads, and
    // rows copied from a spreadsheet.
    auto* catalogue = new QHBoxLayout;
    // Unlike the buttons above, these actions return no row: importing and pasting select a shell
    // themselves, and only when they succeed.
    const auto fileButton = [&](const QString& text, const char* name, const QString& accessible,
                                auto action) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        b->setAccessibleName(accessible);
        catalogue->addWidget(b);
        connect(b, &QPushButton::clicked, this, action);
    };
    fileButton(tr("Im&port shells…"), "importShells", "Import shells",
               &CompareTab::ImportWithDialog);
    fileButton(tr("E&xport shells…"), "exportShells", "Export shells",
               &CompareTab::ExportWithDialog);
    fileButton(tr("Paste she&lls"), "pasteShells", "Paste shells", [this] { PasteShells(); });
    catalogue->addStretch();
    // Ctrl+V on the list adds the clipboard's rows; in a cell being edited
    // it pastes into the cell, as ever.
    auto* paste = new QShortcut(QKeySequence::Paste, shellsView_);
    // With this context the shortcut needs the focus to be on the list itself. A cell's editor is
    // a child widget with a focus of its own, so the key reaches the editor.
    paste->setContext(Qt::WidgetShortcut);
    connect(paste, &QShortcut::activated, this, [this] { PasteShells(); });
    auto* shellsBox = new QGroupBox(tr("Shells (a blank field takes the common value)"));
    auto* shellsLayout = new QVBoxLayout(shellsBox);
    shellsLayout->addWidget(shellsView_);
    shellsLayout->addLayout(buttons);
    shellsLayout->addLayout(catalogue);

    auto* common = new QGroupBox(tr("Common values and conditions"));
    auto* form = new QFormLayout(common);
    const auto field = [&](const char* name, const QString& accessible) {
        auto* edit = new QLineEdit;
        edit->setObjectName(name);
        edit->setAccessibleName(accessible);
        return edit;
    };
    diameter_ = field("commonDiameter", "Common diameter");
    weight_ = field("commonWeight", "Common weight");
    kfactor_ = field("commonKFactor", "Common K factor");
    diameterLabel_ = new QLabel;
    weightLabel_ = new QLabel;
    form->addRow(diameterLabel_, diameter_);
    form->addRow(weightLabel_, weight_);
    kfactorLabel_ = new QLabel;
    // addRow ties a label it makes from plain text to its field, but not a QLabel passed in, so
    // such labels get their buddy by hand. They are kept as members because their text changes
    // with the settings.
    kfactorLabel_->setBuddy(kfactor_);
    form->addRow(kfactorLabel_, kfactor_);
    varied_ = new QComboBox;
    varied_->setObjectName("comparedVaried");
    varied_->setAccessibleName("Conditions");
    // ShowInputs relies on this order: item 0 varies the strike velocity and item 1 the angle. The
    // item's data carries the quantity that the slot below casts back.
    varied_->addItem(tr("Fixed angle, varied strike velocity"), engine::Index(Quantity::strike));
    varied_->addItem(tr("Fixed strike velocity, varied angle"), engine::Index(Quantity::angle));
    form->addRow(tr("&Conditions:"), varied_);
    fixed_ = field("comparedFixed", "Fixed value");
    fixedLabel_ = new QLabel;
    form->addRow(fixedLabel_, fixed_);
    values_ = field("comparedValues", "Varied values");
    values_->setPlaceholderText(tr("start:stop:step or v1,v2,..."));
    form->addRow(tr("Varied values:"), values_);
    status_ = new QLabel;
    status_->setObjectName("compareStatus");
    status_->setAccessibleName("Compare status");
    status_->setWordWrap(true);
    form->addRow(status_);
    computing_ = NewComputingLabel("compareComputing", "Compare computing");
    form->addRow(computing_);
    warnings_ = NewWarningStrip("compareWarnings", "Compare warnings");
    form->addRow(warnings_);
    diameterLabel_->setBuddy(diameter_);
    weightLabel_->setBuddy(weight_);
    fixedLabel_->setBuddy(fixed_);

    // Any change counts, typed or set by assistive technology.
    connect(diameter_, &QLineEdit::textChanged, this,
            [this](const QString& t) { model_->SetCommon(Quantity::diameter, t); });
    connect(weight_, &QLineEdit::textChanged, this,
            [this](const QString& t) { model_->SetCommon(Quantity::weight, t); });
    connect(kfactor_, &QLineEdit::textChanged, this,
            [this](const QString& t) { model_->SetCommon(Quantity::kfactor, t); });
    // `activated` fires when a person picks an item and not on setCurrentIndex, so ShowInputs can
    // set the box without coming back to SetVaried.
    connect(varied_, &QComboBox::activated, this, [this](int item) {
        model_->SetVaried(static_cast<Quantity>(varied_->itemData(item).toInt()));
    });
    connect(fixed_, &QLineEdit::textChanged, model_, &CompareModel::SetFixed);
    connect(values_, &QLineEdit::textChanged, model_, &CompareModel::SetValues);

    table_ = NewTableView(model_, "compareTable", "Comparison table");
    chart_ = NewChartPanel("compareChart", "Comparison chart",
                           tr("The values drawn are those of the comparison table."));

    auto* left = new QVBoxLayout;
    left->addWidget(shellsBox, 1);
    left->addWidget(common);
    auto* leftWidget = new QWidget;
    leftWidget->setLayout(left);
    PutSideBySide(this, leftWidget, table_, chart_, 2, {420, 380, 420});

    connect(model_, &CompareModel::inputsChanged, this, &CompareTab::ShowInputs);
    connect(model_, &CompareModel::evaluated, this, &CompareTab::ShowAnswer);
    connect(model_, &CompareModel::computingChanged, computing_, &QWidget::setVisible);
    // The model made its first request in its constructor, before these connections, so what it
    // holds now is shown by hand.
    ShowInputs();
    ShowAnswer();
    computing_->setVisible(model_->Computing());
}

void CompareTab::ShowInputs() {
    const engine::CompareSection& c = model_->Section();
    const engine::UnitSystem units = model_->Units();
    ShowText(diameter_, QString::fromStdString(c.diameter));
    ShowText(weight_, QString::fromStdString(c.weight));
    ShowText(kfactor_, QString::fromStdString(c.kfactor));
    diameterLabel_->setText(tr("Diameter (%1):").arg(Symbol(Quantity::diameter, units)));
    weightLabel_->setText(tr("Weight (%1):").arg(Symbol(Quantity::weight, units)));
    kfactorLabel_->setText(tr("K factor (%1):").arg(KConventionName(model_->Settings())));
    varied_->setCurrentIndex(c.varied == Quantity::strike ? 0 : 1);
    const Quantity fixed = c.varied == Quantity::strike ? Quantity::angle : Quantity::strike;
    fixedLabel_->setText(c.varied == Quantity::strike
                             ? tr("Fixed angle (%1):").arg(Symbol(fixed, units))
                             : tr("Fixed strike velocity (%1):").arg(Symbol(fixed, units)));
    ShowText(fixed_, QString::fromStdString(c.fixed));
    ShowText(values_, QString::fromStdString(c.values));
    // A signal of the shells' model, sent from here because this tab is what hears that the units
    // or the K convention may have changed.
    shells_->headerDataChanged(Qt::Horizontal, 0, ShellsModel::kColumnCount - 1);
}

void CompareTab::ShowAnswer() {
    const engine::CompareTable& table = model_->Table();
    // The table view follows the model by itself; the status, warnings and chart have to be handed
    // over. An empty error hides the status line.
    status_->setText(QString::fromStdString(table.error));
    status_->setVisible(!table.error.empty());
    ShowWarnings(warnings_, QString::fromStdString(table.tally.WarningSummary()));
    chart_->Show(model_->Chart());
}

// Gives -1 when no shell is current.
int CompareTab::CurrentShell() const { return shellsView_->currentIndex().row(); }

void CompareTab::SelectShell(int row) {
    if (row < 0) return;
    shellsView_->setCurrentIndex(shells_->index(row, 0));
}

bool CompareTab::ImportShells(const QString& path) {
    const QString error = shells_->Import(path);
    if (error.isEmpty()) {
        // Resetting the model makes the view lose its current row, so the first shell is selected
        // afresh.
        SelectShell(0);
        return true;
    }
    QMessageBox::warning(this, tr("Import shells"),
                         tr("Could not import %1:\n%2\n\nThe shells have not changed.")
                             .arg(QDir::toNativeSeparators(path), error));
    return false;
}

bool CompareTab::ExportShells(const QString& path) {
    const QString error = shells_->Export(path);
    if (error.isEmpty()) return true;
    QMessageBox::warning(
        this, tr("Export shells"),
        tr("Could not export the shells to %1:\n%2").arg(QDir::toNativeSeparators(path), error));
    return false;
}

bool CompareTab::PasteShells() {
    // Read before pasting, when the count is also the index of the first row to be added: with two
    // shells already there, row 2 is selected afterwards.
    const int first = shells_->rowCount();
    const QString error = shells_->Paste(QGuiApplication::clipboard()->text());
    if (error.isEmpty()) {
        SelectShell(first);
        return true;
    }
    QMessageBox::warning(
        this, tr("Paste shells"),
        tr("Could not paste the shells:\n%1\n\nThe shells have not changed.").arg(error));
    return false;
}

void CompareTab::ImportWithDialog() {
    const QString path = QFileDialog::getOpenFileName(this, tr("Import shells"), {},
                                                      tr("CSV files (*.csv);;All files (*)"));
    // The path is empty when the dialog is cancelled.
    if (!path.isEmpty()) ImportShells(path);
}

void CompareTab::ExportWithDialog() {
    QString path = QFileDialog::getSaveFileName(this, tr("Export shells"), tr("shells.csv"),
                                                tr("CSV files (*.csv)"));
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += ".csv";
    ExportShells(path);
}

QString CompareTab::ExportFilters() const { return TableOrChartFilters(); }

QString CompareTab::Export(const QString& path) {
    // Until the new answer arrives the table and chart still belong to earlier inputs, and a file
    // of them would not match the fields on screen.
    if (model_->Computing())
        return tr("the comparison is still being worked out: export it once it shows");
    return ExportTableOrChart(model_->Table().error, *model_, *chart_, path);
}

QAbstractItemView* CompareTab::Table() const { return table_; }

}  // namespace demarre::workbench
