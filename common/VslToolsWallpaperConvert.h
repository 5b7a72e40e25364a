#pragma once
// The steps of wallpaper preparation: decoding a picture file into
// WallPaper.bmp, the mask frame and the grey conversion.

#include "common/Settings.h"
#include "common/VslToolsWallpaper.h"
#include "platform/graphics/Bitmap.h"

#include <optional>
#include <string>

namespace VslTools {

// What a conversion wrote: the path of WallPaper.bmp and the picture in it.
// Width and Height are the picture file's own size, which the stretch
// decision is made on, even where Picture was decoded smaller.
struct PreparedWallpaper {
    std::string Path;
    platform::Bitmap Picture;
    int Width = 0;
    int Height = 0;
};

// The screen a wallpaper is shown on and the settings that decide whether it
// is stretched there.
struct WallpaperTarget {
    Settings::ScreenSize Screen;
    WallpaperSettings Settings;
};

// Decode the picture, frame a 1024 x 768 JPEG with the masks when useMask is
// set, and write WallPaper.bmp. Throw platform::PictureError on any failure,
// before WallPaper.bmp is touched unless writing it is what failed.
// With a `target`, a JPEG of more than four times the screen's pixels that
// will be stretched there anyway is decoded at the smallest DCT scale that
// still covers the screen: the same picture on screen, with memory and
// WallPaper.bmp bounded by the screen rather than by what the file declares.
PreparedWallpaper ConvertJpegToWallpaper(const std::string& fileName, const std::string& systemFolder, bool useMask,
    const std::optional<WallpaperTarget>& target = std::nullopt);
// With a `target` whose settings keep the proportions, a picture that will be
// stretched is cropped to the screen's proportions before it is written.
PreparedWallpaper ConvertPngToWallpaper(const std::string& fileName, const std::string& systemFolder,
    const std::optional<WallpaperTarget>& target = std::nullopt);

// The mask frame: `bottom` opaque, then `right` with magenta (#FF00FF) as its
// transparent colour, each with its bottom-right corner on the picture's and
// clipped at the picture's edges. `picture` is 24-bit; the masks may have any
// depth (magenta is tested on their colours).
void DrawMaskFrame(platform::Bitmap& picture, const platform::Bitmap& bottom, const platform::Bitmap& right);

// Turns a 24-bit picture grey in place, (77 R + 151 G + 28 B) >> 8 into all
// three bytes; any other depth is left as it is.
void GreyscaleBitmap(platform::Bitmap& picture);

} // namespace VslTools
