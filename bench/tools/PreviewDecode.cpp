// The preview's picture path as a whole process, for bench/compare-preview:
//   preview_decode FILE WIDTH HEIGHT   decode FILE for a picture area of that
//                                      size and scale it there, as the window's job does
//   preview_decode --write-jpeg FILE   write the 24-megapixel photograph-like JPEG measured

#include "main/logic/Preview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

// What a camera gives: smooth gradients, hard edges, fine texture and
// sensor noise, the noise mostly in brightness (a camera's processing
// smooths the colour), at quality 92: about 7 MB, the size of a camera's
// fine JPEG, so the entropy decoder does a camera picture's work.
bool WriteCameraLikeJpeg(const std::string& path)
{
    platform::Bitmap picture = platform::Bitmap::Create(kWidth, kHeight, 24);
    std::mt19937 random(2024);
    std::normal_distribution<float> luma(0.0f, 5.0f);
    std::normal_distribution<float> chroma(0.0f, 1.5f);
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* row = picture.Row(y);
        for (int x = 0; x < kWidth; ++x) {
            const int band = ((x / 173) + (y / 119)) % 3 * 35;
            const int texture = static_cast<int>(12 * std::sin(x * 0.21) * std::cos(y * 0.17));
            const int grain = static_cast<int>(luma(random)) + texture;
            const int blue = x * 160 / kWidth + band + grain + static_cast<int>(chroma(random));
            const int green = y * 160 / kHeight + 50 + grain + static_cast<int>(chroma(random));
            const int red = ((x / 8 ^ y / 8) & 0x3F) + band + 60 + grain + static_cast<int>(chroma(random));
            row[3 * x] = static_cast<std::uint8_t>(std::clamp(blue, 0, 255));
            row[3 * x + 1] = static_cast<std::uint8_t>(std::clamp(green, 0, 255));
            row[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(red, 0, 255));
        }
    }
    const std::string bytes = platform::EncodeJpeg(picture, 92);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    const bool written = out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return (out == nullptr || std::fclose(out) == 0) && written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--write-jpeg")
        return WriteCameraLikeJpeg(argv[2]) ? 0 : 1;
    if (argc != 4) {
        std::fprintf(stderr, "usage: preview_decode FILE WIDTH HEIGHT | --write-jpeg FILE\n");
        return 2;
    }
    const platform::PictureSize shown{std::atoi(argv[2]), std::atoi(argv[3])};
    try {
        const PreviewPicture picture = DecodeForPreview(argv[1], shown);
        const platform::Bitmap scaled = ScaleForPreview(*picture.Decoded, shown);
        std::printf("%dx%d decoded at %dx%d, shown at %dx%d\n", picture.Full.Width, picture.Full.Height,
            picture.Decoded->Width, picture.Decoded->Height, scaled.Width, scaled.Height);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "preview_decode: %s\n", error.what());
        return 1;
    }
    return 0;
}
