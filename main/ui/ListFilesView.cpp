#include "main/ui/ListFilesView.h"

#include "main/logic/WindowPlacement.h"
#include "main/ui/PathText.h"
#include "main/ui/ThumbnailLoader.h"
#include "main/ui/WallpaperListModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSystemTrayIcon>

#include <algorithm>
#include <climits>

namespace {

// The design's fonts do not exist here: the desktop's UI font at their sizes.
QFont UiFont(int pointSize)
{
    QFont font = QApplication::font();
    font.setPointSize(pointSize);
    return font;
}

// The text of an entry a wallpaper change cannot use: missing or undecodable.
const QColor kUnusableText(150, 150, 150);
const QColor kUnusablePathText(222, 222, 222);
constexpr int kCurrentBarWidth = 3;

} // namespace

ListFilesDelegate::ListFilesDelegate(WallpaperList& list, ThumbnailLoader& thumbnails, std::function<bool()> showImages,
    QObject* parent)
    : QStyledItemDelegate(parent)
    , m_list(list)
    , m_thumbnails(thumbnails)
    , m_showImages(std::move(showImages))
{
}

ListEntry* ListFilesDelegate::EntryAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= m_list.Count())
        return nullptr;
    return &m_list.At(static_cast<std::size_t>(index.row()));
}

void ListFilesDelegate::vdtListFiles1InitNode(ListEntry& entry) const
{
    entry.RowHeight = m_showImages() ? kThumbnailRowHeight : kTextRowHeight;
    entry.RowState |= ListEntry::kInitialised;
}

void ListFilesDelegate::DrawName(QPainter& painter, const QRect& textRect, const ListEntry& entry) const
{
    const QString name = FromPath(entry.Info.FileName);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        painter.fontMetrics().elidedText(name, Qt::ElideRight, textRect.width()));
}

bool ListFilesDelegate::Unusable(const ListEntry& entry) const
{
    // One stat against what the thumbnail loader and the wallpaper changes
    // learnt: nothing is decoded here.
    if (entry.Id() != m_checkedEntry) {
        m_checkedEntry = entry.Id();
        m_checkedUnusable =
            m_thumbnails.Unusable().StateOf(entry.Info.FullPath) != UnusablePictures::State::Usable;
    }
    return m_checkedUnusable;
}

void ListFilesDelegate::vdtListFiles1DrawNode(QPainter& painter, const QStyleOptionViewItem& option,
    const ListEntry& entry, int column) const
{
    const QRect content = option.rect;
    const QRect textRect = content.adjusted(kTextMargin, 0, -kTextMargin - 1, -1);
    const bool unusable = Unusable(entry);
    const bool current = entry.Id() == m_currentEntry();
    painter.save();
    painter.setClipRect(content);
    painter.setPen(unusable ? kUnusableText : QColor(Qt::black));
    QFont font = UiFont(8);
    font.setBold(current);
    font.setItalic(unusable);
    painter.setFont(font);
    if (column == 0) {
        if (current) {
            const bool selected = option.state.testFlag(QStyle::State_Selected);
            painter.fillRect(QRect(content.left(), content.top(), kCurrentBarWidth, content.height() - 1),
                option.palette.color(selected ? QPalette::HighlightedText : QPalette::Highlight));
        }
        if (!m_showImages()) {
            DrawName(painter, textRect, entry);
        } else if (const QPixmap thumbnail = m_thumbnails.Pixmap(entry); !thumbnail.isNull()) {
            if (unusable)
                painter.setOpacity(0.35);
            painter.drawPixmap(content.left() + kMargin, content.top() + kThumbnailMiddle - thumbnail.height() / 2,
                thumbnail);
        } else if (entry.Info.Thumbnail.Empty()) {
            // None yet, or the one from a list file changed since (dropped
            // just now by Pixmap).
            // No thumbnail will come: the name says which file it is.
            if (unusable)
                DrawName(painter, textRect, entry);
            // The row grows to take the thumbnail that is on its way.
            if (entry.RowHeight != kThumbnailRowHeight) {
                m_list.Find(entry.Id())->RowHeight = kThumbnailRowHeight;
                emit RowHeightChanged(entry.Id());
            }
            m_thumbnails.Request(entry);
        }
    } else {
        font.setPointSize(7);
        painter.setFont(font);
        painter.setPen(unusable ? kUnusablePathText : QColor(192, 192, 192));
        // Cut at the left: the file name and its nearest folders stay.
        const QString path = FromPath(entry.Info.FullPath);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            painter.fontMetrics().elidedText(path, Qt::ElideLeft, textRect.width()));
    }
    painter.restore();
}

