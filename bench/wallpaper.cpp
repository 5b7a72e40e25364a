// The image pipeline against the floors set by the reference tools, measured
// side by side in this run on pictures made here:
//  - ChangeWallpaper of a 4K and a 24-megapixel JPEG, up to the desktop call,
//    against `djpeg` to /dev/null plus `cat` of a BMP of the same size, and
//    against `djpeg -bmp`;
//  - thumbnails of 200 large JPEGs on both cores against `vipsthumbnail -s
//    85x85` and `djpeg -scale 1/8`, each run as two workers over halves;
//  - the peak memory of one ChangeWallpaper against one decoded copy.

#include "common/VslToolsWallpaper.h"
#include "platform/desktop/Desktop.h"
#include "platform/graphics/Codecs.h"
#include "platform/graphics/Thumbnail.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Makes synthetic photographs in a scratch folder, times the program's own wallpaper and thumbnail
// calls beside external command-line tools on the same files, and prints the quotients. Prepare
// has to run first, because it fills the globals that the benchmark bodies read. The external
// tools go through Run, which ends the program on a failure, so a missing tool cannot pass for a
// fast one. RatioReporter stores times as they are reported, and main divides them once all
// benchmarks are done. Memory is measured last, in a forked child.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Swallows the request, so a timed ChangeWallpaper ends where a real desktop would be called and
// the user's own wallpaper stays as it is.
class NullDesktop : public platform::Desktop {
public:
    void SetWallpaper(const platform::WallpaperRequest&) override {}
};

fs::path g_root;
// Ends in a slash, because file names are appended to it directly.
std::string g_system;
std::map<std::string, std::string> g_pictures; // name -> JPEG path
// The 25 names of one photograph lie next to each other. Two threads read this at once without a
// lock, which holds as long as only Prepare changes it.
std::vector<std::string> g_thumbnailFiles;

// Shading, texture and sensor-like noise: compresses like a photograph.
platform::Bitmap MakePhoto(int width, int height, unsigned seed)
{
    platform::Bitmap picture = platform::Bitmap::Create(width, height, 24);
    // The caller's fixed seed gives the same pixels in every run, so file sizes and decoding work
    // do not drift between runs.
    std::minstd_rand random(seed);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture.Row(y);
        for (int x = 0; x < width; ++x) {
            const int noise = static_cast<int>(random() % 25) - 12;
            // Runs from 0 to 36 in steps of 6: at x = 10, y = 10 it is (3 + 2) % 7 * 6 = 30.
            const int texture = ((x / 3 + y / 5) % 7) * 6;
            // Needed at the dark edge: with x = 0, texture 0 and noise -12 the first channel would
            // be -12, which the cast alone would turn into 244.
            auto clamp = [](int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
            row[3 * x] = clamp(x * 200 / width + texture + noise);
            row[3 * x + 1] = clamp(y * 180 / height + 30 + noise);
            row[3 * x + 2] = clamp((x + y) * 150 / (width + height) + 60 - texture + noise);
        }
    }
    return picture;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Starts a program found through PATH and waits for it; unless it exits with 0, the whole bench
// ends with exit code 1. Standard output replaces the contents of outputFile, or is dropped when
// none is given. The arguments are taken by value because argv needs writable pointers into
// strings that outlive the spawn.
int Run(std::vector<std::string> args, const char* outputFile = nullptr)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile ? outputFile : "/dev/null",
        O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // posix_spawnp returns its error instead of setting errno. A program that started but was
    // killed by a signal fails the WIFEXITED test.
    if (spawned != 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench: %s failed\n", args[0].c_str());
        std::exit(1);
    }
    return 0;
}

