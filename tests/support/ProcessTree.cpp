/*
 * Reads the process table from /proc to find the descendants of a process and to end those a test
 * leaves behind. Each question takes a fresh snapshot, so answers can be outdated as soon as they
 * are given. ProcessTreeGuard uses the same walk for its cleanup.
 */
#include "tests/support/ProcessTree.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace {

struct ProcessStat {
    std::string Name;
    char State = '?';
    pid_t Parent = 0;
};

// /proc/PID/stat: "pid (name) state ppid ...", the name may hold blanks and parentheses.
bool ReadStat(pid_t pid, ProcessStat& stat)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return false;
    // The last ')' ends the name: "7 (a) b) S 1" gives the name "a) b", state S and parent 1.
    const auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    stat.Name = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 1));
    rest >> stat.State >> stat.Parent;
    return static_cast<bool>(rest);
}

std::map<pid_t, ProcessStat> AllProcesses()
{
    std::map<pid_t, ProcessStat> all;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr)
        return all;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        ProcessStat stat;
        // Skips entries that are not numbers, and processes that ended between the listing and the
        // read.
        if (*end == '\0' && pid > 0 && ReadStat(static_cast<pid_t>(pid), stat))
            all.emplace(static_cast<pid_t>(pid), stat);
    }
    ::closedir(proc);
    return all;
}

void ReapEndedChildren()
{
    int status = 0;
    // Stops at 0 (children remain but none has ended) as well as at -1 (no children). It takes any
    // child's status, so a later WaitForExit for that child gets nothing.
    while (::waitpid(-1, &status, WNOHANG) > 0) {
    }
}

} // namespace

std::vector<pid_t> Descendants(pid_t ancestor)
{
    const auto all = AllProcesses();
    std::vector<pid_t> found;
    std::vector<pid_t> parents {ancestor};
    while (!parents.empty()) {
        const pid_t parent = parents.back();
        parents.pop_back();
        for (const auto& [pid, stat] : all) {
            if (stat.Parent == parent) {
                // Ended processes are still searched for children, though they are left out of the
                // result.
                parents.push_back(pid);
                if (stat.State != 'Z' && stat.State != 'X')
                    found.push_back(pid);
            }
        }
    }
    return found;
}

std::string ProcessName(pid_t pid)
{
    ProcessStat stat;
    return ReadStat(pid, stat) ? stat.Name : std::string();
}

pid_t ParentOf(pid_t pid)
{
    ProcessStat stat;
    return ReadStat(pid, stat) ? stat.Parent : 0;
}

bool IsAlive(pid_t pid)
{
    ProcessStat stat;
    return ReadStat(pid, stat) && stat.State != 'Z' && stat.State != 'X';
}

// As subreaper this process inherits orphaned descendants, which would otherwise move to init and
// drop out of the walk.
ProcessTreeGuard::ProcessTreeGuard() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }

ProcessTreeGuard::~ProcessTreeGuard()
{
    const pid_t self = ::getpid();
    // Whatever outlives SIGTERM for 5 s gets SIGKILL; if nothing does, the second round has
    // nothing to signal.
    for (const int signal : {SIGTERM, SIGKILL}) {
        for (const pid_t pid : Descendants(self))
            ::kill(pid, signal);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!Descendants(self).empty() && std::chrono::steady_clock::now() < deadline) {
            ReapEndedChildren();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ReapEndedChildren();
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

} // namespace testsupport