int ListFilesDelegate::vdtListFiles1GetNodeWidth(const QStyleOptionViewItem& option, const ListEntry& entry,
    int column, int given) const
{
    if (column == 0) {
        if (entry.Info.Thumbnail.Empty())
            return given;
        const QPixmap thumbnail = m_thumbnails.Pixmap(entry);
        return thumbnail.isNull() ? given : thumbnail.width();
    }
    return option.fontMetrics.horizontalAdvance(FromPath(entry.Info.FullPath)) + 2 * kTextMargin;
}

void ListFilesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ListEntry* entry = EntryAt(index);
    if (!entry)
        return;
    // The style's selection and focus painting shows through the transparent text.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);
    vdtListFiles1DrawNode(*painter, option, *entry, index.column());
    // Horizontal grid line between rows.
    painter->save();
    painter->setPen(option.palette.color(QPalette::Midlight));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

QSize ListFilesDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    ListEntry* entry = EntryAt(index);
    if (!entry)
        return {};
    if (!entry->Initialised())
        vdtListFiles1InitNode(*entry);
    const int given = QStyledItemDelegate::sizeHint(option, index).width();
    return {vdtListFiles1GetNodeWidth(option, *entry, index.column(), given), entry->RowHeight};
}

ListFilesView::ListFilesView(WallpaperList& list, WallpaperListModel& model, WorkerPool& pool,
    std::function<bool()> showImages, QWidget* parent)
    : QAbstractItemView(parent)
    , m_list(list)
    , m_model(model)
    , m_showImages(std::move(showImages))
    , m_thumbnails(new ThumbnailLoader(list, pool, this))
    , m_delegate(new ListFilesDelegate(list, *m_thumbnails, m_showImages, this))
    , m_header(new QHeaderView(Qt::Horizontal, this))
{
    setObjectName(QStringLiteral("vdtListFiles1"));
    m_thumbnails->setObjectName(QStringLiteral("thumbnailLoader1"));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::NoContextMenu);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemDelegate(m_delegate);
    // Ahead of the base class's own handling, which may ask where rows lie.
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this, &ListFilesView::RebuildRowPositions);
    setModel(&m_model);
    RebuildRowPositions();

    m_header->setModel(&m_model);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_header->setFont(UiFont(8));
    m_header->setSectionsMovable(true);
    m_header->setFirstSectionMovable(true);
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    // The last column takes the width the others leave; its stored width
    // is where it starts.
    m_header->setStretchLastSection(true);
    m_header->setVisible(true);
    ApplyColumnWidths();
    connect(m_header, &QHeaderView::sectionResized, this, [this] {
        updateGeometries();
        viewport()->update();
    });
    connect(m_header, &QHeaderView::sectionMoved, viewport(), qOverload<>(&QWidget::update));
    connect(m_header, &QHeaderView::geometriesChanged, this, &ListFilesView::updateGeometries);
    connect(m_header, &QHeaderView::sectionHandleDoubleClicked, this, &ListFilesView::ResizeColumnToContents);
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this, &ListFilesView::updateGeometries);

    connect(m_thumbnails, &ThumbnailLoader::Arrived, this, &ListFilesView::EntryChanged);
    // Greyed from now on.
    connect(m_thumbnails, &ThumbnailLoader::Failed, this, &ListFilesView::EntryChanged);
    // Not while the row is being drawn: its new height is laid out afterwards.
    connect(m_delegate, &ListFilesDelegate::RowHeightChanged, this,
        [this](EntryId id) { QMetaObject::invokeMethod(this, [this, id] { EntryChanged(id); }, Qt::QueuedConnection); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ListFilesView::DropRowsOutOfView);
}

int ListFilesView::columnWidth(int column) const
{
    return m_header->sectionSize(column);
}

void ListFilesView::setColumnWidth(int column, int width)
{
    m_header->resizeSection(column, width);
}

void ListFilesView::ApplyColumnWidths()
{
    setColumnWidth(0, m_showImages() ? 105 : 200);
    setColumnWidth(1, 250);
}

