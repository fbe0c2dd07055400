#include "workbench/solve_model.h"

namespace demarre::workbench {
namespace {

using engine::Quantity;

std::string* ExponentText(engine::ExponentTexts& e, int which) {
    switch (which) {
        case 0:
            return &e.diameter;
        case 1:
            return &e.thickness;
        case 2:
            return &e.weight;
        default:
            return &e.obliquity;
    }
}

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

SolveModel::SolveModel(OpenStudy* study, QObject* parent)
    : QAbstractTableModel(parent), study_(study) {
    connect(study_, &OpenStudy::replaced, this, [this] {
        beginResetModel();
        Evaluate();
        endResetModel();
        emit evaluated();
    });
    Evaluate();
}

int SolveModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : engine::kQuantityCount;
}

int SolveModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QStringList SolveModel::UnitSymbols(Quantity q) {
    QStringList symbols;
    for (const engine::Unit unit : engine::InputUnits(engine::Info(q).kind))
        symbols << Text(engine::Info(unit).symbol);
    return symbols;
}

QVariant SolveModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const auto q = static_cast<Quantity>(index.row());
    const engine::SolveRow& row = study_->Study().solve.rows[index.row()];
    const bool solved = q == Unknown() && !Checking();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            if (index.column() == kUnit) return Text(engine::Info(row.unit).symbol);
            if (solved) return view_.solved ? Text(view_.answerText) : QString();
            return QString::fromStdString(row.text);
        case kSolvedRole:
            return solved;
        case kErrorRole:
            return QString::fromStdString(view_.fieldErrors[index.row()]);
        case Qt::ToolTipRole:
            if (index.column() == kValue && !view_.fieldErrors[index.row()].empty())
                return QString::fromStdString(view_.fieldErrors[index.row()]);
            return {};
        default:
            return {};
    }
}

bool SolveModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    const auto q = static_cast<Quantity>(index.row());
    engine::SolveRow& row = study_->Edit().solve.rows[index.row()];
    if (index.column() == kValue) {
        if (q == Unknown() && !Checking()) return false;
        const std::string text = value.toString().toStdString();
        if (text == row.text) return true;
        row.text = text;
    } else {
        const auto unit = engine::UnitBySymbol(value.toString().toStdString());
        if (!unit || engine::Info(*unit).kind != engine::Info(q).kind) return false;
        if (*unit == row.unit) return true;
        // The solved row's answer converts by itself; a given value is
        // converted so that it stays the same quantity.
        if (q != Unknown() || Checking())
            row.text = study_->Conversions().Value(row.text, engine::Info(q).kind, row.unit, *unit);
        row.unit = *unit;
    }
    Edited();
    return true;
}

Qt::ItemFlags SolveModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const auto q = static_cast<Quantity>(index.row());
    const bool fixedUnit = index.column() == kUnit && engine::Info(q).kind == engine::Kind::factor;
    if (!(index.column() == kValue && q == Unknown() && !Checking()) && !fixedUnit)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant SolveModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical)
        return Text(engine::Info(static_cast<Quantity>(section)).label);
    return section == kValue ? tr("Value") : tr("Unit");
}

void SolveModel::SetUnknown(Quantity q) {
    if (q == Unknown() && !Checking()) return;
    engine::Study& s = study_->Edit();
    if (view_.solved)
        s.solve.rows[engine::Index(Unknown())].text = engine::ShortestDecimal(view_.answer);
    s.solve.unknown = q;
    s.solve.check = false;
    Edited();
}

void SolveModel::SetCheck() {
    if (Checking()) return;
    engine::Study& s = study_->Edit();
    if (view_.solved)
        s.solve.rows[engine::Index(Unknown())].text = engine::ShortestDecimal(view_.answer);
    s.solve.check = true;
    Edited();
}

void SolveModel::SetUnits(engine::UnitSystem system) {
    if (Settings().units == system) return;
    // Every tab's values are converted, so no answer anywhere changes.
    study_->Edit() = study_->Conversions().Switch(study_->Study(), system);
    Edited();
}

void SolveModel::SetKConvention(std::optional<engine::UnitSystem> system) {
    if (Settings().kConvention == system) return;
    study_->Edit().settings.kConvention = system;
    Edited();
}

void SolveModel::SetExponent(int which, const QString& text) {
    std::string* exponent = ExponentText(study_->Edit().settings.exponents, which);
    if (*exponent == text.toStdString()) return;
    *exponent = text.toStdString();
    Edited();
}

QString SolveModel::Exponent(int which) const {
    engine::ExponentTexts e = Settings().exponents;
    return QString::fromStdString(*ExponentText(e, which));
}

void SolveModel::SetClassicExponents() {
    if (Settings().exponents == engine::ExponentTexts{}) return;
    study_->Edit().settings.exponents = {};
    Edited();
}

void SolveModel::Evaluate() {
    const engine::Study& s = study_->Study();
    view_ = engine::EvaluateSolve(s.solve, s.settings);
}

void SolveModel::Edited() {
    Evaluate();
    study_->Changed();
    emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1));
    emit evaluated();
}

}  // namespace demarre::workbench
