/*
 * Launches helper programs with posix_spawn and sees them through to their end. RunProgram adds a
 * polling wait to StartProgram and turns to StopProgram at the deadline. A caller of StartProgram
 * alone gets the bare pid and must have the child reaped itself, for which StopProgram serves.
 * Failures to start or to finish well come out as DesktopError.
 */
#include "platform/desktop/ChildProcess.h"

#include "platform/system/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

std::string FindProgram(const std::string& name, const SessionEnvironment& env)
{
    if (name.find('/') != std::string::npos)
        return name;
    const auto path = env.find("PATH");
    std::string found = FindOnPath(name, path != env.end() ? path->second.c_str() : nullptr);
    if (found.empty())
        throw DesktopError(name + " was not found");
    return found;
}

} // namespace

pid_t StartProgram(const std::vector<std::string>& argv, const SessionEnvironment& env)
{
    if (argv.empty())
        throw DesktopError("no program to start");
    const std::string program = FindProgram(argv[0], env);

    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : env)
        envStrings.push_back(name + "=" + value);
    // The pointers are taken in a second pass, once envStrings is complete: while it grows, its
    // strings may move and earlier pointers would dangle.
    std::vector<char*> envp;
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number; it does not report through errno.
    if (error != 0)
        throw DesktopError("cannot start " + program + ": " + std::strerror(error));
    return pid;
}

void RunProgram(const std::vector<std::string>& argv, const SessionEnvironment& env, std::chrono::milliseconds timeout)
{
    const pid_t pid = StartProgram(argv, env);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            throw DesktopError(argv[0] + " could not be waited for");
        // Checked after waitpid, so even a zero timeout looks at the child once.
        if (std::chrono::steady_clock::now() >= deadline) {
            StopProgram(pid);
            throw DesktopError(argv[0] + " did not finish in time");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A program ended by a signal has no exit status, so WIFEXITED comes first.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw DesktopError(argv[0] + " failed");
}

void StopProgram(pid_t pid)
{
    // To kill, 0 means our whole process group and -1 every process we may signal.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int status = 0;
    // A short grace period, then it goes for good.
    for (int i = 0; i < 100; ++i) {
        // Also leaves on -1, when there is no such child to wait for. Once reaped, the number may
        // belong to another process, which SIGKILL must not hit.
        if (::waitpid(pid, &status, WNOHANG) != 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    // SIGKILL cannot be caught, so this blocking wait is for reaping; without it a zombie would
    // stay.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace platform
