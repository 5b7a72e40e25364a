#pragma once
// The wallpaper list as a table for the list view: column 0 the file name,
// column 1 the full path. It follows the list row by row through the list's
// observer, so adding or removing entries never rebuilds the view.
//
// The selection has one owner: the entries' selected bits, which the list
// file stores. The view's selection model mirrors them: a user's change is
// written to the bits of the rows it touched, and after a reset (a loaded
// list, a clear) the view's selection is rebuilt from the bits as merged
// ranges, with the current row kept where its entry survived.

#include "common/WallpaperList.h"

#include <QAbstractTableModel>

class QItemSelection;
class QItemSelectionModel;

class WallpaperListModel : public QAbstractTableModel, private ListObserver {
    Q_OBJECT

public:
    // `list` outlives the model.
    WallpaperListModel(WallpaperList& list, QObject* parent = nullptr);
    ~WallpaperListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The column captions, for a language pass.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;

    // kNoEntry for an invalid index.
    EntryId IdAt(const QModelIndex& index) const;

    // The entry's row is drawn again and its height asked for again.
    void EntryChanged(EntryId id);

    // The selection model of the view showing this model; set once.
    void BindSelection(QItemSelectionModel& selection);

private:
    // ListObserver
    void BeginAppend(std::size_t first, std::size_t count) override;
    void EndAppend() override;
    void BeginRemove(std::size_t first, std::size_t count) override;
    void EndRemove() override;
    void BeginReset() override;
    void EndReset() override;

    void SelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void SelectionFromList();

    WallpaperList& m_list;
    QItemSelectionModel* m_selection = nullptr;
    EntryId m_currentBeforeReset = kNoEntry;
    QString m_columnCaptions[2] = {QStringLiteral("Filename"), QStringLiteral("Path")};
};