void ListFilesView::Reinitialize()
{
    // The row at the top stays there.
    const std::size_t top = m_rows.RowAt(verticalOffset());
    for (std::size_t i = 0; i < m_list.Count(); ++i)
        m_delegate->vdtListFiles1InitNode(m_list.At(i));
    ApplyColumnWidths();
    RebuildRowPositions();
    updateGeometries();
    verticalScrollBar()->setValue(static_cast<int>(m_rows.Top(std::min(top, m_rows.Count()))));
    viewport()->update();
}

void ListFilesView::SetCurrentEntrySource(std::function<EntryId()> currentEntry)
{
    m_delegate->SetCurrentEntrySource(std::move(currentEntry));
    viewport()->update();
}

void ListFilesView::FollowWallpaperChanges(CycleEngine& engine)
{
    SetCurrentEntrySource([&engine] { return engine.CurrentEntry(); });
    m_changes = engine.OnChangeEnded([this](const ChangeOutcome& outcome) { ChangeEnded(outcome); });
}

void ListFilesView::ChangeEnded(const ChangeOutcome& outcome)
{
    if (outcome.Result == VslTools::WallpaperChange::NotDecoded && !outcome.Path.empty())
        m_thumbnails->Unusable().FailedToDecode(outcome.Path, platform::FileStamp::OfPath(outcome.Path));
    // The current entry may have moved.
    viewport()->update();
}

namespace {

// The column widths are kept per ShowImages mode.
std::string_view ColumnSet(bool showImages)
{
    return showImages ? "Images" : "Text";
}

} // namespace

QSize ListFilesView::SizeShowing(int thumbnailRows) const
{
    int columns = 0;
    for (int column = 0; column < m_model.columnCount(); ++column)
        columns += columnWidth(column);
    const int frame = 2 * frameWidth();
    return {columns + verticalScrollBar()->sizeHint().width() + frame,
        thumbnailRows * ListFilesDelegate::kThumbnailRowHeight + m_header->sizeHint().height() + frame};
}

void ListFilesView::RestoreColumnWidths(const WindowPlacement& placement)
{
    ApplyColumnWidths();
    const int columns = model()->columnCount();
    if (const auto widths = placement.ColumnWidths(ColumnSet(m_showImages()), columns)) {
        for (int column = 0; column < columns; ++column)
            setColumnWidth(column, (*widths)[column]);
    }
}

void ListFilesView::StoreColumnWidths(WindowPlacement& placement) const
{
    std::vector<int> widths;
    for (int column = 0; column < model()->columnCount(); ++column)
        widths.push_back(columnWidth(column));
    placement.StoreColumnWidths(ColumnSet(m_showImages()), widths);
}

void ListFilesView::EntryChanged(EntryId id)
{
    m_model.EntryChanged(id);
}

void ListFilesView::RebuildRowPositions()
{
    std::vector<int> heights;
    heights.reserve(m_list.Count());
    for (const ListEntry& entry : m_list.Entries())
        heights.push_back(entry.RowHeight);
    m_rows.Rebuild(std::move(heights));
}

bool ListFilesView::FollowRowHeight(int row)
{
    const int height = m_list.At(static_cast<std::size_t>(row)).RowHeight;
    if (m_rows.Height(static_cast<std::size_t>(row)) == height)
        return false;
    m_rows.SetHeight(static_cast<std::size_t>(row), height);
    return true;
}

void ListFilesView::reset()
{
    RebuildRowPositions();
    QAbstractItemView::reset();
}

void ListFilesView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    if (static_cast<std::size_t>(start) == m_rows.Count()) {
        for (int row = start; row <= end; ++row)
            m_rows.Append(m_list.At(static_cast<std::size_t>(row)).RowHeight);
    } else {
        RebuildRowPositions();
    }
    QAbstractItemView::rowsInserted(parent, start, end);
}

void ListFilesView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>&)
{
    if (!topLeft.isValid() || !bottomRight.isValid() || m_rows.Count() != m_list.Count())
        return;
    bool moved = false;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
        moved = FollowRowHeight(row) || moved;
    if (moved) {
        updateGeometries();
        viewport()->update();
        return;
    }
    const QRect first = RowRect(topLeft.row());
    const QRect last = RowRect(bottomRight.row());
    viewport()->update(first.united(last));
}

