#pragma once
// The Solve tab's model: one row per quantity (in the engine's order), a
// column for the value field and one for its unit. Every edit re-evaluates
// the study through engine::EvaluateSolve, so the answer follows the typing.

#include <QAbstractTableModel>
#include <QStringList>

#include "engine/study/study.h"
#include "workbench/open_study.h"

namespace demarre::workbench {

class SolveModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kValue, kUnit, kColumnCount };
    enum Role {
        kSolvedRole = Qt::UserRole,  // bool: this row is the unknown
        kErrorRole,                  // QString: why the field cannot be used
    };

    explicit SolveModel(OpenStudy* study, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    QModelIndex Index(engine::Quantity q, Column column) const {
        return index(engine::Index(q), column);
    }
    // The unit symbols a row offers, in the order of its selector.
    static QStringList UnitSymbols(engine::Quantity q);

    engine::Quantity Unknown() const { return study_->Study().solve.unknown; }
    // All six values given and checked, nothing solved.
    bool Checking() const { return study_->Study().solve.check; }
    // Makes `q` the unknown; the row solved until now keeps its answer as
    // its value, to full precision.
    void SetUnknown(engine::Quantity q);
    // Solves nothing: checks the six values, the answer solved until now
    // kept as its row's value.
    void SetCheck();

    const engine::SettingsSection& Settings() const { return study_->Study().settings; }
    // Switches the study to the system's units: the rows take its units and
    // every value on every tab is converted, so no answer changes.
    void SetUnits(engine::UnitSystem system);
    // Sets K's convention apart from the units, or (nothing) lets it follow
    // them. The K typed keeps its number: this says which K it is.
    void SetKConvention(std::optional<engine::UnitSystem> system);
    // `which`: 0 diameter, 1 thickness, 2 weight, 3 obliquity.
    void SetExponent(int which, const QString& text);
    QString Exponent(int which) const;
    void SetClassicExponents();

    const engine::SolveView& View() const { return view_; }

signals:
    // The settings or the answer changed: the panels around the table redraw.
    void evaluated();

private:
    void Evaluate();
    void Edited();

    OpenStudy* study_;
    engine::SolveView view_;
};

}  // namespace demarre::workbench
