/*
 * Checks two rules of atomic writing: whose symbolic links a write may follow, and which leftover
 * temporaries a sweep may delete. The link test runs the three ways of writing against a link
 * owned by someone else and expects the target to stay unchanged. The sweep test lays out files
 * that differ in name, age and writer's process id, runs the sweep once and compares what is left.
 */
#include "platform/fs/AtomicFile.h"
#include "platform/system/Paths.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The id of a process that has ended (and been reaped).
pid_t EndedProcess()
{
    const pid_t child = ::fork();
    // The child leaves through _exit, so it neither runs the test program's exit handlers nor
    // flushes its copied output buffers.
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// The times are set after the write, since writing would set the modification time to now again.
void WriteAged(const std::string& path, std::time_t secondsAgo)
{
    testsupport::WriteFile(path, "half a file");
    const timespec times[2] = {{::time(nullptr) - secondsAgo, 0}, {::time(nullptr) - secondsAgo, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

TEST(AtomicFile, ALinkIsFollowedOnlyWhenThisUserMadeIt)
{
    const std::string folder = testsupport::MakeFolder("shared");
    const std::string notes = testsupport::MakeFolder("home") + "notes.txt";
    const std::string link = folder + "Startup.ini";
    testsupport::WriteFile(notes, "notes");
    ASSERT_EQ(::symlink(notes.c_str(), link.c_str()), 0);
    platform::WriteFileAtomically(link, "ours");
    EXPECT_EQ(testsupport::ReadFile(notes), "ours");

    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a link to another user";
    // lchown changes the owner of the link itself; chown would follow it to the notes.
    ASSERT_EQ(::lchown(link.c_str(), 4242, 4242), 0);
    // The middle case writes nothing, so the refusal has to come while the writer is being
    // constructed.
    const std::function<void()> writes[] = {
        [&] { platform::WriteFileAtomically(link, "planted"); },
        [&] { platform::AtomicFileWriter writer(link); },
        [&] { platform::ReplaceFileLocked(link, [](const std::string& old) { return old + "[Section]"; }); },
    };
    for (const auto& write : writes) {
        try {
            write();
            ADD_FAILURE() << "wrote through another user's link";
        } catch (const platform::FileWriteError& error) {
            EXPECT_EQ(error.Error(), ELOOP);
        }
    }
    EXPECT_EQ(testsupport::ReadFile(notes), "ours");
    struct stat st {};
    // The link must still be a link: a refused write may not replace it with a regular file
    // either.
    EXPECT_TRUE(::lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode));
}

// A removable name is a dot, the target's name, ".tmp-", a process id, a dash and a number. The
// kept rows each break one condition: a living writer, a file too young, or a name that departs
// from this form.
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
