// Saving 15 calendar rules (60 keys) into a Settings.ini of the usual shape:
// 60 single writes (each locks, reads, replaces and syncs the file) against
// one batch of the same 60 edits (one lock, read, replacement and sync).
// Both run in this process on the same file system, interleaved in random
// order; the ratio is of the medians of wall-clock time, sync waits included.

#include "platform/ini/IniFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kRules = 15;

const std::string& Folder()
{
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench_ini_batch.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return pattern + "/";
    }();
    return folder;
}

std::string MakeSettings()
{
    std::string text = "[Options]\r\nInterval=600\r\nRandom=1\r\nGreyScale=0\r\nStretchLarger=1\r\nStretchSmaller=0\r\n"
                       "UseMask=0\r\nShowImages=1\r\nSaveImage=1\r\nShowTray=1\r\nRes1=1\r\nRes2=1\r\nCurrIndex=12\r\n"
                       "List=/home/user/Pictures/Files.vrl\r\n\r\n[Languages]\r\nCurrLanguage=english\r\n\r\n"
                       "[DefiniteDate]\r\nCount=" + std::to_string(kRules) + "\r\n";
    for (int i = 0; i < kRules; ++i) {
        const std::string n = std::to_string(i);
        text += "Cmd" + n + "=20th of each month\r\nDay" + n + "=20\r\nMonth" + n + "=-2\r\nHour" + n + "=-2\r\n";
    }
    return text;
}

std::string FreshSettings(const std::string& name)
{
    const std::string path = Folder() + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const std::string text = MakeSettings();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
}

// The rule editor's 60 edits, with values that differ from round to round.
template <class Target>
void SaveRules(Target& target, int round)
{
    for (int i = 0; i < kRules; ++i) {
        const std::string n = std::to_string(i);
        target.WriteString("DefiniteDate", "Cmd" + n, round % 2 ? "1st of each month" : "20th of each month");
        target.WriteInteger("DefiniteDate", "Day" + n, 1 + (round + i) % 28);
        target.WriteInteger("DefiniteDate", "Month" + n, -2);
        target.WriteInteger("DefiniteDate", "Hour" + n, -2);
    }
}

void BM_SingleWrites60(benchmark::State& state)
{
    platform::IniFile ini(FreshSettings("Single.ini"));
    int round = 0;
    for (auto _ : state)
        SaveRules(ini, ++round);
}

void BM_OneBatchOf60(benchmark::State& state)
{
    platform::IniFile ini(FreshSettings("Batch.ini"));
    int round = 0;
    for (auto _ : state) {
        platform::IniBatch batch;
        SaveRules(batch, ++round);
        ini.Write(batch);
    }
}

BENCHMARK(BM_SingleWrites60)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OneBatchOf60)->Unit(benchmark::kMillisecond)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration)
                m_times[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto& single = m_times["BM_SingleWrites60"];
        auto& batch = m_times["BM_OneBatchOf60"];
        if (single.empty() || batch.empty())
            return;
        std::sort(single.begin(), single.end());
        std::sort(batch.begin(), batch.end());
        const auto median = [](const std::vector<double>& v) { return v[v.size() / 2]; };
        std::printf("ini_batch: 60 single writes / one batch of 60 = %.1f (median; spread %.1f to %.1f over %zu runs each)\n",
            median(single) / median(batch), single.front() / batch.back(), single.back() / batch.front(), single.size());
    }

private:
    std::map<std::string, std::vector<double>> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    // Repeated and interleaved unless the caller says otherwise, so a slow
    // moment of the disk does not fall on one side only.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=9";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    const auto given = [&](std::string_view flag) {
        return std::any_of(args.begin(), args.end(), [&](const char* a) { return std::string_view(a).starts_with(flag); });
    };
    if (!given("--benchmark_repetitions"))
        args.push_back(repetitions.data());
    if (!given("--benchmark_enable_random_interleaving"))
        args.push_back(interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove_all(Folder());
    return 0;
}
