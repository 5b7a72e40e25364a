#include "tests/support/Pictures.h"

#include <stdexcept>
#include <turbojpeg.h>

namespace testsupport {

namespace {

platform::PaletteEntry Entry(std::uint32_t rgb)
{
    return {static_cast<std::uint8_t>(rgb), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb >> 16), 0};
}

} // namespace

platform::Bitmap TwoColourPicture(int width, int height, std::uint32_t left, std::uint32_t right)
{
    platform::Bitmap picture;
    picture.Width = width;
    picture.Height = height;
    picture.BitsPerPixel = 24;
    picture.Pixels.assign(picture.Stride() * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto e = Entry(x < width / 2 ? left : right);
            std::uint8_t* p = picture.Row(y) + 3 * x;
            p[0] = e.Blue;
            p[1] = e.Green;
            p[2] = e.Red;
        }
    }
    return picture;
}

platform::Bitmap TwoColourPalettePicture(int width, int height, std::uint32_t left, std::uint32_t right)
{
    platform::Bitmap picture;
    picture.Width = width;
    picture.Height = height;
    picture.BitsPerPixel = 8;
    picture.Palette = {Entry(left), Entry(right)};
    picture.Pixels.assign(picture.Stride() * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = width / 2; x < width; ++x)
            picture.Row(y)[x] = 1;
    }
    return picture;
}

std::vector<std::uint8_t> MakeJpeg(int width, int height)
{
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            p[0] = static_cast<unsigned char>(x * 3);
            p[1] = static_cast<unsigned char>(y * 3);
            p[2] = static_cast<unsigned char>((x * y) & 0xFF);
        }
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(handle, rgb.data(), width, 0, height, TJPF_RGB, &out, &size, TJSAMP_420, 90, 0);
    tjDestroy(handle);
    if (rc != 0)
        throw std::runtime_error("jpeg compression failed");
    std::vector<std::uint8_t> bytes(out, out + size);
    tjFree(out);
    return bytes;
}

} // namespace testsupport
