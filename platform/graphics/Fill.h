#pragma once
// Showing a picture on a screen while keeping its proportions: filling the
// screen, the picture scaled until it covers the screen in both directions
// and centred, what falls past the screen's edges cut off; or fitting it
// inside, scaled until it touches the screen's edges.

#include "platform/graphics/Bitmap.h"

namespace platform {

struct PictureArea {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    friend bool operator==(const PictureArea&, const PictureArea&) = default;
};

// Where the scaled picture lands, relative to the screen's top-left corner:
// at least the screen's size, overflowing it evenly on both sides.
PictureArea FillArea(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight);

// Where a picture scaled to fit inside the screen lands, its proportions
// kept and centred: it touches two opposite edges of the screen.
PictureArea FitArea(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight);

// The part of the picture that stays visible: the largest centred piece with
// the screen's proportions.
PictureArea FillCrop(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight);

// Cuts a 24-bit or 8-bit picture down to `area`, in place: no second copy of
// a large picture. Throws PictureError for other depths or an area outside
// the picture, which is then left as it was.
void CropBitmap(Bitmap& picture, const PictureArea& area);

} // namespace platform
