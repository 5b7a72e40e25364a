#include "tests/support/Pictures.h"

#include <stdexcept>
#include <turbojpeg.h>

namespace testsupport {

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