QRect ListFilesView::RowRect(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.Count())
        return {};
    const std::int64_t top = m_rows.Top(static_cast<std::size_t>(row)) - verticalOffset();
    return {0, static_cast<int>(top), viewport()->width(), m_rows.Height(static_cast<std::size_t>(row))};
}

QRect ListFilesView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != &m_model || m_header->isSectionHidden(index.column()))
        return {};
    const QRect row = RowRect(index.row());
    if (row.isNull())
        return {};
    return {m_header->sectionViewportPosition(index.column()), row.top(), m_header->sectionSize(index.column()),
        row.height()};
}

QModelIndex ListFilesView::indexAt(const QPoint& point) const
{
    const std::int64_t y = static_cast<std::int64_t>(point.y()) + verticalOffset();
    if (point.y() < 0 || y >= m_rows.Total())
        return {};
    const int column = m_header->logicalIndexAt(point.x());
    if (column < 0)
        return {};
    return m_model.index(static_cast<int>(m_rows.RowAt(y)), column);
}

void ListFilesView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= m_rows.Count())
        return;
    const int row = index.row();
    // The rows around it with the heights they will be drawn with.
    const int area = viewport()->height();
    const bool above = InitialiseRows(row, -1, area);
    const bool below = InitialiseRows(row, 1, area);
    if (above || below)
        UpdateScrollRanges();
    const std::int64_t top = m_rows.Top(static_cast<std::size_t>(row));
    const int height = m_rows.Height(static_cast<std::size_t>(row));
    const std::int64_t now = verticalOffset();
    std::int64_t wanted = now;
    switch (hint) {
    case PositionAtTop: wanted = top; break;
    case PositionAtBottom: wanted = top + height - area; break;
    case PositionAtCenter: wanted = top - (area - height) / 2; break;
    case EnsureVisible:
        if (top < now)
            wanted = top;
        else if (top + height > now + area)
            wanted = std::min(top, top + height - area);
        break;
    }
    verticalScrollBar()->setValue(static_cast<int>(wanted));

    // The cell's column into view too, its left edge first.
    const int left = m_header->sectionPosition(index.column());
    const int right = left + m_header->sectionSize(index.column());
    const int x = horizontalOffset();
    if (left < x)
        horizontalScrollBar()->setValue(left);
    else if (right > x + viewport()->width())
        horizontalScrollBar()->setValue(std::min(left, right - viewport()->width()));
}

QModelIndex ListFilesView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int count = m_model.rowCount();
    if (count == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return m_model.index(cursorAction == MoveEnd ? count - 1 : 0, 0);
    const int row = current.row();
    const int page = viewport()->height();
    // A page is measured over the heights the rows will be drawn with.
    if ((cursorAction == MovePageUp && InitialiseRows(row, -1, page + m_rows.Height(static_cast<std::size_t>(row))))
        || (cursorAction == MovePageDown && InitialiseRows(row, 1, page)))
        UpdateScrollRanges();
    const std::int64_t top = m_rows.Top(static_cast<std::size_t>(row));
    const auto rowAt = [&](std::int64_t y) {
        return static_cast<int>(std::min(m_rows.RowAt(std::max<std::int64_t>(0, y)), m_rows.Count() - 1));
    };
    int to = row;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious: to = std::max(0, row - 1); break;
    case MoveDown:
    case MoveNext: to = std::min(count - 1, row + 1); break;
    case MovePageUp: to = rowAt(top - page); break;
    case MovePageDown: to = rowAt(top + page); break;
    case MoveHome: to = 0; break;
    case MoveEnd: to = count - 1; break;
    case MoveLeft:
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    case MoveRight:
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    }
    return m_model.index(to, current.column());
}

int ListFilesView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int ListFilesView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

void ListFilesView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    // Not normalised: a drag upwards comes with its top below its bottom.
    const std::int64_t offset = verticalOffset();
    const std::int64_t top = std::min(rect.top(), rect.bottom()) + offset;
    const std::int64_t bottom = std::max(rect.top(), rect.bottom()) + offset;
    if (m_rows.Count() == 0 || bottom < 0 || top >= m_rows.Total()) {
        if (command & QItemSelectionModel::Clear)
            selectionModel()->clear();
        return;
    }
    const int first = static_cast<int>(m_rows.RowAt(top));
    const int last = static_cast<int>(std::min(m_rows.RowAt(bottom), m_rows.Count() - 1));
    selectionModel()->select(
        QItemSelection(m_model.index(first, 0), m_model.index(last, m_model.columnCount() - 1)), command);
}

