/*
 * Checks a named lock that lives as long as the object Acquire returns: who gets it, when it is
 * freed, and what neither signals nor child processes may do to it. Most checks run inside one
 * process, by asking again while an earlier result is alive. The signal test needs a second
 * process, which is forked first and kept in step through two pipes, with its state read from
 * /proc.
 */
#include "platform/system/FileLock.h"

#include "platform/system/Paths.h"
#include "tests/support/Process.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

using platform::FileLock;
using namespace std::chrono_literals;

TEST(FileLock, OneHolderAtATimeUntilReleased)
{
    {
        const auto first = FileLock::Acquire("Driftglow", FileLock::Wait::UntilFree);
        ASSERT_TRUE(first);
        EXPECT_TRUE(platform::FileExists(platform::PrivateRuntimeFolder() + "/Driftglow.lock"));
        // The asker is the process that already holds the lock, and it must still be refused.
        // Classic fcntl record locks belong to the process and would let this second call through.
        EXPECT_FALSE(FileLock::Acquire("Driftglow", FileLock::Wait::No));
        EXPECT_TRUE(FileLock::Acquire("Other", FileLock::Wait::No));
    }
    EXPECT_TRUE(FileLock::Acquire("Driftglow", FileLock::Wait::No));
}

TEST(FileLock, RefusesNamesThatAreNoPlainFileName)
{
    // The explicit length 9 keeps the NUL and the text after it (3 + 1 + 5); without it the string
    // would end at "cut".
    const std::string refused[] = {"", "../escape", "sub/name", std::string("cut\0short", 9)};
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(FileLock::Acquire(name, FileLock::Wait::No));
        EXPECT_FALSE(FileLock::Acquire(name, FileLock::Wait::UntilFree));
        EXPECT_FALSE(FileLock::IsHeld(name));
    }
    // Where the names would have landed had "../" been followed or the name been cut at its NUL.
    EXPECT_FALSE(platform::FileExists(platform::RuntimeFolder() + "/escape.lock"));
    EXPECT_FALSE(platform::FileExists(platform::PrivateRuntimeFolder() + "/cut.lock"));
}

TEST(FileLock, IsHeldAsksWithoutTaking)
{
    EXPECT_FALSE(FileLock::IsHeld("startup"));
    auto held = FileLock::Acquire("startup", FileLock::Wait::No);
    ASSERT_TRUE(held);
    EXPECT_TRUE(FileLock::IsHeld("startup"));
    EXPECT_FALSE(FileLock::IsHeld("other"));
    held.reset();
    EXPECT_FALSE(FileLock::IsHeld("startup"));
    EXPECT_TRUE(FileLock::Acquire("startup", FileLock::Wait::No));
}

// The state letter of /proc/PID/stat: 'S' while it sleeps in a wait, 'Z' once
// it has ended.
char ProcessState(pid_t pid)
{
    // The program name stands in parentheses and may itself hold spaces or a ')', so the last ')'
    // is the one to look for. In "12 (a) b) S 1" the state follows it by two characters. Text
    // without that shape gives '?'.
    const std::string stat = testsupport::ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t name = stat.rfind(')');
    return name != std::string::npos && name + 2 < stat.size() ? stat[name + 2] : '?';
}

// A signal handler gets no argument of ours, so the pipe end reaches it through this global, set
// in the child before the handler is installed.
int g_reportFd = -1;

void ReportSignal(int)
{
    const char signalled = 's';
    [[maybe_unused]] const ssize_t written = ::write(g_reportFd, &signalled, 1);
}

// A signal breaks a blocking lock call off with EINTR; the wait goes on.
TEST(FileLock, WaitingOutlastsSignalsAndEndsWhenTheHolderLetsGo)
{
    // The waiter is forked before the lock is taken: a child forked later
    // would share the holder's descriptor, and with it the lock.
    int go[2];
    int report[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(report), 0);
    const pid_t waiter = ::fork();
    if (waiter == 0) {
        g_reportFd = report[1];
        struct sigaction action {};
        action.sa_handler = ReportSignal; // without SA_RESTART
        ::sigaction(SIGUSR1, &action, nullptr);
        char byte = 0;
        // The echo tells the parent that the child has passed its read and goes on to Acquire.
        // Exit code 2 means the handshake broke, 1 that no lock was returned, 0 that it was. _exit
        // keeps the child from running the test program's exit handlers.
        if (::read(go[0], &byte, 1) != 1 || ::write(report[1], &byte, 1) != 1)
            ::_exit(2);
        ::_exit(FileLock::Acquire("startup", FileLock::Wait::UntilFree) ? 0 : 1);
    }
    // Whatever fails below, the waiter does not outlive the test.
    bool reaped = false;
    // Used as a scope guard: the deleter frees nothing but stops the child, also when an ASSERT
    // returns early. The child holds its own copy of go[1], so closing the parent's end would not
    // wake it from its read. Once reaped, its pid may belong to another process and must not be
    // signalled.
    const std::unique_ptr<const pid_t, std::function<void(const pid_t*)>> stopWaiter(&waiter, [&](const pid_t* pid) {
        if (!reaped)
            testsupport::StopProcess(*pid);
    });
    ::close(go[0]);
    ::close(report[1]);
    auto held = FileLock::Acquire("startup", FileLock::Wait::No);
    ASSERT_TRUE(held);
    char byte = 'g';
    ASSERT_EQ(::write(go[1], &byte, 1), 1);
    ::close(go[1]);
    // Told, the waiter does nothing but wait for the lock.
    ASSERT_EQ(::read(report[0], &byte, 1), 1);
    // The signal has to arrive while the child sleeps in the lock call; sent earlier, it would
    // interrupt nothing.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return ProcessState(waiter) == 'S'; }));

    ASSERT_EQ(::kill(waiter, SIGUSR1), 0);
    // The handler's byte proves that the signal was delivered before the state is looked at again.
    ASSERT_EQ(::read(report[0], &byte, 1), 1);
    ::close(report[0]);
    // Either state ends the polling, so a child that gave up is reported at once by the next
    // check. It stays 'Z' because nobody has reaped it yet.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return ProcessState(waiter) == 'S' || ProcessState(waiter) == 'Z'; }));
    EXPECT_EQ(ProcessState(waiter), 'S') << "the signal ended the wait";
    EXPECT_TRUE(FileLock::IsHeld("startup"));

    held.reset();
    const auto exitCode = testsupport::WaitForExit(waiter, 10s);
    reaped = exitCode.has_value();
    EXPECT_EQ(exitCode, 0);
}

TEST(FileLock, AProgramTheHolderStartsDoesNotKeepIt)
{
    auto held = FileLock::Acquire("Driftglow", FileLock::Wait::No);
    ASSERT_TRUE(held);
    const pid_t program = testsupport::StartProcess({"sleep", "30"});
    held.reset();
    // Polled, because a freshly forked child can hold a copy of the descriptor until it executes
    // its program. After that the lock must be free although "sleep" is still running.
    EXPECT_TRUE(testsupport::WaitUntil([] { return !FileLock::IsHeld("Driftglow"); }));
    EXPECT_TRUE(FileLock::Acquire("Driftglow", FileLock::Wait::No));
    testsupport::StopProcess(program);
}

} // namespace
