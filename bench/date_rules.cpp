// One tick of the calendar rules over a Settings.ini holding 20 rules, none
// due: the timer's one parse of the section against reading each key through
// IniFile (every read reads and parses the whole file again). A third run
// with a damaged "Count" of 2000000000 must cost what the sane one does.

#include "main/logic/DateRules.h"
#include "platform/ini/IniFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

// Builds small ini files in one temporary folder, times a rule check over them in three benchmarks
// and prints two ratios of their CPU times. Each benchmark writes its own file before its timed
// loop, so that file creation is not measured. The reporter gathers the times by benchmark name as
// runs are reported and divides them once all are done. The folder is made on first use, shared by
// all the benchmarks and removed at the end of main.
constexpr int kRules = 20;
// 6 May 2023, 12:00 UTC: no rule below is due.
const auto kNow = std::chrono::system_clock::from_time_t(1683374400);

// The count goes in as text, independent of the kRules entries actually written, which lets a
// caller state a number the section does not hold.
std::string MakeSettings(const std::string& count)
{
    std::string text = "[Options]\r\nInterval=600\r\nRandom=1\r\n[DefiniteDate]\r\nCount=" + count + "\r\n";
    for (int i = 0; i < kRules; ++i) {
        const std::string n = std::to_string(i);
        text += "Cmd" + n + "=20th of each month\r\nDay" + n + "=20\r\nMonth" + n + "=-2\r\nHour" + n + "=-2\r\n";
        text += "LastChangeDayOfMonth" + n + "=-2\r\n";
    }
    return text;
}

// The static's initialiser runs once, so every caller gets the same folder, and the trailing slash
// lets a file name be appended directly.
const std::string& Folder()
{
    static const std::string folder = [] {
        // A writable array, because mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/bench_date_rules.XXXXXX";
        if (!mkdtemp(tmpl))
            std::abort();
        return std::string(tmpl) + "/";
    }();
    return folder;
}

std::string WriteSettings(const std::string& name, const std::string& count)
{
    const std::string path = Folder() + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const std::string text = MakeSettings(count);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
}

void TickTimer(benchmark::State& state, const std::string& count)
{
    // The count is part of the file name, so the sane and the damaged run use separate files.
    platform::IniFile ini(WriteSettings("Settings" + count + ".ini", count));
    int cycles = 0;
    DateRuleTimer timer(ini, [&] { ++cycles; }, [] { return kNow; });
    for (auto _ : state)
        timer.Tick();
    // A rule that fired would have added other work to the timing, so the run is reported as an
    // error.
    if (cycles != 0)
        state.SkipWithError("a rule fired");
}

// Reference: the same tick with every key read through IniFile.
void TickPerKeyReads(benchmark::State& state)
{
    platform::IniFile ini(WriteSettings("SettingsRef.ini", "20"));
    // One pass makes 101 reads: the count, then five keys for each of 20 rules.
    for (auto _ : state) {
        const int count = ini.ReadInteger("DefiniteDate", "Count", 0);
        int due = 0;
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            const std::string text = ini.ReadString("DefiniteDate", "Cmd" + n, "");
            const int day = ini.ReadInteger("DefiniteDate", "Day" + n, -1);
            const int month = ini.ReadInteger("DefiniteDate", "Month" + n, -1);
            const int hour = ini.ReadInteger("DefiniteDate", "Hour" + n, -1);
            const int marker = ini.ReadInteger("DefiniteDate", "LastChangeDayOfMonth" + n, -2);
            // RecogniseKind stands first in the && chain, so its cost is paid for every rule; Day
            // is 20, so day == 6 fails and due stays 0.
            due += RecogniseKind(text, TDateInfo{day, month, hour}) == DateRuleKind::Monthly && day == 6 && marker != day;
        }
        // Keeps the compiler from discarding the otherwise unused result.
        benchmark::DoNotOptimize(due);
    }
}

void BM_TickReference(benchmark::State& state) { TickPerKeyReads(state); }
void BM_Tick(benchmark::State& state) { TickTimer(state, "20"); }
void BM_TickDamagedCount(benchmark::State& state) { TickTimer(state, "2000000000"); }
BENCHMARK(BM_TickReference);
BENCHMARK(BM_Tick);
BENCHMARK(BM_TickDamagedCount);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // Keyed by name; a later run of the same name replaces the earlier time.
        for (const auto& run : runs)
            m_cpuTime[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // A benchmark left out by a filter reads as 0 here, and then no ratio is printed.
        const double reference = m_cpuTime["BM_TickReference"];
        if (reference <= 0)
            return;
        std::printf("date_rules: tick / per-key reads = %.3f\n", m_cpuTime["BM_Tick"] / reference);
        std::printf("date_rules: damaged count / sane count = %.3f\n", m_cpuTime["BM_TickDamagedCount"] / m_cpuTime["BM_Tick"]);
    }

private:
    std::map<std::string, double> m_cpuTime;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove_all(Folder());
    return 0;
}