std::optional<std::pair<int, int>> ListFilesView::RowsInView() const
{
    const std::int64_t top = verticalOffset();
    if (m_rows.Count() == 0 || top >= m_rows.Total())
        return std::nullopt;
    const std::size_t first = m_rows.RowAt(top);
    const std::size_t last = std::min(m_rows.RowAt(top + std::max(0, viewport()->height() - 1)), m_rows.Count() - 1);
    return std::pair{static_cast<int>(first), static_cast<int>(last)};
}

QRegion ListFilesView::visualRegionForSelection(const QItemSelection& selection) const
{
    const auto rows = RowsInView();
    if (!rows)
        return {};
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        const int first = std::max(range.top(), rows->first);
        const int last = std::min(range.bottom(), rows->second);
        if (first <= last)
            region += RowRect(first).united(RowRect(last));
    }
    return region;
}

bool ListFilesView::InitialiseRows(int from, int step, int pixels)
{
    bool moved = false;
    int covered = 0;
    for (int row = from; row >= 0 && static_cast<std::size_t>(row) < m_rows.Count() && covered < pixels; row += step) {
        ListEntry& entry = m_list.At(static_cast<std::size_t>(row));
        if (!entry.Initialised()) {
            m_delegate->vdtListFiles1InitNode(entry);
            moved = FollowRowHeight(row) || moved;
        }
        covered += m_rows.Height(static_cast<std::size_t>(row));
    }
    return moved;
}

void ListFilesView::SetEmptyHints(QString addPictures, QString livesInTray)
{
    m_addPicturesHint = std::move(addPictures);
    m_livesInTrayHint = std::move(livesInTray);
    if (m_list.Empty())
        viewport()->update();
}

void ListFilesView::PaintEmptyHint()
{
    QString hint = m_addPicturesHint;
    // The window's tray icon, when it shows one, is where Vistrello goes on closing.
    const auto* tray = window()->findChild<QSystemTrayIcon*>();
    if (tray != nullptr && tray->isVisible() && QSystemTrayIcon::isSystemTrayAvailable())
        hint += QStringLiteral("\n\n") + m_livesInTrayHint;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const QRect area = viewport()->rect().adjusted(16, 16, -16, -16);
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, hint);
}

void ListFilesView::paintEvent(QPaintEvent* event)
{
    if (m_rows.Count() != m_list.Count())
        return; // between a change of the list and the model's word of it
    if (InitialiseRows(static_cast<int>(m_rows.RowAt(verticalOffset())), 1, viewport()->height())) {
        // A longer list scrolls further now; a shorter one would move the
        // view while it is drawn, so that waits.
        if (m_rows.Total() - viewport()->height() >= verticalOffset())
            UpdateScrollRanges();
        else
            QMetaObject::invokeMethod(this, &ListFilesView::updateGeometries, Qt::QueuedConnection);
    }
    if (m_list.Empty()) {
        PaintEmptyHint();
        return;
    }
    const auto rows = RowsInView();
    if (rows) {
        m_delegate->ForgetFileStates();
        QPainter painter(viewport());
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QStyle::State base = option.state;
        const bool focused = hasFocus();
        const int currentRow = currentIndex().isValid() ? currentIndex().row() : -1;
        const QRect dirty = event->rect();
        // One search for the first row; the rows below follow by their heights.
        int top = RowRect(rows->first).top();
        for (int row = rows->first; row <= rows->second; ++row) {
            const QRect line(0, top, viewport()->width(), m_rows.Height(static_cast<std::size_t>(row)));
            top += line.height();
            if (!line.intersects(dirty))
                continue;
            const bool selected = m_list.At(static_cast<std::size_t>(row)).Selected();
            for (int visual = 0; visual < m_header->count(); ++visual) {
                const int column = m_header->logicalIndex(visual);
                if (m_header->isSectionHidden(column))
                    continue;
                option.rect = QRect(m_header->sectionViewportPosition(column), line.top(),
                    m_header->sectionSize(column), line.height());
                if (!option.rect.intersects(dirty))
                    continue;
                option.state = base;
                if (selected)
                    option.state |= QStyle::State_Selected;
                m_delegate->paint(&painter, option, m_model.index(row, column));
            }
            if (focused && row == currentRow) {
                QStyleOptionFocusRect focus;
                focus.initFrom(this);
                focus.rect = line.adjusted(0, 0, 0, -1);
                focus.rect.setWidth(std::min(line.width(), m_header->length() - horizontalOffset()));
                focus.backgroundColor =
                    palette().color(selected ? QPalette::Highlight : QPalette::Base);
                style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
            }
        }
    }
    RequestRowsAhead();
    DropRowsOutOfView();
}

