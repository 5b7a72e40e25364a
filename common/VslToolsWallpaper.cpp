/*
 * Turns a picture file into the desktop wallpaper in two steps. PrepareWallpaper chooses a style
 * and a layout from the picture's size, the screen and the settings, then either renders
 * WallPaper.bmp or points at the user's own BMP. ApplyPreparedWallpaper hands that result to the
 * desktop, which the first step is never given. The layout ties the drawing together: it holds a
 * canvas and the area the whole picture takes on it, and the bars are found, coloured and filled
 * from those two. Exceptions derived from std::exception end inside each step as a log line and a
 * WallpaperChange value.
 */
#include "common/VslToolsWallpaperConvert.h"

#include "platform/fs/AtomicFile.h"
#include "platform/graphics/Codecs.h"
#include "platform/graphics/Fill.h"
#include "platform/system/DebugLog.h"
#include "platform/system/SystemFolder.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace VslTools {

namespace {

constexpr int kMaskedWidth = 1024;
constexpr int kMaskedHeight = 768;

std::string ReadPictureBytes(const std::string& path)
{
    std::string bytes;
    // The masks are read through here too, so an unreadable mask raises PictureError and
    // PrepareWallpaper reports NotDecoded, although the picture itself may be fine.
    if (!platform::ReadWholeFile(path, bytes))
        throw platform::PictureError("no picture file: " + path);
    return bytes;
}

platform::Bitmap LoadBmp(const std::string& path)
{
    return platform::DecodeBmp(ReadPictureBytes(path));
}

// `mask` with its bottom-right corner on the picture's, clipped at the
// picture's top and left edges.
void DrawMask(platform::Bitmap& picture, const platform::Bitmap& mask, bool magentaTransparent)
{
    const int left = picture.Width - mask.Width;
    const int top = picture.Height - mask.Height;
    // A mask larger than the picture starts at a negative offset, and its first columns and rows
    // are skipped. A mask 1100 wide on a picture 1024 wide has left = -76 and firstColumn = 76, so
    // drawing begins at picture column 0.
    const int firstColumn = std::max(0, -left);
    const int firstRow = std::max(0, -top);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(mask.Width) * 3);
    for (int maskY = firstRow; maskY < mask.Height; ++maskY) {
        platform::ExpandRowToBgr(mask, maskY, row.data());
        std::uint8_t* out = picture.Row(top + maskY);
        if (!magentaTransparent) {
            std::memcpy(out + 3 * static_cast<std::size_t>(left + firstColumn), row.data() + 3 * firstColumn,
                3 * static_cast<std::size_t>(mask.Width - firstColumn));
            continue;
        }
        for (int maskX = firstColumn; maskX < mask.Width; ++maskX) {
            const std::uint8_t* colour = row.data() + 3 * maskX;
            // Only exact magenta is transparent; a shade one step away is drawn.
            if (colour[0] == 255 && colour[1] == 0 && colour[2] == 255)
                continue;
            std::memcpy(out + 3 * static_cast<std::size_t>(left + maskX), colour, 3);
        }
    }
}

// WallPaper.bmp could not be written: the picture itself decoded.
class WallpaperWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool LargerThanScreen(platform::PictureSize size, Settings::ScreenSize screen)
{
    return size.Width > screen.Width || size.Height > screen.Height;
}

