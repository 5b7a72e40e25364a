#include "tests/support/Process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

pid_t Start(const std::vector<std::string>& argv, int* outputFd)
{
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outputFd != nullptr) {
        if (::pipe2(pipeFds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (outputFd != nullptr) {
        ::close(pipeFds[1]);
        *outputFd = pipeFds[0];
    }
    if (error != 0)
        throw std::runtime_error("cannot start " + argv[0]);
    return pid;
}

std::string ReadLine(int fd, int timeoutMs)
{
    std::string line;
    char c = 0;
    for (;;) {
        pollfd p {fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return "";
        if (::read(fd, &c, 1) != 1)
            return line;
        if (c == '\n')
            return line;
        line += c;
    }
}

int Run(const std::vector<std::string>& argv, std::string* output)
{
    int fd = -1;
    const pid_t pid = Start(argv, output != nullptr ? &fd : nullptr);
    if (output != nullptr) {
        output->clear();
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
            if (n > 0)
                output->append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Stop(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

bool IsRunning(pid_t pid) { return ::kill(pid, 0) == 0; }

} // namespace testsupport
