/*
 * Works out where the programs keep their configuration, cache and runtime files, and supplies the
 * folder and file checks this needs. Usable environment values win over built-in defaults.
 * PrivateRuntimeFolder builds on RuntimeFolder, which itself falls back to a folder under
 * CacheHome, and an empty string passes failure up that chain. Nothing is cached, so each call
 * sees the current environment and disk.
 */
#include "platform/system/Paths.h"

#include "platform/fs/PathParts.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr)
        return pw->pw_dir;
    return "/tmp";
}

namespace {

std::string XdgFolder(const char* variable, const char* fallbackUnderHome)
{
    // The base-directory rules ignore relative values.
    if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/')
        return value;
    return HomeFolder() + fallbackUnderHome;
}

// A folder only this user reaches: checked with lstat (a link is refused,
// never followed), owned by this user, nothing for group or others.
bool IsPrivateFolder(const std::string& path)
{
    struct stat st {};
    // The mask 077 covers the group and other bits: 0700 passes, while 0750 leaves 050 and is
    // refused.
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// `path` made if missing and given back when it is private; empty otherwise.
std::string OwnPrivateFolder(const std::string& path)
{
    ::mkdir(path.c_str(), 0700);
    // The result of mkdir is not needed: whether the folder was just made, was there before or
    // could not be made, this check decides.
    return IsPrivateFolder(path) ? path : std::string();
}

} // namespace

std::string ExecutablePath()
{
    char buffer[PATH_MAX];
    // readlink adds no terminating NUL, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}

std::string ExecutableFolder()
{
    return std::string(FolderPart(ExecutablePath()));
}

std::string SystemFolderFor(const std::string& executableFolder)
{
    return executableFolder + "System/";
}

std::string ConfigHome() { return XdgFolder("XDG_CONFIG_HOME", "/.config"); }

std::string CacheHome() { return XdgFolder("XDG_CACHE_HOME", "/.cache"); }

std::string RuntimeFolder()
{
    if (const char* value = std::getenv("XDG_RUNTIME_DIR"); value != nullptr && value[0] == '/' && IsPrivateFolder(value))
        return value;
    // Not in /tmp: another user could take any name there first.
    const std::string cache = CacheHome();
    if (!MakeFolders(cache, 0700))
        return {};
    return OwnPrivateFolder(cache + "/vistrello-runtime");
}

std::string PrivateRuntimeFolder()
{
    const std::string base = RuntimeFolder();
    return base.empty() ? std::string() : OwnPrivateFolder(base + "/Vistrello");
}

bool MakeFolders(const std::string& path, unsigned mode)
{
    if (path.empty())
        return false;
    std::size_t pos = 0;
    // Searching from pos + 1 skips a leading '/'. For "/home/u/.cache" the loop makes "/home" and
    // "/home/u", and the mkdir after it makes the full path.
    while ((pos = path.find('/', pos + 1)) != std::string::npos) {
        const std::string part = path.substr(0, pos);
        if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
            return false;
    }
    if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
        return false;
    // EEXIST is also what mkdir reports when a plain file has the name, so the type is checked
    // here. stat follows links, so a link to a folder is accepted.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
        errno = ENOTDIR;
    return S_ISDIR(st.st_mode);
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FindOnPath(std::string_view name, const char* searchPath)
{
    const std::string_view folders = searchPath != nullptr ? searchPath : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // With "/usr/bin::bin" the entries are "/usr/bin", "" and "bin", and the last two are skipped
    // for lacking a leading '/'. After the last entry start is 14, past the size of 13, which ends
    // the loop.
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string_view::npos)
            end = folders.size();
        const std::string_view folder = folders.substr(start, end - start);
        if (folder.starts_with('/')) {
            std::string candidate(folder);
            candidate.append("/").append(name);
            if (IsRegularFile(candidate) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

} // namespace platform
