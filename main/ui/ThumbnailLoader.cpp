#include "main/ui/ThumbnailLoader.h"

#include "main/ui/WorkerPool.h"
#include "platform/graphics/Codecs.h"
#include "platform/graphics/Thumbnail.h"

#include <QPointer>

namespace {

// About 1100 thumbnails of 85 x 85: many screens of rows, a bounded few MB.
constexpr int kPixmapCacheKilobytes = 32 * 1024;

int CostInKilobytes(const QPixmap& pixmap)
{
    return std::max(1, static_cast<int>(static_cast<qint64>(pixmap.width()) * pixmap.height() * 4 / 1024));
}

} // namespace

QImage ThumbnailImage(const std::vector<std::uint8_t>& jpeg)
{
    try {
        const platform::Bitmap bitmap = platform::ToBgr24(platform::DecodeJpeg(
            std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()),
            static_cast<std::uint64_t>(platform::kThumbnailSide) * platform::kThumbnailSide * 16));
        QImage image(bitmap.Width, bitmap.Height, QImage::Format_RGB888);
        for (int y = 0; y < bitmap.Height; ++y) {
            const std::uint8_t* from = bitmap.Row(y);
            uchar* to = image.scanLine(y);
            for (int x = 0; x < bitmap.Width; ++x) {
                to[3 * x] = from[3 * x + 2];
                to[3 * x + 1] = from[3 * x + 1];
                to[3 * x + 2] = from[3 * x];
            }
        }
        return image;
    } catch (const std::exception&) {
        return {};
    }
}

ThumbnailLoader::ThumbnailLoader(WallpaperList& list, WorkerPool& pool, QObject* parent)
    : QObject(parent)
    , m_list(list)
    , m_pool(pool)
    , m_pixmaps(kPixmapCacheKilobytes)
{
}

QPixmap ThumbnailLoader::Pixmap(const ListEntry& entry)
{
    if (entry.Info.Thumbnail.Empty())
        return {};
    if (const QPixmap* cached = m_pixmaps.object(entry.Id()))
        return *cached;
    const std::vector<std::uint8_t> jpeg = entry.Info.Thumbnail.Read();
    if (jpeg.empty()) {
        // Its list file changed since: the entry has no thumbnail now.
        if (ListEntry* stale = m_list.Find(entry.Id()))
            stale->Info.Thumbnail = {};
        return {};
    }
    const QPixmap pixmap = QPixmap::fromImage(ThumbnailImage(jpeg));
    if (!pixmap.isNull())
        m_pixmaps.insert(entry.Id(), new QPixmap(pixmap), CostInKilobytes(pixmap));
    return pixmap;
}

void ThumbnailLoader::Request(const ListEntry& entry, WorkerPool::Urgency urgency)
{
    const EntryId id = entry.Id();
    const std::string& path = entry.Info.FullPath;
    // A pending one asked ahead of need moves up when its row shows. Ahead
    // of need a failed file is not looked at again: its row will be.
    if (urgency == WorkerPool::Urgency::Ahead && (m_pool.Pending(id) || m_unusable.FailedBefore(path)))
        return;
    if (m_unusable.UnchangedSinceFailure(path))
        return;
    QPointer<ThumbnailLoader> loader(this);
    const bool queued = m_pool.Request(id, [loader, id, path]() -> std::function<void()> {
        Made made;
        // Stamped before reading: a change while we read is seen next time.
        made.Stamp = platform::FileStamp::OfPath(path);
        if (const auto jpeg = platform::MakeThumbnailWithSharedCache(path, made.Stamp)) {
            made.Jpeg.assign(jpeg->begin(), jpeg->end());
            made.Image = ThumbnailImage(made.Jpeg);
        }
        return [loader, id, path, made = std::move(made)]() mutable {
            if (loader)
                loader->Apply(id, path, std::move(made));
        };
    }, urgency);
    if (queued)
        emit Requested(id);
}

void ThumbnailLoader::DropQueuedUnless(const std::function<bool(EntryId)>& keep)
{
    m_pool.DropQueuedUnless(keep);
}

bool ThumbnailLoader::AnyPending() const
{
    return m_pool.PendingCount() > 0;
}

void ThumbnailLoader::Apply(EntryId id, const std::string& path, Made made)
{
    ListEntry* entry = m_list.Find(id);
    // Deleted, cleared or replaced by a loaded list meanwhile: not ours to touch.
    if (!entry || entry->Info.FullPath != path)
        return;
    if (made.Jpeg.empty() || made.Image.isNull()) {
        m_unusable.FailedToDecode(path, made.Stamp);
        emit Failed(id);
        return;
    }
    entry->Info.Thumbnail = ListThumbnail(std::move(made.Jpeg));
    const QPixmap pixmap = QPixmap::fromImage(made.Image);
    m_pixmaps.insert(id, new QPixmap(pixmap), CostInKilobytes(pixmap));
    emit Arrived(id);
}
