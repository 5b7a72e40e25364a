#pragma once
// vdtListFiles1: the wallpaper list drawn as the user knows it. Column 0
// shows the thumbnail (ShowImages on) or the file name, column 1 the full
// path in a smaller silver font; rows are 85 or 17 pixels high, and a row
// read from a list file keeps its stored height until initialised again.
// Thumbnails are asked for only for rows drawn; rows scrolled away before
// their turn leave the queue. Painting, scrolling and every hit test cost
// what the rows in view cost, whatever the length of the list: the view
// keeps no item per row, only the rows' positions (RowPositions).

#include "common/WallpaperList.h"
#include "main/logic/CycleEngine.h"
#include "main/logic/RowPositions.h"

#include <QAbstractItemView>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>
#include <utility>

class QHeaderView;
class ThumbnailLoader;
class WindowPlacement;
class WallpaperListModel;
class WorkerPool;

class ListFilesDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    ListFilesDelegate(WallpaperList& list, ThumbnailLoader& thumbnails, std::function<bool()> showImages,
        QObject* parent = nullptr);

    static constexpr int kThumbnailRowHeight = 85;
    static constexpr int kTextRowHeight = 17;
    static constexpr int kMargin = 4;     // left of a thumbnail
    static constexpr int kTextMargin = 4; // left and right of a text
    // The line a thumbnail is centred on, below the row's top.
    static constexpr int kThumbnailMiddle = 42;

    // The row's height follows ShowImages; the row counts as initialised.
    void vdtListFiles1InitNode(ListEntry& entry) const;
    void vdtListFiles1DrawNode(QPainter& painter, const QStyleOptionViewItem& option, const ListEntry& entry,
        int column) const;
    // The width of a cell's contents; `given` where the row has nothing of its own to say.
    int vdtListFiles1GetNodeWidth(const QStyleOptionViewItem& option, const ListEntry& entry, int column,
        int given) const;

    // The entry the cycle engine calls current: its row is marked.
    void SetCurrentEntrySource(std::function<EntryId()> currentEntry) { m_currentEntry = std::move(currentEntry); }
    // A paint starts: each row's file is looked at again, once for all its cells.
    void ForgetFileStates() const { m_checkedEntry = kNoEntry; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    // The row's height changed while it was drawn: the view lays it out again.
    void RowHeightChanged(EntryId id) const;

private:
    ListEntry* EntryAt(const QModelIndex& index) const;
    // Missing or undecodable; one look at the file per row and paint.
    bool Unusable(const ListEntry& entry) const;
    // The name in column 0, where no thumbnail is shown.
    void DrawName(QPainter& painter, const QRect& textRect, const ListEntry& entry) const;

    WallpaperList& m_list;
    ThumbnailLoader& m_thumbnails;
    std::function<bool()> m_showImages;
    std::function<EntryId()> m_currentEntry = [] { return kNoEntry; };
    // The row whose file was looked at last in this paint, and what was found.
    mutable EntryId m_checkedEntry = kNoEntry;
    mutable bool m_checkedUnusable = false;
};

class ListFilesView : public QAbstractItemView {
    Q_OBJECT

public:
    // `list`, `model` and `pool` outlive the view; `showImages` reads the
    // window's current ShowImages.
    ListFilesView(WallpaperList& list, WallpaperListModel& model, WorkerPool& pool, std::function<bool()> showImages,
        QWidget* parent = nullptr);

    // The column captions: resizable and movable.
    QHeaderView* header() const { return m_header; }
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);
    // What an empty list shows: how to add pictures, and, while Vistrello
    // shows a tray icon, that it keeps running there.
    void SetEmptyHints(QString addPictures, QString livesInTray);
    // The size that shows the columns at their widths and `thumbnailRows`
    // rows of thumbnails, frame, header and scroll bar included.
    QSize SizeShowing(int thumbnailRows) const;
    // Column 0 105 wide while ShowImages is on, else 200; column 1 250.
    void ApplyColumnWidths();
    // The design's widths, or those the user gave the columns in the
    // current ShowImages mode, as `placement` remembers them.
    void RestoreColumnWidths(const WindowPlacement& placement);
    void StoreColumnWidths(WindowPlacement& placement) const;
    // Every row initialised again, at once: after ShowImages changed.
    void Reinitialize();
    // The current entry's row is drawn marked (a bar at its left edge, the
    // name in bold); `currentEntry` is asked at each paint.
    void SetCurrentEntrySource(std::function<EntryId()> currentEntry);
    // Marks `engine`'s current entry and follows its changes: the marked row
    // moves with each, and rows of a file a change could not decode are
    // greyed until the file changes. `engine` outlives the view.
    void FollowWallpaperChanges(CycleEngine& engine);

    ThumbnailLoader& Thumbnails() const { return *m_thumbnails; }

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    // The widest cell among the rows in view.
    int sizeHintForColumn(int column) const override;
    void reset() override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    // Only the rows in view: a selection of many ranges (a list saved with
    // scattered rows selected) costs one comparison per range.
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
        const QList<int>& roles = QList<int>()) override;

private:
    // First and last row in view; nullopt when none.
    std::optional<std::pair<int, int>> RowsInView() const;
    // The row's span in viewport coordinates, across every column.
    QRect RowRect(int row) const;
    // The rows' heights taken from the entries again.
    void RebuildRowPositions();
    // Rows about to be shown are initialised first, so the rows below them
    // are laid out with their final heights: from row `from` on in the
    // direction `step` (1 or -1) until `pixels` are covered. True when a
    // height changed.
    bool InitialiseRows(int from, int step, int pixels);
    // The scroll bars' ranges and steps for the rows and columns as they are.
    void UpdateScrollRanges();
    // A row's height as the entry has it now; true when it changed.
    bool FollowRowHeight(int row);
    void EntryChanged(EntryId id);
    // The rows in view and a page of rows above and below them, whose
    // thumbnails are made ahead of need; nullopt when none are in view.
    std::optional<std::pair<int, int>> RowsWanted() const;
    // Thumbnails of the rows within a page of the view, nearest first, queued
    // behind those of the rows in view.
    void RequestRowsAhead();
    // Queued thumbnails of rows that are no longer wanted go.
    void DropRowsOutOfView();
    void PaintEmptyHint();
    void ResizeColumnToContents(int column);
    void ChangeEnded(const ChangeOutcome& outcome);

    WallpaperList& m_list;
    WallpaperListModel& m_model;
    std::function<bool()> m_showImages;
    ThumbnailLoader* m_thumbnails;
    ListFilesDelegate* m_delegate;
    QHeaderView* m_header;
    RowPositions m_rows;
    QString m_addPicturesHint;
    QString m_livesInTrayHint;
    // updateGeometries moves the header, which lays the viewport out again.
    bool m_updatingGeometries = false;
    Subscribers<ChangeOutcome>::Subscription m_changes;
};
