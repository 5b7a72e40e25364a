// The list view's benchmarks, offscreen, with the real window, model, view
// and worker pool. Every figure is a ratio against a reference measured in
// the same run, interleaved, median of the rounds with the spread.
//
//   bench_listview                 all of them
//   bench_listview --scaling       the per-entry costs and the whole time to show only
//   bench_listview --memory        the heap held by a list with thumbnails only
//   bench_listview --responsiveness the main thread's longest stall while thumbnails load only
//   bench_listview --throughput    the thumbnail throughput and the shared cache's saving only
//   bench_listview --thumbnails F… (internal) thumbnails of F… through the pool, then exit

#include "common/ListFile.h"
#include "main/ui/ListFilesView.h"
#include "main/ui/ThumbnailLoader.h"
#include "main/ui/WallpaperListModel.h"
#include "main/ui/WorkerPool.h"
#include "platform/desktop/Desktop.h"
#include "platform/graphics/Codecs.h"
#include "platform/system/Paths.h"
#include "tests/support/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 3;
// The scaling rounds are quick, and a show or a page is a fraction of a
// millisecond, so more of them steady the whole-time ratios.
constexpr int kScalingRounds = 9;
constexpr int kPagesScrolled = 21;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

struct Spread {
    double Median, Low, High;
};
Spread Summarise(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}
void Print(const char* what, const Spread& s, const char* includes)
{
    std::printf("%-58s %8.3f  (spread %.3f .. %.3f)\n    includes: %s\n", what, s.Median, s.Low, s.High, includes);
}

// A photograph-like picture: smooth gradients, edges and sensor noise, so the
// JPEG has the entropy of a camera's and decodes at a camera's cost.
void WriteCameraLikeJpeg(const std::string& path, int width, int height, unsigned seed)
{
    platform::Bitmap picture = platform::Bitmap::Create(width, height, 24);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture.Row(y);
        for (int x = 0; x < width; ++x) {
            const int band = ((x / 97) + (y / 61)) % 3 * 40;
            row[3 * x] = static_cast<std::uint8_t>(std::clamp(x * 255 / width / 2 + band + noise(random), 0, 255));
            row[3 * x + 1] = static_cast<std::uint8_t>(std::clamp(y * 255 / height / 2 + 60 + noise(random), 0, 255));
            row[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(((x ^ y) & 0x7F) + band + noise(random), 0, 255));
        }
    }
    const std::string bytes = platform::EncodeJpeg(picture, 92);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// 200 camera-size JPEGs (12 and 24 MP): eight distinct pictures under 200
// names (hard links), decoded 200 times.
std::vector<std::string> CameraPictures(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    const std::pair<int, int> sizes[] = {{4000, 3000}, {6000, 4000}};
    std::vector<std::string> originals;
    for (unsigned i = 0; i < 8; ++i) {
        const std::string path = folder + "/original" + std::to_string(i) + ".jpg";
        if (!std::filesystem::exists(path))
            WriteCameraLikeJpeg(path, sizes[i % 2].first, sizes[i % 2].second, i);
        originals.push_back(path);
    }
    std::vector<std::string> paths;
    for (int i = 0; i < 200; ++i) {
        const std::string path = folder + "/photo" + std::to_string(i) + ".jpg";
        if (!std::filesystem::exists(path))
            std::filesystem::create_hard_link(originals[static_cast<std::size_t>(i) % originals.size()], path);
        paths.push_back(path);
    }
    return paths;
}

// Runs the event loop until `done` holds, asked every millisecond. The
// thread sleeps between events as a program's does: processEvents with a
// time limit never waits, and a spinning main thread would compete with the
// workers for the cores and measure the scheduler instead of the window.
void WaitFor(const std::function<bool()>& done)
{
    if (done())
        return;
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    check.start();
    loop.exec();
}

// The longest gap between two ticks of a 5 ms timer while `work` runs, until `done`.
double LongestGap(const std::function<void()>& work, const std::function<bool()>& done)
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(5);
    auto last = Clock::now();
    Clock::duration longest{};
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        longest = std::max(longest, now - last);
        last = now;
    });
    timer.start();
    last = Clock::now();
    work();
    WaitFor(done);
    return Seconds(longest) * 1000;
}