void ListFilesView::updateGeometries()
{
    if (m_updatingGeometries)
        return;
    m_updatingGeometries = true;
    const int headerHeight = m_header->isHidden() ? 0 : m_header->sizeHint().height();
    setViewportMargins(0, headerHeight, 0, 0);
    const QRect area = viewport()->geometry();
    m_header->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);
    QMetaObject::invokeMethod(m_header, "updateGeometries");
    UpdateScrollRanges();
    m_updatingGeometries = false;
    QAbstractItemView::updateGeometries();
}

void ListFilesView::UpdateScrollRanges()
{
    const QRect area = viewport()->geometry();
    // The last page laid out as it will be drawn, so the end of the list is
    // where scrolling to the bottom takes the view.
    InitialiseRows(static_cast<int>(m_rows.Count()) - 1, -1, area.height());
    const int rowStep = m_showImages() ? ListFilesDelegate::kThumbnailRowHeight : ListFilesDelegate::kTextRowHeight;
    verticalScrollBar()->setSingleStep(rowStep);
    verticalScrollBar()->setPageStep(area.height());
    verticalScrollBar()->setRange(
        0, static_cast<int>(std::clamp<std::int64_t>(m_rows.Total() - area.height(), 0, INT_MAX)));
    horizontalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setPageStep(area.width());
    horizontalScrollBar()->setRange(0, std::max(0, m_header->length() - area.width()));
}

void ListFilesView::scrollContentsBy(int dx, int dy)
{
    if (dx != 0)
        m_header->setOffset(horizontalScrollBar()->value());
    viewport()->scroll(dx, dy);
}

int ListFilesView::sizeHintForColumn(int column) const
{
    const auto rows = RowsInView();
    if (!rows)
        return -1;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int widest = -1;
    for (int row = rows->first; row <= rows->second; ++row)
        widest = std::max(widest, m_delegate->sizeHint(option, m_model.index(row, column)).width());
    return widest;
}

void ListFilesView::ResizeColumnToContents(int column)
{
    const int contents = sizeHintForColumn(column);
    if (contents > 0)
        setColumnWidth(column, std::max(contents, m_header->sectionSizeHint(column)));
}

std::optional<std::pair<int, int>> ListFilesView::RowsWanted() const
{
    const auto rows = RowsInView();
    if (!rows)
        return std::nullopt;
    const int page = rows->second - rows->first + 1;
    return std::pair {std::max(0, rows->first - page),
        static_cast<int>(std::min<std::size_t>(rows->second + page, m_rows.Count() - 1))};
}

void ListFilesView::RequestRowsAhead()
{
    const auto inView = RowsInView();
    const auto wanted = RowsWanted();
    if (!inView || !wanted || !m_showImages())
        return;
    const auto request = [this](int row) {
        const ListEntry& entry = m_list.At(static_cast<std::size_t>(row));
        if (entry.Info.Thumbnail.Empty())
            m_thumbnails->Request(entry, WorkerPool::Urgency::Ahead);
    };
    // Below first: a list is read downwards more often than upwards.
    for (int step = 1; inView->second + step <= wanted->second || inView->first - step >= wanted->first; ++step) {
        if (inView->second + step <= wanted->second)
            request(inView->second + step);
        if (inView->first - step >= wanted->first)
            request(inView->first - step);
    }
}

void ListFilesView::DropRowsOutOfView()
{
    if (!m_thumbnails->AnyPending())
        return;
    const auto rows = RowsWanted();
    m_thumbnails->DropQueuedUnless([this, rows](EntryId id) {
        const auto row = m_list.IndexOf(id);
        return rows && row && *row >= static_cast<std::size_t>(rows->first)
            && *row <= static_cast<std::size_t>(rows->second);
    });
}
