// How long the main thread stops answering while Add Folder searches a large
// tree: the real main window and folder browser (offscreen platform), Add on
// the tree, and a 5 ms probe timer on the main thread recording the longest
// gap between its ticks. Side by side, in alternating rounds, the same probe
// on the same window left idle for as long as the search took.
// Usage: browse_stall TREE ROUNDS
#include "main/ui/TfrmBrowse1.h"
#include "platform/desktop/Desktop.h"
#include "tests/support/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

struct NoDesktop : platform::Desktop {
    void SetWallpaper(const platform::WallpaperRequest&) override {}
};

struct Round {
    double walkStallMs = 0;     // longest gap while the tree was walked
    double handOverStallMs = 0; // the gap holding the one-batch append
    double searchMs = 0;        // Add clicked to entries listed
    double idleStallMs = 0;     // longest gap of the idle window, as long
};

constexpr int kProbeMs = 5;

// Runs the event loop with the probe ticking until `done` says so; returns
// the longest gap. `tick` sees each gap as it comes.
double Probe(const std::function<bool()>& done, const std::function<void(double gapMs)>& tick = {})
{
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(kProbeMs);
    QElapsedTimer clock;
    double longest = 0;
    qint64 last = 0;
    QEventLoop loop;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const double gap = (now - last) / 1e6;
        last = now;
        longest = std::max(longest, gap);
        if (tick)
            tick(gap);
        if (done())
            loop.quit();
    });
    clock.start();
    probe.start();
    loop.exec();
    return longest;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Report(const char* name, const std::vector<double>& values)
{
    std::printf("  %-34s median %8.1f ms  [%.1f .. %.1f]\n", name, Median(values),
        *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TREE ROUNDS\n", argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    const std::string tree = argv[1];
    const int rounds = std::atoi(argv[2]);
    const std::string system = std::filesystem::temp_directory_path() / ("browse_stall_" + std::to_string(::getpid()) + "/");
    std::filesystem::create_directories(system);
    NoDesktop desktop;

    std::vector<Round> results;
    for (int r = 0; r < rounds; ++r) {
        Round round;
        auto window = std::make_unique<testsupport::MainWindow>(system, desktop);
        window->FormCreate(false);
        window->show();
        window->findChild<QAction*>(QStringLiteral("actAddFolder1"))->trigger();
        auto* browser = window->findChild<TfrmBrowse1*>();
        browser->SelectFolder(tree);
        QApplication::processEvents();

        QElapsedTimer searchClock;
        searchClock.start();
        bool walking = true;
        QTimer::singleShot(0, browser, [browser] { browser->findChild<QPushButton*>(QStringLiteral("btnAdd1"))->click(); });
        Probe([&] { return !walking; },
            [&](double gap) {
                if (window->List().Count() == 0) {
                    round.walkStallMs = std::max(round.walkStallMs, gap);
                } else if (walking) {
                    round.handOverStallMs = gap;
                    round.searchMs = searchClock.nsecsElapsed() / 1e6;
                    walking = false;
                }
            });

        // The reference: the same window, idle, probed as long.
        QElapsedTimer idleClock;
        idleClock.start();
        round.idleStallMs = Probe([&] { return idleClock.nsecsElapsed() / 1e6 >= round.searchMs; });
        std::printf("round %d: %zu entries, search %.0f ms, walk stall %.1f ms, hand-over %.1f ms, idle %.1f ms\n", r + 1,
            window->List().Count(), round.searchMs, round.walkStallMs, round.handOverStallMs, round.idleStallMs);
        results.push_back(round);
        browser->close();
        window.reset();
    }
    std::filesystem::remove_all(system);

    const auto column = [&](double Round::*field) {
        std::vector<double> values;
        for (const auto& round : results)
            values.push_back(round.*field);
        return values;
    };
    std::printf("Main-thread stalls, %d ms probe timer, %d rounds:\n", kProbeMs, rounds);
    Report("Add clicked to entries listed", column(&Round::searchMs));
    Report("longest stall while walking", column(&Round::walkStallMs));
    Report("longest stall idle (reference)", column(&Round::idleStallMs));
    Report("one-batch hand-over", column(&Round::handOverStallMs));
    std::printf("  ratio walking/idle %.2fx (median of each)\n",
        Median(column(&Round::walkStallMs)) / std::max(Median(column(&Round::idleStallMs)), 1e-9));
    return 0;
}