// The part of the layout's area that lands on the prepared picture.
platform::PictureArea VisibleArea(const platform::RenderLayout& layout)
{
    const platform::PictureArea& area = layout.Area;
    const int left = std::max(area.X, 0), top = std::max(area.Y, 0);
    const int right = std::min(area.X + area.Width, layout.Canvas.Width);
    const int bottom = std::min(area.Y + area.Height, layout.Canvas.Height);
    // An area lying wholly off the canvas would give a negative size, which becomes 0 here.
    // Example: a 1024 x 768 area at 0, -96 on a 1024 x 576 canvas is visible as 1024 x 576 at 0,
    // 0.
    return {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

// The masks, loaded before anything is drawn, so a missing one leaves
// WallPaper.bmp as it was.
std::unique_ptr<platform::PictureDecoder> FramedPicture(platform::PictureDecoder& decoder, const std::string& systemFolder)
{
    const platform::SystemFolders folders = platform::SystemFoldersFor(systemFolder);
    const platform::Bitmap bottom = LoadBmp(platform::FindSystemFile(folders, kBottomMaskFileName));
    const platform::Bitmap right = LoadBmp(platform::FindSystemFile(folders, kRightMaskFileName));
    platform::Bitmap picture = platform::DecodeUpright(decoder);
    // DrawMaskFrame throws for any depth other than 24 bits.
    if (picture.BitsPerPixel != 24)
        picture = platform::ToBgr24(picture);
    DrawMaskFrame(picture, bottom, right);
    // Wrapped as a decoder, the framed picture goes through RenderPicture just like one read from
    // the file.
    return platform::DecoderOfBitmap(std::move(picture));
}

} // namespace

bool ShouldStretch(int width, int height, Settings::ScreenSize screen, const WallpaperSettings& settings)
{
    const bool largerThanScreen = width > screen.Width || height > screen.Height;
    // Exceeding the screen in one dimension is enough to count as larger.
    if (!settings.StretchLarger && largerThanScreen)
        return false;
    const bool largerThanSize = width > settings.LargerThan.Width || height > settings.LargerThan.Height;
    if (settings.StretchLarger && largerThanScreen && largerThanSize)
        return true;
    const bool smallerThanSize = width < settings.SmallerThan.Width || height < settings.SmallerThan.Height;
    // Reached by pictures that fit the screen, and by larger ones that stay within LargerThan. One
    // short side makes a picture smaller: with SmallerThan at 1024 x 768, an 800 x 900 picture is
    // stretched only if StretchSmaller is set.
    return settings.StretchSmaller || !smallerThanSize;
}

platform::WallpaperStyle ChooseStyle(int width, int height, Settings::ScreenSize screen, const WallpaperSettings& settings)
{
    using platform::WallpaperStyle;
    if (ShouldStretch(width, height, screen, settings))
        return settings.KeepAspect ? WallpaperStyle::Fill : WallpaperStyle::Stretch;
    // Against an unknown screen of 0 x 0 every picture would count as larger, so it is centred
    // instead of fitted.
    const bool knownScreen = screen.Width > 0 && screen.Height > 0;
    return knownScreen && LargerThanScreen({width, height}, screen) ? WallpaperStyle::Fit : WallpaperStyle::Centre;
}

WallpaperLayout LayoutWallpaper(platform::PictureSize shown, Settings::ScreenSize screen, const WallpaperSettings& settings)
{
    using platform::WallpaperStyle;
    WallpaperLayout layout;
    layout.Style = ChooseStyle(shown.Width, shown.Height, screen, settings);
    // The starting layout is the picture at its own size. It stands when the screen is unknown,
    // and for a Stretch picture no larger than the screen, whose enlarging is left to the desktop.
    layout.Render = {shown, {0, 0, shown.Width, shown.Height}};
    if (screen.Width <= 0 || screen.Height <= 0)
        return layout;
    const platform::PictureSize whole {screen.Width, screen.Height};
    const bool larger = LargerThanScreen(shown, screen);
    switch (layout.Style) {
    case WallpaperStyle::Stretch:
        if (larger)
            layout.Render = {whole, {0, 0, screen.Width, screen.Height}};
        break;
    case WallpaperStyle::Fill:
        if (larger) {
            layout.Render = {whole, platform::FillArea(shown.Width, shown.Height, screen.Width, screen.Height)};
        } else {
            // Cut to the screen's proportions at its own size: WallPaper.bmp
            // then looks the same on every desktop, whatever modes it offers.
            const platform::PictureArea crop = platform::FillCrop(shown.Width, shown.Height, screen.Width, screen.Height);
            // The canvas is the crop, and the whole picture is shifted so that the crop's corner
            // falls on 0, 0. A 1024 x 576 crop at 0, 96 puts the picture at 0, -96.
            layout.Render = {{crop.Width, crop.Height}, {-crop.X, -crop.Y, shown.Width, shown.Height}};
        }
        break;
    case WallpaperStyle::Fit:
        layout.Render = {whole, platform::FitArea(shown.Width, shown.Height, screen.Width, screen.Height)};
        break;
    case WallpaperStyle::Centre:
        // ChooseStyle gives Centre on a known screen only to a picture that fits it, so the
        // offsets are never negative. An 800 x 600 picture on 1920 x 1080 lands at 560, 240.
        layout.Render = {whole, {(screen.Width - shown.Width) / 2, (screen.Height - shown.Height) / 2, shown.Width, shown.Height}};
        break;
    }
    return layout;
}

bool HasBars(const platform::RenderLayout& layout)
{
    const platform::PictureArea visible = VisibleArea(layout);
    return visible.Width < layout.Canvas.Width || visible.Height < layout.Canvas.Height;
}

// Averages the picture's outermost pixels along the sides that face bars, as 0xRRGGBB. The result
// is black when nothing is visible, there are no bars, or the bitmap is not 24-bit.
std::uint32_t EdgeColour(const platform::Bitmap& prepared, const platform::RenderLayout& layout)
{
    const platform::PictureArea visible = VisibleArea(layout);
    if (visible.Width <= 0 || visible.Height <= 0 || prepared.BitsPerPixel != 24)
        return 0;
    std::uint64_t sums[3] = {0, 0, 0};
    std::uint64_t count = 0;
    const auto add = [&](int x, int y) {
        const std::uint8_t* pixel = prepared.Row(y) + 3 * static_cast<std::size_t>(x);
        for (int c = 0; c < 3; ++c)
            sums[c] += pixel[c];
        ++count;
    };
    const int right = visible.X + visible.Width - 1, bottom = visible.Y + visible.Height - 1;
    // A bar on one side is enough for both opposite edges to be sampled, so the two bars share one
    // colour.
    const bool barsLeftRight = visible.X > 0 || right < layout.Canvas.Width - 1;
    const bool barsTopBottom = visible.Y > 0 || bottom < layout.Canvas.Height - 1;
    if (barsLeftRight)
        for (int y = visible.Y; y <= bottom; ++y) {
            add(visible.X, y);
            add(right, y);
        }
    if (barsTopBottom)
        for (int x = visible.X; x <= right; ++x) {
            add(x, visible.Y);
            add(x, bottom);
        }
    if (count == 0)
        return 0;
    // Adding half the count rounds to nearest: a sum of 5 over 2 pixels gives 3, not 2.
    const auto mean = [&](int c) { return static_cast<std::uint32_t>((sums[c] + count / 2) / count); };
    // Pixels are stored blue, green, red, so index 2 supplies the top byte.
    return mean(2) << 16 | mean(1) << 8 | mean(0);
}

// Paints every pixel outside the visible area. It writes three bytes per pixel, so the bitmap must
// be 24-bit and have the layout's canvas size.
void FillBars(platform::Bitmap& prepared, const platform::RenderLayout& layout, std::uint32_t colour)
{
    const platform::PictureArea visible = VisibleArea(layout);
    const std::uint8_t bgr[3] = {static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
        static_cast<std::uint8_t>(colour >> 16)};
    for (int y = 0; y < prepared.Height; ++y) {
        std::uint8_t* row = prepared.Row(y);
        const bool pictureRow = y >= visible.Y && y < visible.Y + visible.Height;
        for (int x = 0; x < prepared.Width; ++x) {
            if (pictureRow && x >= visible.X && x < visible.X + visible.Width) {
                // Jumps to the picture's last column; the loop's own increment then lands on the
                // first pixel after it.
                x = visible.X + visible.Width - 1;
                continue;
            }
            std::copy(bgr, bgr + 3, row + 3 * static_cast<std::size_t>(x));
        }
    }
}

void GreyscaleBitmap(platform::Bitmap& picture)
{
    if (picture.BitsPerPixel != 24)
        return;
    for (int y = 0; y < picture.Height; ++y) {
        std::uint8_t* pixel = picture.Row(y);
        for (int x = 0; x < picture.Width; ++x, pixel += 3) {
            // The weights add up to 256, so white stays 255 and the sum cannot overflow a byte
            // after the shift. Red 255, green 128, blue 0 gives 38963 >> 8 = 152.
            const auto grey = static_cast<std::uint8_t>((77 * pixel[2] + 151 * pixel[1] + 28 * pixel[0]) >> 8);
            pixel[0] = pixel[1] = pixel[2] = grey;
        }
    }
}

void DrawMaskFrame(platform::Bitmap& picture, const platform::Bitmap& bottom, const platform::Bitmap& right)
{
    if (picture.BitsPerPixel != 24)
        throw platform::PictureError("the mask frame needs a 24-bit picture");
    DrawMask(picture, bottom, false);
    DrawMask(picture, right, true);
}

// Must use the same weights as GreyscaleBitmap, or the background would differ from the greyed
// bars in the file. 0xFF8000 becomes 0x989898.
std::uint32_t GreyColour(std::uint32_t colour)
{
    const std::uint32_t grey = (77 * ((colour >> 16) & 0xFF) + 151 * ((colour >> 8) & 0xFF) + 28 * (colour & 0xFF)) >> 8;
    return grey << 16 | grey << 8 | grey;
}

WallpaperPreparation PrepareWallpaper(const std::string& fileName, const std::string& systemFolder,
    const WallpaperSettings& settings, Settings::ScreenSize screen)
{
    WallpaperPreparation preparation;
    preparation.Source = fileName;
    struct stat st {};
    // stat follows links, so a link to a regular file passes, while a folder or FIFO is turned
    // away before anything opens it.
    if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        platform::DebugLog("wallpaper not changed: no picture file " + fileName);
        preparation.Outcome = WallpaperChange::NoPictureFile;
        return preparation;
    }
    try {
        platform::PictureFile file(fileName);
        const platform::PictureSize shown = file.Header().Shown();
        const WallpaperLayout layout = LayoutWallpaper(shown, screen, settings);
        preparation.Style = layout.Style;
        using platform::WallpaperStyle;
        // A grey version has to be written out, so it cannot use the original file.
        if (file.Format() == platform::PictureFormat::Bmp && !settings.GreyScale
            && (layout.Style == WallpaperStyle::Stretch || layout.Style == WallpaperStyle::Fill)) {
            // The picture's own file, shown as it is; WallPaper.bmp stays as it is.
            preparation.Path = fileName;
            preparation.Picture = std::make_shared<const platform::Bitmap>(platform::DecodeUpright(file.Decoder()));
        } else {
            std::unique_ptr<platform::PictureDecoder> framed;
            // The frame applies only to a JPEG of exactly this size. Otherwise framed stays null
            // and the file's own decoder is rendered.
            if (settings.UseMask && file.Format() == platform::PictureFormat::Jpeg && shown.Width == kMaskedWidth
                && shown.Height == kMaskedHeight)
                framed = FramedPicture(file.Decoder(), systemFolder);
            platform::Bitmap prepared = platform::RenderPicture(framed ? *framed : file.Decoder(), layout.Render);
            if (HasBars(layout.Render)) {
                preparation.Background = settings.BlackBars ? 0 : EdgeColour(prepared, layout.Render);
                FillBars(prepared, layout.Render, preparation.Background);
            }
            if (settings.GreyScale) {
                // The bars are already painted and turn grey with the picture, so the separate
                // background value has to be converted as well.
                GreyscaleBitmap(prepared);
                preparation.Background = GreyColour(preparation.Background);
            }
            preparation.Path = systemFolder + std::string(kWallPaperFileName);
            // Every write error is rethrown as a type that is not a PictureError, even if it began
            // as one. The outer handler can then report NotApplied instead of blaming the picture.
            try {
                platform::WriteBmpFile(preparation.Path, prepared);
            } catch (const std::exception& error) {
                throw WallpaperWriteError(error.what());
            }
            // Moved only after the write, which still needs the bitmap.
            preparation.Picture = std::make_shared<const platform::Bitmap>(std::move(prepared));
        }
        // Set last, so an exception in any step above cannot leave Changed behind.
        preparation.Outcome = WallpaperChange::Changed;
    } catch (const std::exception& error) {
        // The user is told nothing: the desktop keeps what it showed.
        platform::DebugLog("wallpaper not changed to " + fileName + ": " + error.what());
        // A failed write is a WallpaperWriteError.
        const bool notDecoded = dynamic_cast<const platform::PictureError*>(&error) != nullptr;
        preparation.Outcome = notDecoded ? WallpaperChange::NotDecoded : WallpaperChange::NotApplied;
    }
    return preparation;
}

WallpaperChange ApplyPreparedWallpaper(const WallpaperPreparation& preparation, platform::Desktop& desktop)
{
    // A failed preparation may hold a path or style already, so the outcome decides, and the
    // desktop is not touched.
    if (preparation.Outcome != WallpaperChange::Changed)
        return preparation.Outcome;
    try {
        // The picture is lent as a raw pointer; the preparation keeps it alive during the call.
        ApplyWallpaper(preparation.Path, preparation.Style, desktop, preparation.Picture.get(), preparation.Background);
        return WallpaperChange::Changed;
    } catch (const std::exception& error) {
        // The desktop's refusal is a DesktopError; it keeps what it showed.
        platform::DebugLog("wallpaper not changed to " + preparation.Source + ": " + error.what());
        return WallpaperChange::NotApplied;
    }
}

WallpaperChange ChangeWallpaper(const std::string& fileName, const std::string& systemFolder, const WallpaperSettings& settings,
    Settings::ScreenSize screen, platform::Desktop& desktop)
{
    // The temporary preparation lives until the whole expression ends, so its picture outlasts the
    // desktop call.
    return ApplyPreparedWallpaper(PrepareWallpaper(fileName, systemFolder, settings, screen), desktop);
}

} // namespace VslTools
