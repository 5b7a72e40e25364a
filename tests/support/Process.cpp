/*
 * Starts programs with posix_spawn, collects their output through pipes, and waits for or stops
 * them by polling. RunProcess chains the steps: start, read both pipes to their end, then wait for
 * the exit code. Callers of StartProcess own the returned read ends and must have the child reaped
 * through WaitForExit or StopProcess.
 */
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

pid_t StartProcess(
    const std::vector<std::string>& argv, const std::vector<std::string>& environment, int* outputFd, int* errorFd)
{
    std::vector<std::string> variables;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        // The '=' stays in the name so that only whole names match: "AB=2" does not replace "A=1".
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
    // These pointers lead into the strings of `variables`, which must not change from here until
    // the spawn.
    for (auto& v : variables)
        env.push_back(v.data());
    env.push_back(nullptr);

    // Per stream: the pipe, and where its read end goes.
    struct Redirect {
        int stream;
        int* readEnd;
        int fds[2] = {-1, -1};
    };
    Redirect redirects[2] = {{1, outputFd}, {2, errorFd}};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    for (auto& r : redirects) {
        if (r.readEnd == nullptr)
            continue;
        // Close-on-exec keeps both original ends out of the child; only the copy made by dup2
        // survives there as its stream.
        if (::pipe2(r.fds, O_CLOEXEC) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            throw std::runtime_error("pipe failed");
        }
        posix_spawn_file_actions_adddup2(&actions, r.fds[1], r.stream);
    }
    pid_t pid = 0;
    // The error number is the return value; posix_spawnp does not report through errno.
    const int error = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up its write ends whether or not the start worked. While it held one, a
    // reader would never see the end of the output.
    for (auto& r : redirects) {
        if (r.readEnd == nullptr)
            continue;
        ::close(r.fds[1]);
        *r.readEnd = r.fds[0];
        if (error != 0)
            ::close(r.fds[0]);
    }
    if (error != 0)
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
    return pid;
}

std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        // A process ended by SIGKILL (9) gives 137.
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // Also reached when there is no such child to wait for, for instance because it was
        // already reaped.
        if (done < 0 && errno != EINTR)
            return std::nullopt;
        // Tested after waitpid, so even a timeout of 0 notices a process that has already ended.
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        ::usleep(10000);
    }
}

namespace {

// Both pipes read as they fill, so neither writer waits on the other.
void ReadToEnd(int outputFd, std::string* output, int errorFd, std::string* errorOutput)
{
    struct Stream {
        int fd;
        std::string* text;
    };
    Stream streams[2] = {{outputFd, output}, {errorFd, errorOutput}};
    for (const Stream& stream : streams) {
        if (stream.text != nullptr)
            stream.text->clear();
    }
    for (;;) {
        pollfd fds[2];
        Stream* polled[2];
        nfds_t count = 0;
        // A descriptor of -1 marks a stream that was not asked for or has ended; when both are -1
        // the loop is done.
        for (Stream& stream : streams) {
            if (stream.fd >= 0) {
                fds[count] = {stream.fd, POLLIN, 0};
                polled[count++] = &stream;
            }
        }
        if (count == 0)
            return;
        if (::poll(fds, count, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        for (nfds_t i = 0; i < count; ++i) {
            // Any event leads to a read, not just POLLIN: a hang-up without data shows as a read
            // of 0, which closes the stream.
            if (fds[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0)
                polled[i]->text->append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                polled[i]->fd = -1;
            }
        }
    }
}

} // namespace

int RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment, std::string* output,
    std::string* errorOutput)
{
    int outputFd = -1, errorFd = -1;
    const pid_t pid = StartProcess(argv, environment, output != nullptr ? &outputFd : nullptr,
        errorOutput != nullptr ? &errorFd : nullptr);
    // Reading comes before waiting, because a child blocked on a full pipe would never exit. The
    // 30 s below therefore start once the requested streams have closed.
    ReadToEnd(outputFd, output, errorFd, errorOutput);
    if (const auto code = WaitForExit(pid, std::chrono::seconds(30)))
        return *code;
    ::kill(pid, SIGKILL);
    // Collects the killed process so that no zombie remains.
    WaitForExit(pid, std::chrono::seconds(5));
    throw std::runtime_error(argv[0] + " did not end");
}

std::string ReadLine(int fd, int timeoutMs)
{
    std::string line;
    char c = 0;
    for (;;) {
        pollfd p {fd, POLLIN, 0};
        // The timeout starts anew for each byte, and running out drops what was read so far. At
        // the end of the pipe the unfinished line is returned instead.
        if (::poll(&p, 1, timeoutMs) <= 0)
            return "";
        if (::read(fd, &c, 1) != 1 || c == '\n')
            return line;
        line += c;
    }
}

void StopProcess(pid_t pid)
{
    // kill would take 0 as the caller's own process group and -1 as every process it may signal.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    if (!WaitForExit(pid, std::chrono::seconds(5))) {
        ::kill(pid, SIGKILL);
        WaitForExit(pid, std::chrono::seconds(5));
    }
}

// Signal 0 only probes for existence, so an ended child still counts as running until it is
// reaped.
bool IsRunning(pid_t pid) { return ::kill(pid, 0) == 0; }

} // namespace testsupport
