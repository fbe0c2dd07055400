#include "workbench/csv_table_model.h"

#include "engine/core/units.h"
#include "engine/io/csv_reader.h"

namespace demarre::workbench {

void CsvTableModel::SetCsv(const std::string& csv) {
    if (csv != csv_) SetCsv(csv, engine::CsvRecords(csv));
}

void CsvTableModel::SetCsv(const std::string& csv, Records records) {
    if (csv == csv_) return;
    beginResetModel();
    csv_ = csv;
    rows_ = std::move(records);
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

void CsvTableModel::SetDigits(int digits) {
    if (digits == digits_) return;
    digits_ = digits;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QVariant CsvTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() ||
        (role != Qt::DisplayRole && role != Qt::EditRole && role != kExactTextRole))
        return {};
    const auto& row = rows_[static_cast<std::size_t>(index.row())];
    const auto column = static_cast<std::size_t>(index.column());
    const std::string cell = column < row.size() ? row[column] : std::string();
    // Whole numbers (line numbers, counts) are shown as they are; a decimal
    // is rounded for the eye only.
    if (role == Qt::DisplayRole && digits_ > 0 && cell.find_first_of(".eE") != std::string::npos)
        if (const auto number = engine::ParseNumber(cell))
            return QString::number(*number, 'g', digits_);
    return QString::fromStdString(cell);
}

QVariant CsvTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    return section < static_cast<int>(header_.size()) ? QString::fromStdString(header_[section])
                                                      : QVariant();
}

}  // namespace demarre::workbench
