#include "main/ui/ListFilesView.h"

#include "main/ui/PathText.h"
#include "main/ui/ThumbnailLoader.h"
#include "main/ui/WallpaperListModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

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

void ListFilesDelegate::vdtListFiles1DrawNode(QPainter& painter, const QStyleOptionViewItem& option,
    const ListEntry& entry, int column) const
{
    const QRect content = option.rect;
    const QRect textRect = content.adjusted(kTextMargin, 0, -kTextMargin - 1, -1);
    // One stat against what the thumbnail loader and the wallpaper changes
    // learnt: nothing is decoded here.
    const bool unusable = m_thumbnails.Unusable().StateOf(entry.Info.FullPath) != UnusablePictures::State::Usable;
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
        const QString path = FromPath(entry.Info.FullPath);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            painter.fontMetrics().elidedText(path, Qt::ElideMiddle, textRect.width()));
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
    : QTreeView(parent)
    , m_list(list)
    , m_model(model)
    , m_showImages(std::move(showImages))
    , m_thumbnails(new ThumbnailLoader(list, pool, this))
    , m_delegate(new ListFilesDelegate(list, *m_thumbnails, m_showImages, this))
{
    setObjectName(QStringLiteral("vdtListFiles1"));
    m_thumbnails->setObjectName(QStringLiteral("thumbnailLoader1"));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Rows keep heights of their own (a list file stores them).
    setUniformRowHeights(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::NoContextMenu);
    setItemDelegate(m_delegate);
    setModel(&m_model);
    header()->setVisible(true);
    header()->setFont(UiFont(8));
    header()->setSectionsMovable(true);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    header()->setStretchLastSection(false);
    ApplyColumnWidths();

    connect(m_thumbnails, &ThumbnailLoader::Arrived, this, &ListFilesView::EntryChanged);
    // Greyed from now on.
    connect(m_thumbnails, &ThumbnailLoader::Failed, this, &ListFilesView::EntryChanged);
    // Not while the row is being drawn: its new height is laid out afterwards.
    connect(m_delegate, &ListFilesDelegate::RowHeightChanged, this,
        [this](EntryId id) { QMetaObject::invokeMethod(this, [this, id] { EntryChanged(id); }, Qt::QueuedConnection); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ListFilesView::DropRowsOutOfView);
}

void ListFilesView::ApplyColumnWidths()
{
    setColumnWidth(0, m_showImages() ? 105 : 200);
    setColumnWidth(1, 250);
}

void ListFilesView::Reinitialize()
{
    viewport()->update();
    for (std::size_t i = 0; i < m_list.Count(); ++i)
        m_delegate->vdtListFiles1InitNode(m_list.At(i));
    ApplyColumnWidths();
    // Every row height changed: laid out again in one go.
    doItemsLayout();
}

void ListFilesView::SetCurrentEntrySource(std::function<EntryId()> currentEntry)
{
    m_delegate->SetCurrentEntrySource(std::move(currentEntry));
    viewport()->update();
}

void ListFilesView::FileFailedToDecode(const std::string& fullPath)
{
    m_thumbnails->Unusable().FailedToDecode(fullPath, platform::FileStamp::OfPath(fullPath));
    viewport()->update();
}

void ListFilesView::EntryChanged(EntryId id)
{
    m_model.EntryChanged(id);
}

void ListFilesView::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    DropRowsOutOfView();
}

std::optional<std::pair<int, int>> ListFilesView::RowsInView() const
{
    const QModelIndex top = indexAt(QPoint(0, 0));
    if (!top.isValid())
        return std::nullopt;
    const QModelIndex bottom = indexAt(QPoint(0, viewport()->height() - 1));
    return std::pair{top.row(), bottom.isValid() ? bottom.row() : m_model.rowCount() - 1};
}

QRegion ListFilesView::visualRegionForSelection(const QItemSelection& selection) const
{
    const auto rows = RowsInView();
    if (!rows)
        return {};
    QRegion region;
    const int width = viewport()->width();
    for (const QItemSelectionRange& range : selection) {
        const int first = std::max(range.top(), rows->first);
        const int last = std::min(range.bottom(), rows->second);
        if (first > last)
            continue;
        const QRect top = visualRect(m_model.index(first, 0));
        const QRect bottom = visualRect(m_model.index(last, 0));
        region += QRect(0, top.top(), width, bottom.bottom() - top.top() + 1);
    }
    return region;
}

void ListFilesView::DropRowsOutOfView()
{
    const auto rows = RowsInView();
    m_thumbnails->DropQueuedUnless([this, rows](EntryId id) {
        const auto row = m_list.IndexOf(id);
        return rows && row && *row >= static_cast<std::size_t>(rows->first)
            && *row <= static_cast<std::size_t>(rows->second);
    });
}
