#include "tests/support/Process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

pid_t StartProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int* outputFd)
{
    std::vector<std::string> variables;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        const std::string_view name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const auto& v : environment)
            replaced = replaced || v.starts_with(name);
        if (!replaced)
            variables.emplace_back(entry);
    }
    variables.insert(variables.end(), environment.begin(), environment.end());

    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (auto& v : variables)
        env.push_back(v.data());
    env.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outputFd != nullptr) {
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            throw std::runtime_error("pipe failed");
        }
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    }
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (outputFd != nullptr) {
        ::close(pipeFds[1]);
        *outputFd = pipeFds[0];
    }
    if (error != 0) {
        if (outputFd != nullptr)
            ::close(pipeFds[0]);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
    }
    return pid;
}

std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (done < 0 && errno != EINTR)
            return std::nullopt;
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        ::usleep(10000);
    }
}

int RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment, std::string* output)
{
    int fd = -1;
    const pid_t pid = StartProcess(argv, environment, output != nullptr ? &fd : nullptr);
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
    if (const auto code = WaitForExit(pid, std::chrono::seconds(30)))
        return *code;
    ::kill(pid, SIGKILL);
    WaitForExit(pid, std::chrono::seconds(5));
    throw std::runtime_error(argv[0] + " did not end");
}

std::string ReadLine(int fd, int timeoutMs)
{
    std::string line;
    char c = 0;
    for (;;) {
        pollfd p {fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return "";
        if (::read(fd, &c, 1) != 1 || c == '\n')
            return line;
        line += c;
    }
}

void StopProcess(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    if (!WaitForExit(pid, std::chrono::seconds(5))) {
        ::kill(pid, SIGKILL);
        WaitForExit(pid, std::chrono::seconds(5));
    }
}

bool IsRunning(pid_t pid) { return ::kill(pid, 0) == 0; }

} // namespace testsupport
