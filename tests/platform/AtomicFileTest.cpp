#include "platform/fs/AtomicFile.h"
#include "platform/system/Paths.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The id of a process that has ended (and been reaped).
pid_t EndedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

void WriteAged(const std::string& path, std::time_t secondsAgo)
{
    testsupport::WriteFile(path, "half a file");
    const timespec times[2] = {{::time(nullptr) - secondsAgo, 0}, {::time(nullptr) - secondsAgo, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

TEST(AtomicFile, StaleTemporariesOfEndedWritersAreSweptAndNothingElse)
{
    const std::string folder = testsupport::MakeFolder("System");
    const std::string dead = std::to_string(EndedProcess());
    const std::string alive = std::to_string(::getpid());
    const struct {
        std::string name;
        std::time_t age;
        bool removed;
    } rows[] = {
        {".Files.vrl.tmp-" + dead + "-0", 600, true},
        {".WallPaper.bmp.tmp-" + dead + "-17", 3600, true},
        {".Files.vrl.tmp-" + alive + "-0", 600, false},
        {".Files.vrl.tmp-" + dead + "-1", 0, false}, // may be another system's writer, still busy
        {"Files.vrl.tmp-" + dead + "-0", 600, false},
        {".Files.vrl.tmp-" + dead + "-", 600, false},
        {".Files.vrl.tmp-x" + dead + "-0", 600, false},
        {".Files.vrl.tmp-" + dead + "-0.bak", 600, false},
        {"Files.vrl", 600, false},
    };
    for (const auto& r : rows)
        WriteAged(folder + r.name, r.age);
    const std::string subfolder = folder + ".Settings.ini.tmp-" + dead + "-2";
    ::mkdir(subfolder.c_str(), 0755);

    platform::RemoveStaleTemporaries(folder);
    for (const auto& r : rows)
        EXPECT_EQ(platform::FileExists(folder + r.name), !r.removed) << r.name;
    EXPECT_TRUE(platform::FileExists(subfolder));
}

} // namespace