void Responsiveness(const std::vector<std::string>& photos)
{
    std::vector<double> ratios;
    for (int round = 0; round < kRounds; ++round) {
        WallpaperList list;
        for (const auto& photo : photos)
            list.Append(TListItemInfo{photo.substr(photo.rfind('/') + 1), photo, {}});
        WallpaperListModel model(list);
        WorkerPool pool;
        ListFilesView view(list, model, pool, [] { return true; });
        view.resize(420, 600);
        view.show();
        QCoreApplication::processEvents();
        std::size_t arrived = 0;
        QObject::connect(&view.Thumbnails(), &ThumbnailLoader::Arrived, [&] { ++arrived; });
        // In view order: a page at a time, the next page once this one is in.
        Clock::time_point loadStart = Clock::now();
        const double loading = LongestGap([] {}, [&] {
            if (pool.PendingCount() == 0) {
                if (arrived >= photos.size())
                    return true;
                view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
            }
            return false;
        });
        const auto loadTime = Clock::now() - loadStart;
        // The reference: the same window, idle, as long.
        const auto idleEnd = Clock::now() + loadTime;
        const double idle = LongestGap([] {}, [&] { return Clock::now() >= idleEnd; });
        ratios.push_back(loading / std::max(idle, 0.001));
        std::printf("    round %d: longest gap loading %.1f ms, idle %.1f ms, %zu thumbnails in %.2f s\n", round, loading,
            idle, arrived, Seconds(loadTime));
    }
    Print("responsiveness: longest 5 ms tick gap, loading / idle", Summarise(ratios),
        "200 camera-size JPEGs (12/24 MP) shown page by page, decoded by the pool, applied and repainted");
}

// Runs the commands side by side; each gets the environment plus `extra`
// ("NAME=value" entries, which win over the inherited ones).
double RunProcesses(const std::vector<std::vector<std::string>>& commands, const std::vector<std::string>& extra = {})
{
    std::vector<std::string> environment = extra;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view name(*entry, std::strcspn(*entry, "="));
        if (std::none_of(extra.begin(), extra.end(), [&](const std::string& e) { return e.starts_with(std::string(name) + "="); }))
            environment.emplace_back(*entry);
    }
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const auto start = Clock::now();
    std::vector<pid_t> children;
    for (const auto& command : commands) {
        std::vector<char*> argv;
        for (const auto& arg : command)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            ::execvpe(argv[0], argv.data(), envp.data());
            std::_Exit(127);
        }
        children.push_back(child);
    }
    for (const pid_t child : children)
        ::waitpid(child, nullptr, 0);
    return Seconds(Clock::now() - start);
}

// Ours runs with a thumbnail cache of its own: cold (a new empty one, so
// every picture is decoded and its shared thumbnail written), then warm (the
// same one, as the cold run filled it).
void Throughput(const std::string& self, const std::vector<std::string>& photos, const std::string& scratch)
{
    std::vector<std::string> ours{self, "--thumbnails"};
    ours.insert(ours.end(), photos.begin(), photos.end());
    std::vector<std::string> half[2];
    for (int i = 0; i < 2; ++i)
        half[i] = {"vipsthumbnail", "-s", "85x85", "-o", scratch + "/%s_vips.jpg[Q=90]"};
    for (std::size_t i = 0; i < photos.size(); ++i)
        half[i % 2].push_back(photos[i]);
    std::vector<double> ratios, savings;
    for (int round = 0; round < kRounds; ++round) {
        const std::string cache = scratch + "/thumbnail-cache-" + std::to_string(round);
        std::filesystem::remove_all(cache);
        std::filesystem::create_directories(cache);
        const double vips = RunProcesses({half[0], half[1]});
        const double cold = RunProcesses({ours}, {"XDG_CACHE_HOME=" + cache});
        const double warm = RunProcesses({ours}, {"XDG_CACHE_HOME=" + cache});
        ratios.push_back(vips / cold);
        savings.push_back(cold / warm);
        std::printf("    round %d: vipsthumbnail x2 %.2f s, ours cold %.2f s, ours warm %.2f s\n", round, vips, cold, warm);
    }
    Print("thumbnail throughput: ours / vipsthumbnail (higher is better)", Summarise(ratios),
        "whole processes over 200 camera-size JPEGs; ours: start, pool on every core, an empty shared thumbnail "
        "cache, every picture decoded, its 128 px PNG stored there, the list's JPEG q90 made, exit; "
        "vipsthumbnail -s 85x85 run as two processes, half the files each");
    Print("shared thumbnail cache: ours cold / ours warm (higher saves more)", Summarise(savings),
        "the same process over the same 200 files, warm with the cache the cold run of the round filled: "
        "each list thumbnail scaled down from the stored PNG instead of decoding the photo");
}

