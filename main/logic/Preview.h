#pragma once
// The preview window's rules: which picture it shows and what its buttons
// do, where it goes on the screen, and how a picture is decoded for the
// size it is shown at. The window itself (main/ui/TfrmPreview1) only reads
// its widgets and calls these.

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Codecs.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

class TextLookup;

// What the preview needs of the main window: the list's selection and the
// commands it shares with it.
class PreviewHost {
public:
    virtual std::size_t SelectedCount() const = 0;
    // The FullPath of the one selected entry; nullopt unless exactly one is.
    virtual std::optional<std::string> SingleSelectedPath() const = 0;
    // The removal of Delete selected, with its count label and command states.
    virtual void DeleteSelected() = 0;
    // Set as wallpaper for a picture file: current wallpaper file and change,
    // the list's current entry left alone.
    virtual void SetAsWallpaper(const std::string& path) = 0;
    // A failure to focus is ignored.
    virtual void FocusList() = 0;

protected:
    ~PreviewHost() = default;
};

class PreviewRules {
public:
    explicit PreviewRules(PreviewHost& host) : m_host(host) {}

    // The picture to show when the window opens: the selected entry's when
    // exactly one is selected.
    std::optional<std::string> PictureOnOpen() const { return m_host.SingleSelectedPath(); }
    // A picture reached the screen.
    void PictureShown(std::string path) { m_shown = std::move(path); }
    const std::string& ShownPicture() const { return m_shown; }

    // "Preview", or "Preview - <file name>" once a picture is shown.
    std::string Caption(const TextLookup& text) const;

    // btnDelete1: only with exactly one entry selected. The picture stays.
    void btnDelete1Click();
    // Setaswallpaper1: the picture shown, which after the selection moved to
    // a file that could not be shown is not the selected one. Nothing when
    // no picture is shown.
    void Setaswallpaper1Click();

private:
    PreviewHost& m_host;
    std::string m_shown;
};

struct ScreenRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int Right() const { return Left + Width; }
    int Bottom() const { return Top + Height; }
};

enum class Side { Left, Right };

// The outer top-left of a window opened beside the main window, so it
// covers none of the list: just on the `first` side of it, centred on it
// vertically. With no room there it goes just on the other side; either way
// it is kept inside `available` (the screen's area without panels) as far as
// its size allows.
std::pair<int, int> PlaceBeside(const ScreenRect& mainWindow, int width, int height, const ScreenRect& available,
    Side first);

// The preview goes left of the main window (the folder browser right of it).
std::pair<int, int> PlacePreview(const ScreenRect& mainWindow, int previewWidth, int previewHeight,
    const ScreenRect& available);

// A picture decoded for the preview, upright, at the smallest scale its
// format offers that covers the size shown.
struct PreviewPicture {
    std::shared_ptr<const platform::Bitmap> Decoded;
    platform::PictureSize Full;
};

// Throws PictureError when the file is missing or cannot be decoded.
PreviewPicture DecodeForPreview(const std::string& path, platform::PictureSize shown);

// Whether showing at `shown` needs a decode at a larger scale than `picture` has.
bool NeedsLargerDecode(const PreviewPicture& picture, platform::PictureSize shown);

// The largest size of `picture`'s proportions inside `area`, at least 1 x 1.
platform::PictureSize FittedSize(platform::PictureSize picture, platform::PictureSize area);
// The decoded picture scaled (halftone) to fit inside `shown` with its
// proportions kept, 24-bit BGR; the window fills the rest.
platform::Bitmap ScaleForPreview(const platform::Bitmap& decoded, platform::PictureSize shown);

// One slot shared by the window and a background job: the window posts the
// request it wants now, the job takes whatever is newest when it starts, so
// a run of selection changes costs at most one decode in flight and one
// after it, never a queue of stale ones. Thread-safe.
template <class Request>
class LatestRequest {
public:
    // The request's number; later posts get larger ones.
    std::uint64_t Post(Request request)
    {
        const std::lock_guard lock(m_mutex);
        m_request = std::move(request);
        return ++m_number;
    }
    std::pair<std::uint64_t, Request> Take() const
    {
        const std::lock_guard lock(m_mutex);
        return {m_number, m_request};
    }
    bool IsLatest(std::uint64_t number) const
    {
        const std::lock_guard lock(m_mutex);
        return number == m_number;
    }

private:
    mutable std::mutex m_mutex;
    Request m_request{};
    std::uint64_t m_number = 0;
};
