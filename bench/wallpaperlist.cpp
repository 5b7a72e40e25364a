// The wallpaper list against plain references measured in the same run:
//  - saving and loading 10,000 entries with ~3 KB thumbnails vs writing and
//    reading the same bytes with buffered stdio;
//  - AddFiles of n paths into n entries at n = 20,000 and 40,000 (linear: ~2x);
//  - Add Folder's search (four masks, one walk) of a 50,000-file tree vs find(1).

#include "common/ListFile.h"
#include "common/VslToolsFiles.h"
#include "main/logic/ListOperations.h"
#include "platform/graphics/PictureFiles.h"
#include "main/logic/TextLookup.h"
#include "platform/ini/IniFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <turbojpeg.h>
#include <unistd.h>

// Measures saving, loading, extending and searching for wallpaper lists, each beside a plain
// reference, and prints the ratios at the end. The test data are function-local statics built on
// first use and chained: ListBytes needs ListPath, which needs BigList, which needs Thumbnail.
// main touches them before the benchmarks start, so building them is not timed. RatioReporter
// keeps the times by benchmark name, and the names given to PrintRatio have to match those
// exactly.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The folder is made on the first call and shared by everything here. Without it nothing can be
// measured, so a failure aborts.
const fs::path& WorkFolder()
{
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "vistrello-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return fs::path(pattern);
    }();
    return folder;
}

// A noisy 85 x 85 JPEG at quality 90: about the size of a real thumbnail.
std::vector<std::uint8_t> Thumbnail()
{
    std::mt19937 random(7);
    std::vector<unsigned char> rgb(85 * 85 * 3);
    // i / 3 % 85 is the pixel's column, so this is a left-to-right gradient with separate noise
    // per channel. The largest value is 84 * 2 + 23 = 191, which fits a byte.
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<unsigned char>((i / 3 % 85) * 2 + random() % 24);
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With out null and size 0 the library allocates the buffer itself, so the bytes are copied
    // out and the buffer is released with tjFree. A pitch of 0 means tightly packed rows.
    tjCompress2(handle, rgb.data(), 85, 0, 85, TJPF_RGB, &out, &size, TJSAMP_420, 90, 0);
    std::vector<std::uint8_t> bytes(out, out + size);
    tjFree(out);
    tjDestroy(handle);
    return bytes;
}

// Returned as non-const because WriteListFile changes the list it saves: it initialises new rows
// and, if the file on disk is still the one it committed, points the thumbnails into that file.
WallpaperList& BigList()
{
    static WallpaperList list = [] {
        WallpaperList l;
        const auto thumbnail = Thumbnail();
        for (int i = 0; i < 10000; ++i) {
            const std::string name = "picture-" + std::to_string(i) + ".jpg";
            l.Append(TListItemInfo{name, "/home/someone/Pictures/holidays/" + name, thumbnail});
        }
        return l;
    }();
    return list;
}

const std::string& ListPath()
{
    static const std::string path = [] {
        const std::string p = (WorkFolder() / "Files.vrl").string();
        // The height of 85 is applied here, in the first save; the rows are initialised from then
        // on, and later saves keep what they have.
        WriteListFile(p, BigList(), {.SaveImage = true, .NewRowHeight = 85});
        return p;
    }();
    return path;
}

const std::string& ListBytes()
{
    static const std::string bytes = [] {
        std::ifstream in(ListPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

void BM_SaveList(benchmark::State& state)
{
    // A file of its own, so that the one from ListPath stays unchanged for the load and read
    // benchmarks. After the first pass the thumbnails normally come from the file saved by the
    // pass before.
    const std::string path = (WorkFolder() / "Saved.vrl").string();
    for (auto _ : state)
        WriteListFile(path, BigList(), {.SaveImage = true, .NewRowHeight = 85});
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ListBytes().size()));
}

// The same bytes through stdio, one entry-sized piece at a time.
void PlainWrite(bool sync)
{
    const std::string& bytes = ListBytes();
    // About one list entry. It cannot be 0, which would keep the loop below from advancing,
    // because the chunk headers and base data alone take more than 40 bytes per entry.
    const std::size_t piece = bytes.size() / BigList().Count();
    const std::string path = (WorkFolder() / "Plain.vrl").string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        std::fwrite(bytes.data() + at, 1, std::min(piece, bytes.size() - at), file);
    if (sync) {
        // fdatasync sees only what has reached the kernel, so the stdio buffer has to be flushed
        // first.
        std::fflush(file);
        ::fdatasync(::fileno(file));
    }
    std::fclose(file);
}

void BM_PlainWrite(benchmark::State& state)
{
    for (auto _ : state)
        PlainWrite(false);
}

void BM_PlainWriteSynced(benchmark::State& state)
{
    for (auto _ : state)
        PlainWrite(true);
}

void BM_LoadList(benchmark::State& state)
{
    // Reused between passes: LoadListFile clears it first, so from the second pass on the time
    // includes dropping the previous 10,000 entries.
    WallpaperList list;
    bool flag = false;
    for (auto _ : state) {
        LoadListFile(ListPath(), list, flag);
        benchmark::DoNotOptimize(list.Count());
    }
}

void BM_PlainRead(benchmark::State& state)
{
    const std::size_t piece = ListBytes().size() / BigList().Count();
    std::vector<char> buffer(piece);
    for (auto _ : state) {
        std::FILE* file = std::fopen(ListPath().c_str(), "rb");
        std::size_t total = 0;
        // Ends at the first read of 0 bytes; a shorter last piece is still counted.
        while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file))
            total += n;
        std::fclose(file);
        benchmark::DoNotOptimize(total);
    }
}