int MakeThumbnails(int argc, char** argv)
{
    QApplication application(argc, argv);
    WallpaperList list;
    for (int i = 2; i < argc; ++i)
        list.Append(TListItemInfo{"", argv[i], {}});
    WorkerPool pool;
    ThumbnailLoader loader(list, pool);
    std::size_t done = 0;
    QObject::connect(&loader, &ThumbnailLoader::Arrived, [&] { ++done; });
    QObject::connect(&loader, &ThumbnailLoader::Failed, [&] { ++done; });
    for (const auto& entry : list.Entries())
        loader.Request(entry);
    WaitFor([&] { return done == list.Count(); });
    return 0;
}

class NoDesktop : public platform::Desktop {
public:
    void SetWallpaper(const platform::WallpaperRequest&) override {}
};

// The main arena's bytes in use: the window is built and shown on this thread.
double HeapBytes()
{
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

void WriteSettings(const std::string& system, bool showImages)
{
    std::FILE* settings = std::fopen((system + "Settings.ini").c_str(), "wb");
    std::fprintf(settings, "[Options]\r\nShowTray=0\r\nDisableCycling=1\r\nShowImages=%d\r\n", showImages ? 1 : 0);
    std::fclose(settings);
}

// The first window of the process pays for fonts, styles and the platform
// once; shown here, that cost is in no figure.
void WarmUp(const std::string& scratch)
{
    const std::string system = scratch + "/SystemWarmUp/";
    std::filesystem::create_directories(system);
    WallpaperList list;
    list.Append(TListItemInfo{"a.jpg", scratch + "/a.jpg", {}});
    WriteListFile(system + "Files.vrl", list, {.SaveImage = false, .NewRowHeight = 17});
    WriteSettings(system, false);
    NoDesktop desktop;
    testsupport::MainWindow window(system, desktop);
    window.FormCreate(false);
    window.show();
    window.findChild<ListFilesView*>(QStringLiteral("vdtListFiles1"))->viewport()->repaint();
    window.hide();
}

// Thumbnails of camera-like pictures as the list file holds them: 85 x 64, quality 90.
std::vector<std::vector<std::uint8_t>> CameraLikeThumbnails()
{
    std::vector<std::vector<std::uint8_t>> thumbnails;
    for (unsigned seed = 0; seed < 8; ++seed) {
        platform::Bitmap picture = platform::Bitmap::Create(85, 64, 24);
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> noise(-12, 12);
        for (int y = 0; y < picture.Height; ++y) {
            std::uint8_t* row = picture.Row(y);
            for (int x = 0; x < picture.Width; ++x)
                for (int c = 0; c < 3; ++c)
                    row[3 * x + c] = static_cast<std::uint8_t>(
                        std::clamp((x * 3 + y * (c + 1) + static_cast<int>(seed) * 30) % 256 + noise(random), 0, 255));
        }
        const std::string jpeg = platform::EncodeJpeg(picture, 90);
        thumbnails.emplace_back(jpeg.begin(), jpeg.end());
    }
    return thumbnails;
}

// The heap a 100,000-entry list with thumbnails holds once the window shows
// it, against the same list with every thumbnail's bytes on the heap, as
// every entry read from a list file held them before.
void ThumbnailMemory(const std::string& scratch)
{
    constexpr std::size_t kEntries = 100000;
    const std::string system = scratch + "/SystemThumbnails/";
    std::filesystem::create_directories(system);
    const auto thumbnails = CameraLikeThumbnails();
    std::size_t thumbnailBytes = 0;
    {
        WallpaperList list;
        for (std::size_t i = 0; i < kEntries; ++i) {
            const auto& jpeg = thumbnails[i % thumbnails.size()];
            thumbnailBytes += jpeg.size();
            list.Append(TListItemInfo{"p" + std::to_string(i) + ".jpg", scratch + "/scaling/p" + std::to_string(i) + ".jpg", jpeg});
        }
        WriteListFile(system + "Files.vrl", list, {.SaveImage = true, .NewRowHeight = 85});
    }
    WriteSettings(system, true);
    std::vector<double> ranges, held, ratios;
    for (int round = 0; round < kRounds; ++round) {
        const double heapBefore = HeapBytes();
        {
            NoDesktop desktop;
            testsupport::MainWindow window(system, desktop);
            auto* view = window.findChild<ListFilesView*>(QStringLiteral("vdtListFiles1"));
            window.FormCreate(false);
            window.show();
            view->viewport()->repaint();
            ranges.push_back((HeapBytes() - heapBefore) / 1e6);
            // The reference: the same window and list, the thumbnails' bytes held.
            // The window's own list, not const itself: the bench stands in
            // for the old reader here.
            auto& list = const_cast<WallpaperList&>(window.List());
            for (std::size_t i = 0; i < list.Count(); ++i)
                list.At(i).Info.Thumbnail = list.At(i).Info.Thumbnail.Read();
            held.push_back((HeapBytes() - heapBefore) / 1e6);
            ratios.push_back(held.back() / ranges.back());
            std::printf("    round %d: heap %.1f MB with the thumbnails in the file, %.1f MB with them held\n", round,
                ranges.back(), held.back());
            window.hide();
        }
    }
    std::printf("thumbnails of 100,000 entries: %.1f MB in the list file\n", static_cast<double>(thumbnailBytes) / 1e6);
    Print("heap MB, 100k entries with thumbnails: left in the file", Summarise(ranges),
        "main arena (mallinfo2) grown by building the window, FormCreate (settings and list file read) and\n"
        "    showing it with ShowImages on (the rows in view drawn, their thumbnails read and decoded)");
    Print("heap MB, the same with every thumbnail held (as before)", Summarise(held),
        "the same window and list after every entry's thumbnail bytes were read onto the heap, as the\n"
        "    list file reader kept them before");
    Print("heap held / heap left in the file (higher is better)", Summarise(ratios), "the two figures above, per round");
}

// Writes over more memory than the processor caches hold, so the next
// operation starts cold whatever ran before it: loading 100,000 entries
// evicts far more of the window's code and data than loading 1,000, which
// would otherwise count as a cost of showing a long list.
void EvictCaches()
{
    static std::vector<char> sweep(std::size_t{128} << 20);
    static char value = 0;
    std::fill(sweep.begin(), sweep.end(), ++value);
}

// Per-entry cost of the list's operations with the real window.
void Scaling(const std::string& scratch)
{
    const std::size_t counts[] = {1000, 10000, 100000};
    const char* names[] = {"load", "show", "repaint", "click", "ctrl+click", "scroll one page", "Delete selected",
        "existence checks alone", "Clear non existing", "save"};
    constexpr std::size_t kOps = std::size(names);
    // [op][count] → seconds per entry, per round.
    std::vector<std::vector<std::vector<double>>> perEntry(kOps, std::vector<std::vector<double>>(std::size(counts)));
    const std::string pictures = scratch + "/scaling";
    std::filesystem::create_directories(pictures);
    // Every other entry names a file that exists, a saved selection of every
    // third: many separate runs for the selection and the removals.
    for (std::size_t i = 0; i < counts[2]; i += 2) {
        const std::string path = pictures + "/p" + std::to_string(i) + ".jpg";
        if (!std::filesystem::exists(path))
            std::fclose(std::fopen(path.c_str(), "wb"));
    }
    std::vector<double> bytesPerEntry;
    EvictCaches(); // its memory taken before any heap figure
    for (int round = 0; round < kScalingRounds; ++round) {
        for (std::size_t c = 0; c < std::size(counts); ++c) {
            const std::size_t n = counts[c];
            std::size_t stringBytes = 0;
            const std::string system = scratch + "/System" + std::to_string(n) + "/";
            std::filesystem::create_directories(system);
            WallpaperList list;
            for (std::size_t i = 0; i < n; ++i) {
                list.Append(TListItemInfo{"p" + std::to_string(i) + ".jpg", pictures + "/p" + std::to_string(i) + ".jpg", {}});
                list.At(i).SetSelected(i % 3 == 0);
                stringBytes += list.At(i).Info.FileName.size() + list.At(i).Info.FullPath.size();
            }
            WriteListFile(system + "Files.vrl", list, {.SaveImage = false, .NewRowHeight = 17});
            WriteSettings(system, false);

            NoDesktop desktop;
            testsupport::MainWindow window(system, desktop);
            auto* view = window.findChild<ListFilesView*>(QStringLiteral("vdtListFiles1"));
            const auto time = [&](std::size_t op, const std::function<void()>& work) {
                const auto start = Clock::now();
                work();
                perEntry[op][c].push_back(Seconds(Clock::now() - start) / static_cast<double>(n));
            };
            const double heapBefore = HeapBytes();
            time(0, [&] { window.FormCreate(false); });
            EvictCaches();
            time(1, [&] {
                window.show();
                view->viewport()->repaint();
            });
            if (n == counts[2])
                bytesPerEntry.push_back(
                    (HeapBytes() - heapBefore - static_cast<double>(stringBytes)) / static_cast<double>(n));
            time(2, [&] { view->viewport()->repaint(); });
            const QPoint row2 = view->visualRect(view->model()->index(2, 0)).center();
            time(3, [&] { QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row2); view->viewport()->repaint(); });
            const QPoint row4 = view->visualRect(view->model()->index(4, 0)).center();
            time(4, [&] { QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, row4); view->viewport()->repaint(); });
            // Pages down to rows not drawn before, each from cold caches: one
            // page is a few tens of microseconds, so the median of many.
            std::vector<double> pages;
            for (int page = 0; page < kPagesScrolled; ++page) {
                EvictCaches();
                const auto start = Clock::now();
                QTest::keyClick(view, Qt::Key_PageDown);
                view->viewport()->repaint();
                pages.push_back(Seconds(Clock::now() - start));
            }
            perEntry[5][c].push_back(Summarise(pages).Median / static_cast<double>(n));
            // The saved selection again, every third row, then deleted.
            window.Program().LoadSettingsAndList(system + "Files.vrl");
            time(6, [&] {
                window.findChild<QAction*>(QStringLiteral("actDelete1"))->trigger();
                view->viewport()->repaint();
            });
            // The reference for the next: the same paths' existence checked, nothing else.
            std::vector<std::string> paths;
            paths.reserve(n);
            for (std::size_t i = 0; i < n; ++i)
                paths.push_back(pictures + "/p" + std::to_string(i) + ".jpg");
            std::size_t existing = 0;
            time(7, [&] {
                for (const auto& path : paths)
                    existing += platform::IsRegularFile(path) ? 1 : 0;
            });
            if (existing != (n + 1) / 2)
                std::printf("    unexpected: %zu of %zu files exist\n", existing, n);
            time(8, [&] {
                window.findChild<QAction*>(QStringLiteral("actClearNonExisting1"))->trigger();
                view->viewport()->repaint();
            });
            window.Program().LoadSettingsAndList(system + "Files.vrl");
            time(9, [&] { window.ApplicationEnding(); });
            window.hide();
        }
    }
    // The whole time, not per entry: showing must not depend on the length at all.
    const auto wholeRatio = [&](std::size_t op) {
        std::vector<double> ratios;
        for (int round = 0; round < kScalingRounds; ++round)
            ratios.push_back(perEntry[op][2][round] * static_cast<double>(counts[2])
                / (perEntry[op][0][round] * static_cast<double>(counts[0])));
        std::printf("    whole %s: %.2f ms at 1k, %.2f ms at 100k (medians)\n", names[op],
            Summarise(perEntry[op][0]).Median * static_cast<double>(counts[0]) * 1e3,
            Summarise(perEntry[op][2]).Median * static_cast<double>(counts[2]) * 1e3);
        return Summarise(ratios);
    };
    Print("whole time to show, 100k / 1k entries (goal: at most 1.2)", wholeRatio(1),
        "window.show() and the first paint of the list's viewport, the list already loaded (FormCreate\n"
        "    before it), the caches evicted before, per round the 100k window against the 1k window of the\n"
        "    same round");
    Print("whole time to scroll one page, 100k / 1k entries (goal: at most 1.2)", wholeRatio(5),
        "Page Down in the list and the repaint it causes, the caches evicted before; per round the median of\n"
        "    21 pages, each to rows not drawn before, the 100k window against the 1k one");
    std::printf("per-entry cost (microseconds) at 1k / 10k / 100k, and 100k / 1k (goal: at most 1.5):\n");
    for (std::size_t op = 0; op < kOps; ++op) {
        double median[3];
        for (std::size_t c = 0; c < 3; ++c)
            median[c] = Summarise(perEntry[op][c]).Median * 1e6;
        std::printf("  %-22s %9.4f %9.4f %9.4f   ratio %.2f\n", names[op], median[0], median[1], median[2],
            median[2] / median[0]);
    }
    std::printf("    includes: each operation on the real main window (offscreen), with the repaint it causes; load is\n"
                "    FormCreate (settings and list file read, view reset, selection of every third row restored);\n"
                "    save is the close request's save of the list file; existence checks alone is the reference for\n"
                "    Clear non existing: the same paths checked on disk just before it, half of them missing.\n");
    Print("memory per entry at 100k, bytes beyond its two strings (goal: at most 300)", Summarise(bytesPerEntry),
        "heap (main arena, mallinfo2) grown by load and show, over the entry count, less the name and path\n"
        "    lengths: the list's entries, the strings' blocks and allocator overhead, the view's row layout and the\n"
        "    restored selection (every third row its own range)");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "--thumbnails")
        return MakeThumbnails(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::string scratch = std::filesystem::temp_directory_path().string() + "/vistrello-bench-listview";
    std::filesystem::create_directories(scratch);
    // The window's own figures decode every picture in every round, as they
    // always did: a file where the shared thumbnails' folder would be makes
    // that cache neither read nor written (and the user's own stays untouched).
    const std::string cacheHome = scratch + "/cache-without-thumbnails";
    std::filesystem::create_directories(cacheHome);
    std::fclose(std::fopen((cacheHome + "/thumbnails").c_str(), "wb"));
    qputenv("XDG_CACHE_HOME", cacheHome.c_str());
    QApplication application(argc, argv);
    WarmUp(scratch);
    if (argc >= 2 && std::string(argv[1]) == "--scaling") {
        Scaling(scratch);
        return 0;
    }
    if (argc >= 2 && std::string(argv[1]) == "--memory") {
        ThumbnailMemory(scratch);
        return 0;
    }
    const auto photos = CameraPictures(scratch + "/photos");
    if (argc >= 2 && std::string(argv[1]) == "--throughput") {
        Throughput(argv[0], photos, scratch);
        return 0;
    }
    Responsiveness(photos);
    if (argc >= 2 && std::string(argv[1]) == "--responsiveness")
        return 0;
    Throughput(argv[0], photos, scratch);
    Scaling(scratch);
    ThumbnailMemory(scratch);
    return 0;
}
