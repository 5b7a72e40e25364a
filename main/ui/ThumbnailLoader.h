#pragma once
// The list view's thumbnails: requests for entries without one go to the
// worker pool, which decodes and scales there (or scales down the desktop's
// shared thumbnail, and stores one there when it decoded); the result is
// applied on the UI thread, and only to the entry it was made for (same id, same path).
// Drawn pixmaps are kept in a bounded cache, so scrolling back does not
// decode the small JPEGs again.

#include "common/WallpaperList.h"
#include "main/logic/UnusablePictures.h"
#include "main/ui/WorkerPool.h"

#include <QCache>
#include <QImage>
#include <QObject>
#include <QPixmap>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>


// A thumbnail's JPEG bytes as an image; null when they do not decode.
QImage ThumbnailImage(const std::vector<std::uint8_t>& jpeg);

class ThumbnailLoader : public QObject {
    Q_OBJECT

public:
    // `list` and `pool` outlive the loader.
    ThumbnailLoader(WallpaperList& list, WorkerPool& pool, QObject* parent = nullptr);

    // The entry's thumbnail to draw; null when it has none or it does not
    // decode. One whose list file changed since is taken from the entry.
    QPixmap Pixmap(const ListEntry& entry);
    // Asks for the entry's thumbnail unless one is pending, or its file
    // failed before and has not changed since.
    void Request(const ListEntry& entry, WorkerPool::Urgency urgency = WorkerPool::Urgency::Normal);
    // Queued requests of entries `keep` refuses are dropped.
    void DropQueuedUnless(const std::function<bool(EntryId)>& keep);
    // Requests queued or being made, of every user of the pool.
    bool AnyPending() const;

    // Files that gave no thumbnail, and those a wallpaper change failed on.
    UnusablePictures& Unusable() { return m_unusable; }

signals:
    // A request went to the pool.
    void Requested(EntryId id);
    // The entry got its thumbnail.
    void Arrived(EntryId id);
    // The entry's file gave no thumbnail (missing or not a picture).
    void Failed(EntryId id);

private:
    struct Made {
        platform::FileStamp Stamp;
        std::vector<std::uint8_t> Jpeg; // empty: failed
        QImage Image;
    };
    void Apply(EntryId id, const std::string& path, Made made);

    WallpaperList& m_list;
    WorkerPool& m_pool;
    QCache<EntryId, QPixmap> m_pixmaps;
    UnusablePictures m_unusable;
};
