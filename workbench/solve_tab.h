#pragma once
// The Solve tab: six rows of value field, unit selector and "Solve for"
// radio button, the settings, the answer, its warnings and its working.
// The widgets only show SolveModel and pass edits to it.

#include <QWidget>
#include <array>

#include "workbench/solve_model.h"
#include "workbench/tab.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace demarre::workbench {

class SolveTab : public Tab {
    Q_OBJECT
public:
    explicit SolveTab(SolveModel* model, QWidget* parent = nullptr);

private:
    void ShowModel();

    SolveModel* model_;
    struct Row {
        QLineEdit* value;
        QComboBox* unit;
        QRadioButton* solveFor;
    };
    std::array<Row, engine::kQuantityCount> rows_{};
    QButtonGroup* solveFor_;
    QRadioButton* check_;
    QComboBox* units_;
    QComboBox* kConvention_;
    std::array<QLineEdit*, 4> exponents_{};
    QLabel* result_;
    QLabel* warnings_;
    QPlainTextEdit* working_;
};

// Marks a field that cannot be read: a frame and `error` as its tooltip;
// an empty `error` clears the mark.
void MarkField(QWidget* field, const QString& error);

}  // namespace demarre::workbench
