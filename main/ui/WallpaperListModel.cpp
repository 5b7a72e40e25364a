/*
 * Presents the list's entries to Qt views by reading them on demand, holding just the column
 * captions and selection bookkeeping itself. The list announces its changes through paired Begin
 * and End calls, which become Qt's row and reset notifications, so Begin has to come before the
 * list changes and End after. Selection travels both ways: view changes are written into the
 * entries' bits, and after binding or a reset the bits are read back into the view.
 */
#include "main/ui/WallpaperListModel.h"

#include "main/ui/PathText.h"

#include <QItemSelectionModel>

WallpaperListModel::WallpaperListModel(WallpaperList& list, QObject* parent)
    : QAbstractTableModel(parent)
    , m_list(list)
{
    m_list.SetObserver(this);
}

WallpaperListModel::~WallpaperListModel()
{
    // The list lives on after the model and would otherwise notify a destroyed observer.
    m_list.SetObserver(nullptr);
}

int WallpaperListModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent gets 0 rows; the same holds for columns.
    return parent.isValid() ? 0 : static_cast<int>(m_list.Count());
}

int WallpaperListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant WallpaperListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= m_list.Count())
        return {};
    const ListEntry& entry = m_list.At(static_cast<std::size_t>(index.row()));
    switch (role) {
    case Qt::DisplayRole: return FromPath(index.column() == 0 ? entry.Info.FileName : entry.Info.FullPath);
    case Qt::UserRole: return QVariant::fromValue<qulonglong>(entry.Id());
    default: return {};
    }
}

QVariant WallpaperListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 || section == 1 ? m_columnCaptions[section] : QVariant();
}

bool WallpaperListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole) || section < 0 || section > 1)
        return false;
    m_columnCaptions[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

EntryId WallpaperListModel::IdAt(const QModelIndex& index) const
{
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= m_list.Count())
        return kNoEntry;
    return m_list.At(static_cast<std::size_t>(index.row())).Id();
}

void WallpaperListModel::EntryChanged(EntryId id)
{
    // An id that has left the list has no row, and nothing is emitted.
    if (const auto row = m_list.IndexOf(id)) {
        const int at = static_cast<int>(*row);
        emit dataChanged(index(at, 0), index(at, columnCount() - 1), {Qt::DecorationRole, Qt::SizeHintRole});
    }
}

void WallpaperListModel::BindSelection(QItemSelectionModel& selection)
{
    m_selection = &selection;
    connect(m_selection, &QItemSelectionModel::selectionChanged, this, &WallpaperListModel::SelectionChanged);
    // The signal is already connected, so this selection comes back through SelectionChanged,
    // which writes the values the bits already have.
    SelectionFromList();
}

void WallpaperListModel::BeginAppend(std::size_t first, std::size_t count)
{
    // Qt wants the last row inclusive: 3 entries added to 100 are rows 100 to 102. A count of 0
    // would give a last row before the first, so count has to be at least 1.
    beginInsertRows({}, static_cast<int>(first), static_cast<int>(first + count - 1));
}

void WallpaperListModel::EndAppend()
{
    endInsertRows();
}

void WallpaperListModel::BeginRemove(std::size_t first, std::size_t count)
{
    // The selection model drops these rows from its selection during this call, while the list
    // still holds them, so SelectionChanged reaches the right entries.
    beginRemoveRows({}, static_cast<int>(first), static_cast<int>(first + count - 1));
}

void WallpaperListModel::EndRemove()
{
    endRemoveRows();
}

void WallpaperListModel::BeginReset()
{
    // Taken as an id while the old rows still exist, since row numbers mean nothing after the
    // reset.
    m_currentBeforeReset = m_selection ? IdAt(m_selection->currentIndex()) : kNoEntry;
    beginResetModel();
}

void WallpaperListModel::EndReset()
{
    // Qt clears the selection model here without emitting selectionChanged, so the entries' bits
    // survive and can be read back next.
    endResetModel();
    SelectionFromList();
}

void WallpaperListModel::SelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    const auto mark = [this](const QItemSelection& ranges, bool on) {
        for (const QItemSelectionRange& range : ranges) {
            for (int row = range.top(); row <= range.bottom(); ++row) {
                if (static_cast<std::size_t>(row) < m_list.Count())
                    m_list.At(static_cast<std::size_t>(row)).SetSelected(on);
            }
        }
    };
    // Selecting comes second, so a row found in both sets ends up selected.
    mark(deselected, false);
    mark(selected, true);
}

void WallpaperListModel::SelectionFromList()
{
    if (!m_selection)
        return;
    QItemSelection selection;
    const int lastColumn = columnCount() - 1;
    std::size_t row = 0;
    while (row < m_list.Count()) {
        if (!m_list.At(row).Selected()) {
            ++row;
            continue;
        }
        // Joins neighbouring selected rows into one range. With rows 0, 1 and 3 selected out of 4,
        // the ranges are 0 to 1 and 3 to 3.
        const std::size_t first = row;
        while (row < m_list.Count() && m_list.At(row).Selected())
            ++row;
        selection.select(index(static_cast<int>(first), 0), index(static_cast<int>(row - 1), lastColumn));
    }
    m_selection->select(selection, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the current row without touching the selection just made.
    if (const auto current = m_list.IndexOf(m_currentBeforeReset))
        m_selection->setCurrentIndex(index(static_cast<int>(*current), 0), QItemSelectionModel::NoUpdate);
    m_currentBeforeReset = kNoEntry;
}