void Prepare()
{
    char pattern[] = "/tmp/vistrello-bench-XXXXXX";
    // mkdtemp writes the unique name into pattern itself, hence an array and not a pointer to a
    // literal.
    g_root = ::mkdtemp(pattern);
    // The registry store and everything else go to the scratch folder.
    ::setenv("HOME", g_root.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (g_root / "config").c_str(), 1);
    g_system = (g_root / "System").string() + "/";
    fs::create_directories(g_system);
    fs::create_directories(g_root / "thumbs");

    const struct {
        const char* name;
        int width, height;
    } sizes[] = {{"4K", 3840, 2160}, {"24MP", 6000, 4000}};
    for (const auto& s : sizes) {
        // The JPEG and the BMP come from the same pixels, so the BMP that cat copies has the
        // dimensions of the picture that djpeg decodes.
        const platform::Bitmap photo = MakePhoto(s.width, s.height, 1);
        const std::string jpeg = (g_root / (std::string(s.name) + ".jpg")).string();
        WriteFile(jpeg, platform::EncodeJpeg(photo, 90));
        platform::WriteBmpFile((g_root / (std::string(s.name) + ".bmp")).string(), photo);
        g_pictures[s.name] = jpeg;
    }
    // 200 files of 12 to 24 megapixels: eight different photographs, each under 25 names.
    const int sides[][2] = {{4000, 3000}, {4240, 2832}, {4608, 3456}, {5184, 3456}, {4896, 3264}, {5472, 3648},
        {5616, 3744}, {6000, 4000}};
    for (int i = 0; i < 8; ++i) {
        auto name = [&](int k) {
            char text[32];
            std::snprintf(text, sizeof text, "t%d-%d.jpg", i, k);
            return (g_root / text).string();
        };
        const std::string first = name(0);
        WriteFile(first, platform::EncodeJpeg(MakePhoto(sides[i][0], sides[i][1], 10 + i), 90));
        g_thumbnailFiles.push_back(first);
        for (int k = 1; k < 25; ++k) {
            const std::string link = name(k);
            // Hard links give 200 distinct paths while only eight files are encoded and stored:
            // t0-0.jpg to t0-24.jpg share the same data.
            fs::create_hard_link(first, link);
            g_thumbnailFiles.push_back(link);
        }
    }
}

void ChangeWallpaper(benchmark::State& state, const std::string& name)
{
    NullDesktop desktop;
    const VslTools::WallpaperSettings settings;
    for (auto _ : state)
        VslTools::ChangeWallpaper(g_pictures[name], g_system, settings, {1920, 1080}, desktop);
}

void Floor(benchmark::State& state, const std::string& name)
{
    const std::string bmp = (g_root / (name + ".bmp")).string();
    const std::string out = g_system + "copy.bmp";
    for (auto _ : state) {
        // The commands run one after the other, so the time is the sum of decoding without storing
        // and storing without decoding.
        Run({"djpeg", "-outfile", "/dev/null", g_pictures[name]});
        Run({"cat", bmp}, out.c_str());
    }
}

void DjpegBmp(benchmark::State& state, const std::string& name)
{
    const std::string out = g_system + "djpeg.bmp";
    for (auto _ : state)
        Run({"djpeg", "-bmp", "-outfile", out, g_pictures[name]});
}

// Two workers, each over its half of the files.
template <class Work>
void OnBothCores(Work work)
{
    // With 200 files the ranges are 0-99 and 100-199. The second holds the larger photographs,
    // about 81 against 58 megapixels counted once per photograph, but all three thumbnail
    // benchmarks share this split, so their ratios compare like with like.
    const std::size_t half = g_thumbnailFiles.size() / 2;
    std::thread second([&] { work(half, g_thumbnailFiles.size()); });
    work(0, half);
    // The thread uses work and half by reference, so it must finish before this returns. The
    // measured time is therefore that of the slower half.
    second.join();
}

void Thumbnails(benchmark::State& state)
{
    for (auto _ : state)
        OnBothCores([](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i)
                benchmark::DoNotOptimize(platform::MakeThumbnail(g_thumbnailFiles[i]));
        });
    // Counts files, not passes: two iterations are 400 items, which the library reports as files
    // per second.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * g_thumbnailFiles.size()));
}

void VipsThumbnail(benchmark::State& state)
{
    // vipsthumbnail puts the input's base name in place of %s, so the linked names give separate
    // outputs and the two workers do not write to the same file.
    const std::string output = (g_root / "thumbs" / "%s.jpg").string();
    for (auto _ : state)
        OnBothCores([&](std::size_t from, std::size_t to) {
            // One process takes all 100 files of its half, so a pass pays for two process starts.
            std::vector<std::string> args{"vipsthumbnail", "-s", "85x85", "-o", output};
            args.insert(args.end(), g_thumbnailFiles.begin() + static_cast<std::ptrdiff_t>(from),
                g_thumbnailFiles.begin() + static_cast<std::ptrdiff_t>(to));
            Run(args);
        });
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * g_thumbnailFiles.size()));
}

void DjpegEighth(benchmark::State& state)
{
    for (auto _ : state)
        OnBothCores([](std::size_t from, std::size_t to) {
            // Here a process starts for every file, so 200 starts are part of each pass.
            for (std::size_t i = from; i < to; ++i)
                Run({"djpeg", "-scale", "1/8", "-outfile", "/dev/null", g_thumbnailFiles[i]});
        });
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * g_thumbnailFiles.size()));
}

// Finds the line that begins with field, colon included, and returns its number: strtol skips the
// blanks after the colon and stops at the unit. Returns -1 when there is no such line.
long StatusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
    return -1;
}

