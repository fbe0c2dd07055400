#include "workbench/tab.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <algorithm>

namespace demarre::workbench {

QString SelectionAsTsv(const QAbstractItemView* view) {
    const QModelIndexList cells =
        view->selectionModel() ? view->selectionModel()->selectedIndexes() : QModelIndexList{};
    if (cells.isEmpty()) return {};
    int top = cells.first().row(), bottom = top, left = cells.first().column(), right = left;
    for (const QModelIndex& cell : cells) {
        top = std::min(top, cell.row());
        bottom = std::max(bottom, cell.row());
        left = std::min(left, cell.column());
        right = std::max(right, cell.column());
    }
    QList<QStringList> grid(bottom - top + 1, QStringList(right - left + 1));
    for (const QModelIndex& cell : cells)
        grid[cell.row() - top][cell.column() - left] = cell.data(Qt::DisplayRole).toString();
    QString text;
    for (const QStringList& row : grid) text += row.join('\t') + '\n';
    return text;
}

}  // namespace demarre::workbench
