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

PreparedWallpaper WriteWallpaper(const std::string& systemFolder, platform::Bitmap picture)
{
    PreparedWallpaper prepared{systemFolder + std::string(kWallPaperFileName), std::move(picture)};
    prepared.Width = prepared.Picture.Width;
    prepared.Height = prepared.Picture.Height;
    try {
        platform::WriteBmpFile(prepared.Path, prepared.Picture);
    } catch (const std::exception& error) {
        throw WallpaperWriteError(error.what());
    }
    return prepared;
}

// Cut to the screen's proportions when the settings keep them and the
// picture (of the file's width x height) will be stretched: WallPaper.bmp then
// looks the same on every desktop, whatever modes it offers.
void CropForScreen(platform::Bitmap& picture, int width, int height, const std::optional<WallpaperTarget>& target)
{
    if (!target || !target->Settings.KeepAspect || !ShouldStretch(width, height, target->Screen, target->Settings))
        return;
    if (picture.BitsPerPixel != 24 && picture.BitsPerPixel != 8)
        return; // the desktop's own fill mode crops it instead
    platform::CropBitmap(
        picture, platform::FillCrop(picture.Width, picture.Height, target->Screen.Width, target->Screen.Height));
}

// More than four times the screen's pixels: decoding it whole would only
// feed the stretch down to the screen.
bool FarLargerThan(platform::PictureSize size, Settings::ScreenSize screen)
{
    return screen.Width > 0 && screen.Height > 0
        && std::uint64_t(size.Width) * std::uint64_t(size.Height)
        > 4 * std::uint64_t(screen.Width) * std::uint64_t(screen.Height);
}

} // namespace

bool ShouldStretch(int width, int height, Settings::ScreenSize screen, const WallpaperSettings& settings)
{
    const bool largerThanScreen = width > screen.Width || height > screen.Height;
    const bool largerThanSize = width > settings.LargerThan.Width || height > settings.LargerThan.Height;
    if (settings.StretchLarger && largerThanScreen && largerThanSize)
        return true;
    const bool smallerThanSize = width < settings.SmallerThan.Width || height < settings.SmallerThan.Height;
    return settings.StretchSmaller || !smallerThanSize;
}

void GreyscaleBitmap(platform::Bitmap& picture)
{
    if (picture.BitsPerPixel != 24)
        return;
    for (int y = 0; y < picture.Height; ++y) {
        std::uint8_t* pixel = picture.Row(y);
        for (int x = 0; x < picture.Width; ++x, pixel += 3) {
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

PreparedWallpaper ConvertJpegToWallpaper(const std::string& fileName, const std::string& systemFolder, bool useMask,
    const std::optional<WallpaperTarget>& target)
{
    platform::Bitmap picture;
    platform::PictureSize size;
    {
        // The compressed bytes are gone before the BMP is written.
        const std::string bytes = ReadPictureBytes(fileName);
        size = platform::ReadJpegSize(bytes);
        const bool masked = useMask && size.Width == kMaskedWidth && size.Height == kMaskedHeight;
        const bool reduce = target && !masked && FarLargerThan(size, target->Screen)
            && ShouldStretch(size.Width, size.Height, target->Screen, target->Settings);
        picture = reduce ? platform::DecodeJpeg(bytes, platform::kMaxPicturePixels, target->Screen.Width,
                               target->Screen.Height)
                         : platform::DecodeJpeg(bytes);
    }
    if (useMask && picture.Width == kMaskedWidth && picture.Height == kMaskedHeight) {
        // Both masks load before drawing, so a missing one leaves WallPaper.bmp as it was.
        const platform::SystemFolders folders = platform::SystemFoldersFor(systemFolder);
        const platform::Bitmap bottom = LoadBmp(platform::FindSystemFile(folders, kBottomMaskFileName));
        const platform::Bitmap right = LoadBmp(platform::FindSystemFile(folders, kRightMaskFileName));
        if (picture.BitsPerPixel != 24)
            picture = platform::ToBgr24(picture);
        DrawMaskFrame(picture, bottom, right);
    }
    CropForScreen(picture, size.Width, size.Height, target);
    PreparedWallpaper prepared = WriteWallpaper(systemFolder, std::move(picture));
    prepared.Width = size.Width;
    prepared.Height = size.Height;
    return prepared;
}

PreparedWallpaper ConvertPngToWallpaper(
    const std::string& fileName, const std::string& systemFolder, const std::optional<WallpaperTarget>& target)
{
    platform::Bitmap picture = platform::DecodePng(ReadPictureBytes(fileName));
    const int width = picture.Width, height = picture.Height;
    CropForScreen(picture, width, height, target);
    PreparedWallpaper prepared = WriteWallpaper(systemFolder, std::move(picture));
    prepared.Width = width;
    prepared.Height = height;
    return prepared;
}

WallpaperPreparation PrepareWallpaper(const std::string& fileName, const std::string& systemFolder,
    const WallpaperSettings& settings, Settings::ScreenSize screen)
{
    WallpaperPreparation preparation;
    preparation.Source = fileName;
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        platform::DebugLog("wallpaper not changed: no picture file " + fileName);
        preparation.Outcome = WallpaperChange::NoPictureFile;
        return preparation;
    }
    try {
        PreparedWallpaper prepared;
        const WallpaperTarget target{screen, settings};
        switch (platform::PictureFormatOf(fileName)) {
        case platform::PictureFormat::Jpeg:
            prepared = ConvertJpegToWallpaper(fileName, systemFolder, settings.UseMask, target);
            break;
        case platform::PictureFormat::Png: prepared = ConvertPngToWallpaper(fileName, systemFolder, target); break;
        case platform::PictureFormat::Bmp:
            prepared.Picture = LoadBmp(fileName);
            prepared.Width = prepared.Picture.Width;
            prepared.Height = prepared.Picture.Height;
            if (settings.GreyScale) {
                GreyscaleBitmap(prepared.Picture);
                const int width = prepared.Width, height = prepared.Height;
                CropForScreen(prepared.Picture, width, height, target);
                prepared = WriteWallpaper(systemFolder, std::move(prepared.Picture));
                prepared.Width = width;
                prepared.Height = height;
            } else {
                prepared.Path = fileName; // the picture's own file; WallPaper.bmp stays as it is
            }
            break;
        }
        preparation.Stretch = ShouldStretch(prepared.Width, prepared.Height, screen, settings);
        preparation.KeepAspect = settings.KeepAspect;
        preparation.Path = std::move(prepared.Path);
        preparation.Picture = std::make_shared<const platform::Bitmap>(std::move(prepared.Picture));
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
    if (preparation.Outcome != WallpaperChange::Changed)
        return preparation.Outcome;
    try {
        ApplyWallpaper(
            preparation.Path, preparation.Stretch, desktop, preparation.Picture.get(), preparation.KeepAspect);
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
    return ApplyPreparedWallpaper(PrepareWallpaper(fileName, systemFolder, settings, screen), desktop);
}

} // namespace VslTools
