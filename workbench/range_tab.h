#pragma once
// The Range tab: a gun (or a published range table) against a belt and a
// deck. The table is `demarre-cli range`'s, the immune zone `zone`'s
// sentence, and the chart `zone --plot`'s (or `range --plot`'s without a
// zone); all three come from the study's range section through the engine's
// one request (engine/study/range_study.h), as `run --table range|zone` does.

#include <QString>
#include <map>
#include <optional>
#include <string>

#include "chart/chart_data.h"
#include "engine/ballistics/range_request.h"
#include "workbench/csv_table_model.h"
#include "workbench/open_study.h"
#include "workbench/tab.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace demarre::workbench {

class ChartPanel;
class Recompute;

// The range table; its setters edit the study's range section, and every
// change to it or to the settings works the table and zone out again, off
// the interface thread (a trajectory is integrated for every row).
class RangeModel : public CsvTableModel {
    Q_OBJECT
public:
    explicit RangeModel(OpenStudy* study, QObject* parent = nullptr);

    const engine::RangeSection& Section() const { return study_->Study().range; }
    const engine::SettingsSection& Settings() const { return study_->Study().settings; }
    // What shows: of the latest inputs unless Computing().
    const engine::ballistics::RangeTable& Table() const { return answer_.table; }
    const engine::ballistics::Zone& Zone() const { return answer_.zone; }
    // Whether the zone was asked for (a belt or a deck given).
    bool ZoneAsked() const { return answer_.zoneAsked; }
    const plot::ChartData& Chart() const { return answer_.chart; }
    bool Computing() const;

    // Sets the section's text field of `key` (its key in the study file:
    // "diameter", "ranges", "belt_kfactor").
    void SetField(const std::string& key, const QString& text);

    // The fields by key, for the tab and its tests.
    static const std::map<std::string, std::string engine::RangeSection::*>& Fields();

signals:
    void inputsChanged();
    void evaluated();
    void computingChanged(bool computing);

private:
    struct Answer {
        engine::ballistics::RangeTable table;
        std::string csv;
        Records records;
        bool zoneAsked = false;
        engine::ballistics::Zone zone;
        plot::ChartData chart;
    };
    static Answer Work(const engine::RangeSection& range, const engine::SettingsSection& settings,
                       const std::string& folder);
    void Evaluate();
    void Take(Answer answer);
    std::string Folder() const;

    OpenStudy* study_;
    Recompute* recompute_;
    Answer answer_;
    std::optional<engine::RangeSection> askedSection_;
    engine::SettingsSection askedSettings_;
    std::string askedFolder_;
};

class RangeTab : public Tab {
    Q_OBJECT
public:
    explicit RangeTab(RangeModel* model, QWidget* parent = nullptr);

    QString ExportFilters() const override;
    QString Export(const QString& path) override;
    QAbstractItemView* Table() const override;

private:
    QLineEdit* NewField(const std::string& key, const QString& accessibleName,
                        const QString& placeholder = {});
    QComboBox* NewChoice(const std::string& key, const QString& accessibleName,
                         const QStringList& items, bool editable);
    void ShowInputs();
    void ShowAnswer();

    RangeModel* model_;
    std::map<std::string, QWidget*> fields_;  // by the section's key
    std::map<std::string, QLabel*> unitLabels_;
    QLabel* status_;
    QLabel* zone_;
    QLabel* computing_;
    QTableView* table_;
    ChartPanel* chart_;
};

}  // namespace demarre::workbench
