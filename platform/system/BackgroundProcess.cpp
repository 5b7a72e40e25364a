/*
 * Spawns a program detached from this one and later polls for its end. Start prepares the argument
 * array, stream redirections and signal settings, spawns, and frees the spawn objects whether or
 * not that worked. The pid it gets goes into the returned object, and Ended uses it to poll and to
 * reap the child.
 */
#include "platform/system/BackgroundProcess.h"

#include "platform/system/DebugLog.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace platform {

std::optional<BackgroundProcess> BackgroundProcess::Start(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return std::nullopt;
    // These pointers borrow the strings in argv, which therefore has to stay unchanged until
    // posix_spawn has returned.
    std::vector<char*> arguments;
    for (const std::string& word : argv)
        arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);

    posix_spawn_file_actions_t streams;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&streams);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&streams, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&streams, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (!DebugLogEnabled())
        posix_spawn_file_actions_addopen(&streams, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // What the starting command inherited from its shell (ignored or blocked
    // signals) is not the started program's.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    // The error comes back as the return value, not through errno. PATH is not searched.
    const int failure = posix_spawn(&pid, arguments.front(), &streams, &attributes, arguments.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&streams);
    if (failure != 0) {
        DebugLog("cannot start " + argv.front());
        return std::nullopt;
    }
    return BackgroundProcess(pid);
}

bool BackgroundProcess::Ended()
{
    if (m_ended)
        return true;
    int status = 0;
    pid_t reaped;
    while ((reaped = ::waitpid(m_pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    // A result of 0 means still running. ECHILD means there is no such child left to wait for,
    // which counts as ended too. Once set, m_ended stops further waits on a pid the kernel may
    // have given to another process.
    m_ended = reaped == m_pid || (reaped < 0 && errno == ECHILD);
    return m_ended;
}

} // namespace platform
