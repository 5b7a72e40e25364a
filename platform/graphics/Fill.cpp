/*
 * Works out how a picture is scaled onto a screen and cuts bitmaps down in place. Filling covers
 * the screen and lets the excess hang over, fitting keeps the whole picture visible, and the fill
 * crop gives the same choice as filling but in picture pixels. Comparing cross products shows
 * which side decides without rounding, and the result is then centred.
 */
#include "platform/graphics/Fill.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

// a * b / c rounded to the nearest, without overflow for any int sizes.
int Scaled(int a, int b, int c)
{
    // Needs a positive c. Half of c is added to round: 1365 * 768 / 1024 is 1023.75 and gives
    // 1024.
    return static_cast<int>((std::int64_t {a} * b + c / 2) / c);
}

} // namespace

PictureArea FillArea(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight)
{
    // Without a usable size the answer is the whole screen, negative sides taken as 0; this also
    // keeps zero divisors away from the scaling.
    if (pictureWidth <= 0 || pictureHeight <= 0 || screenWidth <= 0 || screenHeight <= 0)
        return {0, 0, std::max(screenWidth, 0), std::max(screenHeight, 0)};
    PictureArea area;
    // Compared as products: the direction that needs the larger scale decides.
    if (std::int64_t {screenWidth} * pictureHeight >= std::int64_t {screenHeight} * pictureWidth) {
        area.Width = screenWidth;
        // A 4000x3000 picture on 1920x1080 becomes 1920x1440.
        area.Height = std::max(screenHeight, Scaled(pictureHeight, screenWidth, pictureWidth));
    } else {
        area.Height = screenHeight;
        area.Width = std::max(screenWidth, Scaled(pictureWidth, screenHeight, pictureHeight));
    }
    // Zero or negative here, as the area is at least as large as the screen: a height of 1440 on
    // 1080 gives Y = -180, cutting 180 rows at the top and the bottom.
    area.X = (screenWidth - area.Width) / 2;
    area.Y = (screenHeight - area.Height) / 2;
    return area;
}

PictureArea FitArea(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight)
{
    if (pictureWidth <= 0 || pictureHeight <= 0 || screenWidth <= 0 || screenHeight <= 0)
        return {0, 0, std::max(screenWidth, 0), std::max(screenHeight, 0)};
    PictureArea area;
    // The direction that needs the smaller scale decides.
    if (std::int64_t {screenWidth} * pictureHeight >= std::int64_t {screenHeight} * pictureWidth) {
        area.Height = screenHeight;
        // A 4000x3000 picture on 1920x1080 becomes 1440x1080 at X = 240. The lower bound keeps a
        // very thin picture visible: 1x10000 would round to a width of 0.
        area.Width = std::clamp(Scaled(pictureWidth, screenHeight, pictureHeight), 1, screenWidth);
    } else {
        area.Width = screenWidth;
        area.Height = std::clamp(Scaled(pictureHeight, screenWidth, pictureWidth), 1, screenHeight);
    }
    area.X = (screenWidth - area.Width) / 2;
    area.Y = (screenHeight - area.Height) / 2;
    return area;
}

PictureArea FillCrop(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight)
{
    PictureArea crop {0, 0, pictureWidth, pictureHeight};
    if (pictureWidth <= 0 || pictureHeight <= 0 || screenWidth <= 0 || screenHeight <= 0)
        return crop;
    // A relatively wider screen keeps the full picture width and trims the height: 4000x3000 for
    // 1920x1080 keeps 4000 * 1080 / 1920 = 2250 rows, starting at Y = 375.
    if (std::int64_t {screenWidth} * pictureHeight >= std::int64_t {screenHeight} * pictureWidth)
        crop.Height = std::clamp(Scaled(pictureWidth, screenHeight, screenWidth), 1, pictureHeight);
    else
        crop.Width = std::clamp(Scaled(pictureHeight, screenWidth, screenHeight), 1, pictureWidth);
    crop.X = (pictureWidth - crop.Width) / 2;
    crop.Y = (pictureHeight - crop.Height) / 2;
    return crop;
}

void CropBitmap(Bitmap& picture, const PictureArea& area)
{
    // Only whole-byte pixels can be moved with memmove. This test and the next come before the
    // first change, so a refused crop leaves the picture as it was.
    if (picture.BitsPerPixel != 24 && picture.BitsPerPixel != 8)
        throw PictureError("only 8-bit and 24-bit pictures are cropped");
    if (area.X < 0 || area.Y < 0 || area.Width <= 0 || area.Height <= 0 || area.X + area.Width > picture.Width
        || area.Y + area.Height > picture.Height)
        throw PictureError("the crop lies outside the picture");
    const std::size_t bytesPerPixel = static_cast<std::size_t>(picture.BitsPerPixel / 8);
    // Taken before the width changes, because the stride is computed from it: at 24 bits, going
    // from 100 to 50 pixels turns 300 bytes into 152.
    const std::size_t oldStride = picture.Stride();
    picture.Width = area.Width;
    picture.Height = area.Height;
    const std::size_t newStride = picture.Stride();
    // Each row moves towards the start and never onto a row not yet moved.
    std::uint8_t* pixels = picture.Pixels.data();
    // Must run from the top row down. Source and target can overlap within a row, hence memmove.
    for (int y = 0; y < area.Height; ++y)
        std::memmove(pixels + newStride * static_cast<std::size_t>(y),
            pixels + oldStride * static_cast<std::size_t>(area.Y + y) + bytesPerPixel * static_cast<std::size_t>(area.X),
            bytesPerPixel * static_cast<std::size_t>(area.Width));
    // Shrinks only after the last row has moved, since the source rows may lie beyond the new end.
    picture.Pixels.resize(newStride * static_cast<std::size_t>(area.Height));
}

} // namespace platform