// Peak memory added by one ChangeWallpaper, in a fresh child process.
double PeakMegabytes(const std::string& name)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    // A child leaves the peak reached by the earlier benchmarks out of the result and keeps its
    // own growth out of this process. It ends with _exit, so buffered output and exit handlers
    // inherited from the parent do not run twice.
    const pid_t pid = ::fork();
    if (pid == 0) {
        NullDesktop desktop;
        std::ofstream("/proc/self/clear_refs") << "5"; // resets the peak to the current size
        const long before = StatusKilobytes("VmRSS:");
        VslTools::ChangeWallpaper(g_pictures[name], g_system, {}, {1920, 1080}, desktop);
        // Growth over the starting size: from 20480 kB to a peak of 92160 kB gives 71680 / 1024 =
        // 70 MB.
        const double added = (StatusKilobytes("VmHWM:") - before) / 1024.0;
        (void)!::write(pipeFds[1], &added, sizeof added);
        ::_exit(0);
    }
    // Stays -1 if the child dies before writing. The parent closes its write end before reading,
    // since otherwise the read would wait forever for a dead child.
    double added = -1;
    ::close(pipeFds[1]);
    (void)!::read(pipeFds[0], &added, sizeof added);
    ::close(pipeFds[0]);
    ::waitpid(pid, nullptr, 0);
    return added;
}

// Inside this class, Run is the library's result type inherited from the base, not the function
// above.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // function_name is the name as registered, such as "ChangeWallpaper/4K", without the
        // suffixes the library adds for minimum time or real time. That lets main look times up by
        // the plain name.
        for (const auto& run : runs)
            m_ms[run.run_name.function_name] = run.GetAdjustedRealTime(); // in the unit set: ms
        ConsoleReporter::ReportRuns(runs);
    }
    // Gives 0 for a benchmark that did not run, for example one left out by a filter.
    double Ms(const std::string& name) const
    {
        const auto it = m_ms.find(name);
        return it == m_ms.end() ? 0 : it->second;
    }

private:
    std::map<std::string, double> m_ms;
};

} // namespace

int main(int argc, char** argv)
{
    Prepare();
    for (const char* name : {"4K", "24MP"}) {
        const std::string n = name;
        // Real time is needed because much of the compared work happens in child processes or a
        // second thread, which the main thread's CPU time does not include.
        benchmark::RegisterBenchmark(("ChangeWallpaper/" + n).c_str(), ChangeWallpaper, n)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
        benchmark::RegisterBenchmark(("FloorDjpegPlusCat/" + n).c_str(), Floor, n)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
        benchmark::RegisterBenchmark(("DjpegBmp/" + n).c_str(), DjpegBmp, n)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
    }
    // A pass covers all 200 files, so the count is fixed at two instead of being left to the
    // library.
    benchmark::RegisterBenchmark("Thumbnails200", Thumbnails)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
    benchmark::RegisterBenchmark("VipsThumbnail200", VipsThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
    benchmark::RegisterBenchmark("DjpegEighth200", DjpegEighth)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nRatios (lower is better; targets in brackets):\n");
    for (const char* name : {"4K", "24MP"}) {
        const std::string n = name;
        const double ours = reporter.Ms("ChangeWallpaper/" + n);
        std::printf("  ChangeWallpaper %-4s / (djpeg + cat)  %.2f  [<= 1.5]\n", name,
            ours / reporter.Ms("FloorDjpegPlusCat/" + n));
        std::printf("  ChangeWallpaper %-4s / djpeg -bmp     %.2f  [well below 1]\n", name,
            ours / reporter.Ms("DjpegBmp/" + n));
    }
    const double thumbs = reporter.Ms("Thumbnails200");
    std::printf("  Thumbnails / vipsthumbnail          %.2f  [<= 1]\n",
        thumbs / reporter.Ms("VipsThumbnail200"));
    std::printf("  Thumbnails / djpeg -scale 1/8       %.2f  [<= 1.15]\n",
        thumbs / reporter.Ms("DjpegEighth200"));
    // Three bytes a pixel: 72,000,000 bytes are about 68.7 MB.
    const double decoded = 6000.0 * 4000 * 3 / (1024 * 1024);
    const double peak = PeakMegabytes("24MP");
    std::printf("  Peak memory of ChangeWallpaper 24MP: %.1f MB / one decoded copy %.1f MB = %.2f  [about 1]\n", peak,
        decoded, peak / decoded);

    // The error_code form does not throw, so a failed clean-up leaves the results and the exit
    // code alone.
    std::error_code ignored;
    fs::remove_all(g_root, ignored);
    return 0;
}
