// The preview's picture path as a whole process, for bench/compare-preview:
//   preview_decode FILE WIDTH HEIGHT   decode FILE for a picture area of that
//                                      size and scale it there, as the window's job does
//   preview_decode --write-jpeg FILE   write the 24-megapixel photograph-like JPEG measured

#include "main/logic/Preview.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

// Smooth gradients, hard edges and sensor noise: the entropy of a camera's
// JPEG, so the decoder does a camera picture's work.
bool WriteCameraLikeJpeg(const std::string& path)
{
    platform::Bitmap picture = platform::Bitmap::Create(kWidth, kHeight, 24);
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> noise(-10, 10);
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* row = picture.Row(y);
        for (int x = 0; x < kWidth; ++x) {
            const int band = ((x / 173) + (y / 119)) % 3 * 35;
            row[3 * x] = static_cast<std::uint8_t>(std::clamp(x * 160 / kWidth + band + noise(random), 0, 255));
            row[3 * x + 1] = static_cast<std::uint8_t>(std::clamp(y * 160 / kHeight + 50 + noise(random), 0, 255));
            row[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(((x ^ y) & 0x3F) + band + 60 + noise(random), 0, 255));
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
