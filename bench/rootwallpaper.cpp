// Setting a 4K picture as the root wallpaper of the X screen in $DISPLAY
// through our whole path. The comparison with other setters is
// bench/compare-wallpaper. `bench_rootwallpaper --write-jpeg FILE` writes the
// picture it measures.

#include "common/VslToolsWallpaper.h"
#include "platform/desktop/X11RootDesktop.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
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

bool WriteJpeg(const std::string& path)
{
    static const std::vector<unsigned char> jpeg = MakeJpeg();
    FILE* out = std::fopen(path.c_str(), "wb");
    const bool written = out != nullptr && std::fwrite(jpeg.data(), 1, jpeg.size(), out) == jpeg.size();
    return (out == nullptr || std::fclose(out) == 0) && written;
}

// Our whole path, as a cycle runs it: decode, WallPaper.bmp written, the
// decoded picture scaled straight to the screen. The registry value it writes
// and the System folder live in a scratch folder, never the user's.
void BM_ChangeWallpaper4kToRoot(benchmark::State& state)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        state.SkipWithError("needs an X server in DISPLAY (bench/compare-wallpaper starts one)");
        return;
    }
    char scratch[] = "/tmp/vistrello-bench-XXXXXX";
    if (::mkdtemp(scratch) == nullptr) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string root = scratch;
    ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    const std::string systemFolder = root + "/System/";
    ::mkdir(systemFolder.c_str(), 0755);
    const std::string picture = root + "/4k.jpg";
    WriteJpeg(picture);

    platform::X11RootDesktop desktop(display);
    const VslTools::WallpaperSettings settings;
    for (auto _ : state)
        VslTools::ChangeWallpaper(picture, systemFolder, settings, {1920, 1080}, desktop);
    std::filesystem::remove_all(root);
}

BENCHMARK(BM_ChangeWallpaper4kToRoot)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--write-jpeg")
        return WriteJpeg(argv[2]) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