// Ignores every request, so BM_AddFiles measures the list work without any user interface.
struct NullWindow : ListWindow {
    void BeginListUpdate() override {}
    void EndListUpdate() override {}
    void ApplyListCommandStates(const ListCommandStates&) override {}
    void FocusList() override {}
    std::string Caption() const override { return {}; }
    void SetCaption(const std::string&) override {}
};

void BM_AddFiles(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    platform::IniFile ini((WorkFolder() / "Settings.ini").string());
    TextLookup text(WorkFolder().string() + "/");
    NullWindow window;
    for (auto _ : state) {
        state.PauseTiming();
        // Built anew for each pass, with the clock stopped: AddFiles adds to the list and takes
        // the paths by move, so a second pass on the same objects would measure something else.
        WallpaperList list;
        for (std::size_t i = 0; i < n; ++i)
            list.Append(TListItemInfo{"", "/home/someone/Pictures/Listed-" + std::to_string(i) + ".jpg", {}});
        // Every tenth given path is already listed, in other letter case.
        std::vector<std::string> paths;
        // For n = 20,000 this gives 2,000 repeats and 18,000 new paths; entry 10 is listed as
        // "Pictures/Listed-10.jpg" and given as "pictures/listed-10.JPG".
        for (std::size_t i = 0; i < n; ++i)
            paths.push_back(i % 10 == 0 ? "/home/someone/pictures/listed-" + std::to_string(i) + ".JPG"
                                        : "/home/someone/Pictures/New-" + std::to_string(i) + ".jpg");
        ListOperations ops(list, window, ini, text, WorkFolder().string() + "/");
        state.ResumeTiming();
        benchmark::DoNotOptimize(ops.AddFiles(std::move(paths)));
        benchmark::DoNotOptimize(list.Count());
    }
}

const std::string& Tree()
{
    static const std::string root = [] {
        const fs::path top = WorkFolder() / "tree";
        const char* extensions[] = {".jpg", ".JPEG", ".png", ".bmp", ".txt"};
        int made = 0;
        // The outer loop has no bound of its own and stops on the total. With 100 files a day and
        // 10 days an album that makes 50 albums and 500 day folders.
        for (int a = 0; made < 50000; ++a) {
            for (int b = 0; b < 10 && made < 50000; ++b) {
                const fs::path folder = top / ("album-" + std::to_string(a)) / ("day-" + std::to_string(b));
                fs::create_directories(folder);
                // The extensions take turns, so every fifth file is a .txt: 10,000 of the 50,000.
                for (int f = 0; f < 100 && made < 50000; ++f, ++made)
                    std::ofstream(folder / ("IMG_" + std::to_string(f) + extensions[f % 5]));
            }
        }
        return top.string() + "/";
    }();
    return root;
}

void BM_FindFilesFourMasks(benchmark::State& state)
{
    // Copied before the loop, so only the search itself is timed.
    const std::vector<std::string> masks(platform::kPictureMasks.begin(), platform::kPictureMasks.end());
    for (auto _ : state) {
        auto found = VslTools::FindFiles(Tree(), masks, true);
        benchmark::DoNotOptimize(found.data());
    }
}

void BM_FindCommand(benchmark::State& state)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // argv needs writable strings, so the shared path is copied and the words below are arrays.
    // The command prints all 50,000 paths, which go to /dev/null.
    std::string root = Tree();
    char find[] = "find";
    char type[] = "-type";
    char f[] = "f";
    char* argv[] = {find, root.data(), type, f, nullptr};
    for (auto _ : state) {
        pid_t pid;
        if (posix_spawnp(&pid, "find", &actions, nullptr, argv, environ) != 0) {
            // The library expects the loop to be left after SkipWithError; the break still reaches
            // the destroy call below.
            state.SkipWithError("find not found");
            break;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}

BENCHMARK(BM_SaveList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteSynced)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
// Each Arg becomes part of the name, as in "BM_AddFiles/20000", which is how main asks for the two
// times.
BENCHMARK(BM_AddFiles)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindFilesFourMasks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindCommand)->Unit(benchmark::kMillisecond);

// Keeps each run's time so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Stores wall time, because find works in a child process whose CPU time is not counted
        // here.
        for (const auto& run : runs)
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // Prints nothing when either benchmark did not run or the reference time is 0, which also
    // avoids dividing by it. The target is only text beside the result: 30 ms against 20 ms prints
    // 1.50x whatever the target says.
    void PrintRatio(const char* what, const char* measured, const char* reference, const char* target) const
    {
        const auto m = m_times.find(measured);
        const auto r = m_times.find(reference);
        if (m == m_times.end() || r == m_times.end() || r->second <= 0)
            return;
        std::printf("  %-44s %6.2fx  (target %s)\n", what, m->second / r->second, target);
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::printf("list file: %zu bytes, thumbnail %zu bytes\n", ListBytes().size(), BigList().At(0).Info.Thumbnail.Read().size());
    // Called for its side effect: the 50,000 files exist before the first search is timed.
    Tree();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios (same run):\n");
    reporter.PrintRatio("save list / plain buffered write", "BM_SaveList", "BM_PlainWrite", "<= 2");
    reporter.PrintRatio("save list / plain write + fdatasync", "BM_SaveList", "BM_PlainWriteSynced", "<= 2");
    reporter.PrintRatio("load list / plain buffered read", "BM_LoadList", "BM_PlainRead", "<= 2");
    // Doubling n doubles both the listed and the added paths, so linear work gives about 2 and
    // quadratic work would give about 4.
    reporter.PrintRatio("AddFiles 40k+40k / 20k+20k", "BM_AddFiles/40000", "BM_AddFiles/20000", "~2: linear");
    reporter.PrintRatio("FindFiles, 4 masks, 50k files / find", "BM_FindFilesFourMasks", "BM_FindCommand", "<= 1.5");
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(WorkFolder(), ignored);
    return 0;
}
