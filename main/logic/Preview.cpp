/*
 * Decides what the preview's commands act on, where a window goes beside the main one, and how a
 * picture is decoded and scaled for display. DecodeForPreview yields a bitmap together with the
 * picture's full size; NeedsLargerDecode weighs the two against a new display size, and
 * ScaleForPreview fits the bitmap with the help of FittedSize.
 */
#include "main/logic/Preview.h"

#include "main/logic/TextLookup.h"
#include "platform/fs/PathParts.h"
#include "platform/graphics/Halftone.h"

#include <algorithm>

std::string PreviewRules::Caption(const TextLookup& text) const
{
    std::string caption = text.TranslateText("Preview", kPreviewForm);
    if (!m_shown.empty())
        caption += " - " + std::string(platform::NamePart(m_shown));
    return caption;
}

void PreviewRules::btnDelete1Click()
{
    if (m_host.SelectedCount() == 1)
        m_host.DeleteSelected();
}

void PreviewRules::Setaswallpaper1Click()
{
    if (!m_shown.empty())
        m_host.SetAsWallpaper(m_shown);
}

namespace {

int KeptInside(int position, int size, int low, int high)
{
    // The lower bound is applied last, so a window too large for the area starts at its near edge:
    // size 900 between 0 and 800 gives at most -100, then 0.
    return std::max(low, std::min(position, high - size));
}

} // namespace

std::pair<int, int> PlaceBeside(const ScreenRect& mainWindow, int width, int height, const ScreenRect& available,
    Side first)
{
    // One pixel stays free between the windows: with the main window at 500, a width of 300 gives
    // 199, so the new window ends at 499.
    const int onLeft = mainWindow.Left - width - 1;
    const int onRight = mainWindow.Right() + 1;
    int left = first == Side::Left ? onLeft : onRight;
    // The other side is not tested for room; when neither has enough, KeptInside pulls the window
    // back in and it may overlap the main window.
    if (first == Side::Left && onLeft < available.Left)
        left = onRight;
    else if (first == Side::Right && onRight + width > available.Right())
        left = onLeft;
    const int top = mainWindow.Top + (mainWindow.Height - height) / 2;
    return {KeptInside(left, width, available.Left, available.Right()),
        KeptInside(top, height, available.Top, available.Bottom())};
}

std::pair<int, int> PlacePreview(const ScreenRect& mainWindow, int previewWidth, int previewHeight,
    const ScreenRect& available)
{
    return PlaceBeside(mainWindow, previewWidth, previewHeight, available, Side::Left);
}

PreviewPicture DecodeForPreview(const std::string& path, platform::PictureSize shown)
{
    platform::PictureFile file(path);
    PreviewPicture picture;
    // The full size comes from the header because the decoded bitmap may be at a reduced scale.
    picture.Full = file.Header().Shown();
    picture.Decoded = std::make_shared<const platform::Bitmap>(platform::DecodeUpright(file.Decoder(), shown));
    return picture;
}

bool NeedsLargerDecode(const PreviewPicture& picture, platform::PictureSize shown)
{
    if (!picture.Decoded)
        return true;
    const platform::Bitmap& decoded = *picture.Decoded;
    // A bitmap at full size has no more detail to gain: a 100 x 80 picture shown at 500 x 400 is
    // not decoded again.
    const bool fullScale = decoded.Width >= picture.Full.Width && decoded.Height >= picture.Full.Height;
    return !fullScale && (decoded.Width < shown.Width || decoded.Height < shown.Height);
}

platform::PictureSize FittedSize(platform::PictureSize picture, platform::PictureSize area)
{
    // A picture without extent has no proportions and could lead to a division by zero below, so
    // it takes the area's size.
    if (picture.Width <= 0 || picture.Height <= 0)
        return {std::max(1, area.Width), std::max(1, area.Height)};
    // Width-bound when the picture is wider than the area, in proportion.
    const bool widthBound = static_cast<std::int64_t>(picture.Width) * area.Height
        >= static_cast<std::int64_t>(picture.Height) * area.Width;
    // For 4000 x 3000 in 400 x 400 the picture is width-bound: width 400, height 400 * 3000 / 4000
    // = 300.
    const std::int64_t width = widthBound ? area.Width
                                          : static_cast<std::int64_t>(area.Height) * picture.Width / picture.Height;
    const std::int64_t height = widthBound ? static_cast<std::int64_t>(area.Width) * picture.Height / picture.Width
                                           : area.Height;
    // Integer division can reach 0 for a thin strip: 5000 x 2 in 100 x 100 gives height 0, raised
    // to 1.
    return {static_cast<int>(std::max<std::int64_t>(1, width)), static_cast<int>(std::max<std::int64_t>(1, height))};
}

platform::Bitmap ScaleForPreview(const platform::Bitmap& decoded, platform::PictureSize shown)
{
    const platform::PictureSize fitted = FittedSize({decoded.Width, decoded.Height}, shown);
    return platform::StretchHalftone(decoded, fitted.Width, fitted.Height);
}
