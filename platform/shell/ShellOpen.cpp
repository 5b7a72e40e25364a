/*
 * Opens targets through xdg-open and starts native programs as processes detached from this one.
 * The two command builders decide what would run, and an empty command means nothing can.
 * StartDetached runs a command and forgets it, while ShellOpenWatched leaves a watcher process
 * whose exit code OpenOutcomeOf later turns into a result. Argument arrays are built before any
 * fork, since the children may not allocate memory.
 */
#include "platform/shell/ShellOpen.h"

#include "platform/system/DebugLog.h"
#include "platform/system/Paths.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// The execute bit alone says little: removable and Windows volumes set it on
// every file, so a script there is not taken for one of our programs.
bool IsNativeProgram(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0)
        return false;
    // O_NONBLOCK keeps the open from hanging should the path name a FIFO by now.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    char magic[4] = {};
    // A file shorter than four bytes gives a short read and so fails the test.
    const bool elf = ::read(fd, magic, sizeof magic) == sizeof magic && magic[0] == 0x7f && magic[1] == 'E'
        && magic[2] == 'L' && magic[3] == 'F';
    ::close(fd);
    return elf;
}

// Quotes have no meaning here: a quoted word with a blank inside becomes two words. After the last
// word `end` is npos, which makes substr take the rest and ends the loop.
std::vector<std::string> SplitAtBlanks(const std::string& text)
{
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t begin = text.find_first_not_of(" \t", pos);
        if (begin == std::string::npos)
            break;
        const std::size_t end = text.find_first_of(" \t", begin);
        words.push_back(text.substr(begin, end - begin));
        pos = end;
    }
    return words;
}

// Runs in the forked child: only async-signal-safe calls from here on.
[[noreturn]] void ExecDetached(const char* program, char* const* argv, const char* folder)
{
    // The signal mask and ignored signals survive exec, so both are reset or the program would
    // inherit them. sigaction fails for SIGKILL and SIGSTOP, which does no harm.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        sigaction(sig, &defaults, nullptr);
    // A session of its own cuts the program off from this process's terminal and its signals.
    setsid();
    if (folder != nullptr && chdir(folder) != 0)
        _exit(127);
    // Standard input, output and error stay open; every descriptor from 3 up is closed.
    close_range(3, ~0U, 0);
    execv(program, argv);
    _exit(127);
}

