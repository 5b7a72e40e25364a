// Draws the mask frame the System folder ships: Images/Bottom.bmp, a dark
// bar along the bottom of a 1024x768 picture, and Images/Right.bmp, the bar
// down its right edge with a rounded inner corner where the two meet;
// magenta in Right.bmp lets the picture (and Bottom.bmp) show through.
// Usage: draw-masks <Images folder>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Codecs.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kPictureWidth = 1024;
constexpr int kPictureHeight = 768;
constexpr int kBar = 28;    // the bars' thickness
constexpr int kRadius = 12; // the rounded inner corner

struct Colour {
    int Red, Green, Blue;
};
constexpr Colour kMagenta {255, 0, 255};
constexpr Colour kEdge {86, 96, 108}; // the light line along the picture

void Put(platform::Bitmap& mask, int x, int y, Colour c)
{
    std::uint8_t* pixel = mask.Row(y) + static_cast<std::size_t>(x) * 3;
    pixel[0] = static_cast<std::uint8_t>(c.Blue);
    pixel[1] = static_cast<std::uint8_t>(c.Green);
    pixel[2] = static_cast<std::uint8_t>(c.Red);
}

// The bar's slate colour, darker away from the picture (`depth` 0 at the
// picture's edge to 1 at the screen's).
Colour Slate(double depth)
{
    const auto mix = [depth](int near, int far) { return static_cast<int>(near + (far - near) * depth + 0.5); };
    return {mix(46, 26), mix(55, 32), mix(66, 40)};
}

platform::Bitmap Bottom()
{
    platform::Bitmap mask = platform::Bitmap::Create(kPictureWidth, kBar, 24);
    for (int y = 0; y < kBar; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            Put(mask, x, y, y == 0 ? kEdge : Slate(static_cast<double>(y) / (kBar - 1)));
    return mask;
}

platform::Bitmap Right()
{
    const int width = kBar + kRadius;
    platform::Bitmap mask = platform::Bitmap::Create(width, kPictureHeight, 24);
    const int bottomBarTop = kPictureHeight - kBar;
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < width; ++x) {
            Colour c = kMagenta;
            if (x >= kRadius) {
                c = x == kRadius && y < bottomBarTop - kRadius ? kEdge
                                                               : Slate(static_cast<double>(x - kRadius) / (kBar - 1));
            } else if (y >= bottomBarTop - kRadius && y < bottomBarTop) {
                // The corner between the bars, outside a circle about the
                // picture's side of it.
                const double dx = x + 0.5, dy = y + 0.5 - (bottomBarTop - kRadius);
                if (dx * dx + dy * dy > static_cast<double>(kRadius) * kRadius)
                    c = Slate(0);
            }
            Put(mask, x, y, c);
        }
    }
    return mask;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <Images folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    try {
        platform::WriteBmpFile(folder + "Bottom.bmp", Bottom());
        platform::WriteBmpFile(folder + "Right.bmp", Right());
    } catch (const platform::PictureError& error) {
        std::fprintf(stderr, "draw-masks: %s\n", error.what());
        return 1;
    }
    return 0;
}
