#include "workbench/csv_table_model.h"

#include "engine/study/study.h"

namespace demarre::workbench {

void CsvTableModel::SetCsv(const std::string& csv) {
    if (csv == csv_) return;
    beginResetModel();
    csv_ = csv;
    rows_ = engine::CsvCells(csv);
    header_.clear();
    if (!rows_.empty()) {
        header_ = std::move(rows_.front());
        rows_.erase(rows_.begin());
    }
    endResetModel();
}

int CsvTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CsvTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(header_.size());
}

QVariant CsvTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const auto& row = rows_[static_cast<std::size_t>(index.row())];
    const auto column = static_cast<std::size_t>(index.column());
    return column < row.size() ? QString::fromStdString(row[column]) : QString();
}

QVariant CsvTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    return section < static_cast<int>(header_.size()) ? QString::fromStdString(header_[section])
                                                      : QVariant();
}

}  // namespace demarre::workbench