// The command must not be empty, which both callers check. argv points into its strings, so they
// must stay unchanged until the fork.
void StartDetached(std::vector<std::string> command, const std::string& folder)
{
    std::vector<char*> argv;
    for (auto& word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const char* workingFolder = folder.empty() ? nullptr : folder.c_str();

    // Fork twice: the middle child ends at once and is reaped here, so the
    // program becomes the init process's child and never our zombie.
    const pid_t middle = ::fork();
    if (middle < 0) {
        DebugLog("nothing started for \"" + command.front() + "\": cannot start a process");
        return;
    }
    if (middle == 0) {
        const pid_t program = fork();
        if (program == 0)
            ExecDetached(argv[0], argv.data(), workingFolder);
        _exit(0);
    }
    // The middle child exits right after its own fork, so this wait is short; it does not tell
    // whether the program started.
    while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// The watcher's exit codes.
constexpr int kOpened = 0;
constexpr int kNotOpened = 1;

// Runs in the forked watcher: only async-signal-safe calls from here on.
[[noreturn]] void WatchOpener(char* const* argv, std::chrono::milliseconds patience)
{
    // The watcher itself never calls exec, so close-on-exec does nothing for it. Without this it
    // would keep inherited descriptors, such as a lock's, open while it waits.
    close_range(3, ~0U, 0);
    const pid_t opener = fork();
    if (opener < 0)
        _exit(kNotOpened);
    if (opener == 0)
        ExecDetached(argv[0], argv, nullptr);
    const timespec pause {0, 50'000'000};
    // Time is counted in steps of 50 ms: a patience of 120 ms checks at about 0, 50 and 100 ms and
    // then reports success. With zero patience the opener is not checked at all.
    for (auto waited = std::chrono::milliseconds(0); waited < patience; waited += std::chrono::milliseconds(50)) {
        int status = 0;
        const pid_t ended = waitpid(opener, &status, WNOHANG);
        if (ended == opener)
            _exit(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? kOpened : kNotOpened);
        if (ended < 0 && errno != EINTR)
            _exit(kNotOpened);
        nanosleep(&pause, nullptr);
    }
    // Still running: the opener waits for the program it started. It goes on
    // as the init process's child.
    _exit(kOpened);
}

} // namespace

std::vector<std::string> ShellOpenCommand(const std::string& target)
{
    if (target.empty())
        return {};
    const std::string opener = FindOnPath("xdg-open", std::getenv("PATH"));
    if (opener.empty())
        return {};
    // The "./" keeps a target such as "-x" from being read as an option.
    return {opener, target[0] == '-' ? "./" + target : target};
}

std::vector<std::string> StartProgramCommand(const std::string& program, const std::string& parameters,
    const std::string& folder)
{
    if (program.empty())
        return {};
    // With the folder "/opt/x", "tool" becomes "/opt/x/tool"; an absolute program path ignores the
    // folder.
    const std::string located = program[0] != '/' && !folder.empty() ? folder + "/" + program : program;
    if (!IsNativeProgram(located))
        return {};
    std::vector<std::string> command {located};
    for (auto& word : SplitAtBlanks(parameters))
        command.push_back(std::move(word));
    return command;
}

void ShellOpen(const std::string& target, const std::string& folder)
{
    std::vector<std::string> command = ShellOpenCommand(target);
    if (command.empty()) {
        DebugLog("nothing opened for \"" + target + "\": " + (target.empty() ? "no target" : "no xdg-open on PATH"));
        return;
    }
    StartDetached(std::move(command), folder);
}

void StartProgram(const std::string& program, const std::string& parameters, const std::string& folder)
{
    std::vector<std::string> command = StartProgramCommand(program, parameters, folder);
    if (command.empty()) {
        DebugLog("not started: \"" + program + "\" is not a program");
        return;
    }
    StartDetached(std::move(command), folder);
}

// Returns the watcher's process id, or -1 when nothing was started. The caller has to poll
// OpenOutcomeOf with it, which also reaps the watcher. Unlike ShellOpen, this leaves the opener in
// the current working folder.
pid_t ShellOpenWatched(const std::string& target, std::chrono::milliseconds patience)
{
    std::vector<std::string> command = ShellOpenCommand(target);
    if (command.empty()) {
        DebugLog("nothing opened for \"" + target + "\": " + (target.empty() ? "no target" : "no xdg-open on PATH"));
        return -1;
    }
    std::vector<char*> argv;
    for (auto& word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t watcher = ::fork();
    if (watcher == 0)
        WatchOpener(argv.data(), patience);
    if (watcher < 0)
        DebugLog("nothing opened for \"" + target + "\": cannot start a process");
    return watcher;
}

// Never blocks. Pass only a process id that ShellOpenWatched returned, not its -1, which waitpid
// takes to mean any child. Once the answer is not Pending the watcher is reaped, so a further call
// would find no such child and report Failed.
OpenOutcome OpenOutcomeOf(pid_t watcher)
{
    int status = 0;
    pid_t ended = -1;
    do {
        ended = ::waitpid(watcher, &status, WNOHANG);
    } while (ended < 0 && errno == EINTR);
    if (ended == 0)
        return OpenOutcome::Pending;
    // A watcher ended by a signal has no exit code and counts as a failure.
    if (ended == watcher && WIFEXITED(status) && WEXITSTATUS(status) == kOpened)
        return OpenOutcome::Opened;
    return OpenOutcome::Failed;
}

} // namespace platform
