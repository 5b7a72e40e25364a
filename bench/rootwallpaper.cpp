// Setting a 4K picture as the root wallpaper of the X screen in $DISPLAY:
// decoding the JPEG, then the apply step from the decoded picture. The
// whole-process comparison with other setters is bench/compare-wallpaper.
// `bench_wallpaper --write-jpeg FILE` writes the picture it measures.

#include "platform/desktop/X11RootDesktop.h"
#include "platform/graphics/Bitmap.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <turbojpeg.h>
#include <vector>

namespace {

constexpr int kWidth = 3840, kHeight = 2160;

// A photo-like 4K JPEG: smooth gradients with fine detail over them.
std::vector<unsigned char> MakeJpeg()
{
    std::vector<unsigned char> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
    unsigned seed = 12345;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = static_cast<int>((seed >> 16) & 15) - 8;
            unsigned char* p = &rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3];
            p[0] = static_cast<unsigned char>(std::clamp(x * 255 / kWidth + noise, 0, 255));
            p[1] = static_cast<unsigned char>(std::clamp(y * 255 / kHeight + noise, 0, 255));
            p[2] = static_cast<unsigned char>(std::clamp(static_cast<int>(128 + 100 * std::sin(x * 0.01 + y * 0.02)) + noise, 0, 255));
        }
    }
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    tjCompress2(handle, rgb.data(), kWidth, 0, kHeight, TJPF_RGB, &jpeg, &size, TJSAMP_420, 90, 0);
    std::vector<unsigned char> result(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(handle);
    return result;
}

const std::vector<unsigned char>& Jpeg()
{
    static const std::vector<unsigned char> jpeg = MakeJpeg();
    return jpeg;
}

platform::Bitmap Decode(tjhandle handle, const std::vector<unsigned char>& jpeg)
{
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colourspace);
    platform::Bitmap picture;
    picture.Width = width;
    picture.Height = height;
    picture.Pixels.resize(picture.Stride() * static_cast<std::size_t>(height));
    tjDecompress2(handle, jpeg.data(), jpeg.size(), picture.Pixels.data(), width, static_cast<int>(picture.Stride()),
        height, TJPF_BGR, 0);
    return picture;
}

void BM_Decode4kJpeg(benchmark::State& state)
{
    tjhandle handle = tjInitDecompress();
    for (auto _ : state) {
        platform::Bitmap picture = Decode(handle, Jpeg());
        benchmark::DoNotOptimize(picture.Pixels.data());
    }
    tjDestroy(handle);
    state.SetLabel("the image pipeline's share, measured here for the comparison");
}

void BM_ApplyRootStretch4k(benchmark::State& state)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        state.SkipWithError("needs an X server in DISPLAY (bench/compare-wallpaper starts one)");
        return;
    }
    tjhandle handle = tjInitDecompress();
    const platform::Bitmap picture = Decode(handle, Jpeg());
    tjDestroy(handle);
    platform::X11RootDesktop desktop(display);
    for (auto _ : state)
        desktop.SetWallpaper({"/unused.bmp", platform::WallpaperStyle::Stretch, &picture});
}

BENCHMARK(BM_Decode4kJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ApplyRootStretch4k)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--write-jpeg") {
        const auto& jpeg = Jpeg();
        FILE* out = std::fopen(argv[2], "wb");
        if (out == nullptr || std::fwrite(jpeg.data(), 1, jpeg.size(), out) != jpeg.size() || std::fclose(out) != 0)
            return 1;
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
