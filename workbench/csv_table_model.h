#pragma once
// A read-only table model over CSV text: the header line gives the column
// titles, each further line a row. The Sweep and Compare tabs show their
// engine-written CSV through it, so the table on screen is the file the
// command line writes, cell for cell: the exact text is the cells'
// kExactTextRole (what Copy and Export take), while the display rounds
// decimals to a number of significant digits, a setting.

#include <QAbstractTableModel>
#include <string>
#include <vector>

namespace demarre::workbench {

// A cell's text as written, unrounded; for Copy.
inline constexpr int kExactTextRole = Qt::UserRole + 100;

class CsvTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    static constexpr int kDefaultDigits = 6;

    using Records = std::vector<std::vector<std::string>>;
    void SetCsv(const std::string& csv);
    // The same with the CSV's records already taken apart (CsvRecords(csv)),
    // as a worker thread can do for a table of a million rows.
    void SetCsv(const std::string& csv, Records records);
    const std::string& Csv() const { return csv_; }
    // Significant digits shown for decimals; 0 shows them as written.
    void SetDigits(int digits);
    int Digits() const { return digits_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    int digits_ = kDefaultDigits;
    std::string csv_;
    std::vector<std::string> header_;
    Records rows_;
};

}  // namespace demarre::workbench
