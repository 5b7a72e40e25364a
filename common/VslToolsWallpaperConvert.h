#pragma once
// The steps of wallpaper preparation: where the picture lands on the
// prepared picture, the bars around it, the mask frame and the grey
// conversion.

#include "common/Settings.h"
#include "common/VslToolsWallpaper.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PictureRender.h"

#include <cstdint>

namespace VslTools {

// How a picture is shown and where it lands on WallPaper.bmp.
struct WallpaperLayout {
    platform::WallpaperStyle Style = platform::WallpaperStyle::Centre;
    // The prepared picture's size and the picture's place on it. A picture
    // larger than the screen is prepared at the screen's size (what the
    // desktop shows of it), one fitted inside or centred on a screen-sized
    // picture with bars; a smaller stretched one keeps its own size (cut to
    // the screen's proportions when they are kept) and the desktop scales it.
    platform::RenderLayout Render;
};

// `shown` is the picture's upright size. An unknown screen ({0, 0}) keeps
// the picture as it is.
WallpaperLayout LayoutWallpaper(platform::PictureSize shown, Settings::ScreenSize screen, const WallpaperSettings& settings);

// Whether the picture leaves part of the prepared picture uncovered.
bool HasBars(const platform::RenderLayout& layout);

// The colour for the bars, 0xRRGGBB: the average of the picture's edge
// pixels along the sides that have bars.
std::uint32_t EdgeColour(const platform::Bitmap& prepared, const platform::RenderLayout& layout);

// Paints what the picture leaves uncovered in `colour` (0xRRGGBB). The
// prepared picture is 24-bit.
void FillBars(platform::Bitmap& prepared, const platform::RenderLayout& layout, std::uint32_t colour);

// The mask frame: `bottom` opaque, then `right` with magenta (#FF00FF) as its
// transparent colour, each with its bottom-right corner on the picture's and
// clipped at the picture's edges. `picture` is 24-bit; the masks may have any
// depth (magenta is tested on their colours).
void DrawMaskFrame(platform::Bitmap& picture, const platform::Bitmap& bottom, const platform::Bitmap& right);

// Turns a 24-bit picture grey in place, (77 R + 151 G + 28 B) >> 8 into all
// three bytes; any other depth is left as it is.
void GreyscaleBitmap(platform::Bitmap& picture);
// The same for one colour, 0xRRGGBB.
std::uint32_t GreyColour(std::uint32_t colour);

} // namespace VslTools
