/*
 * Gives a picture a new time-stamped name in a cache folder, runs a callback on that name and then
 * clears out the other names with the same prefix. Show drives the sequence: MakeFreshName links
 * or copies the file, and RemoveAllBut runs only after the callback has returned, so a failed
 * change leaves the earlier file in place.
 */
#include "platform/desktop/WallpaperFileRotation.h"

#include "platform/fs/PathParts.h"
#include "platform/system/Paths.h"
#include "platform/text/AsciiCase.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::string_view kPrefix = "Wallpaper-";

std::string CacheFolderOf(const SessionEnvironment& env)
{
    // A relative XDG_CACHE_HOME is ignored and HOME decides instead.
    if (const auto it = env.find("XDG_CACHE_HOME"); it != env.end() && !it->second.empty() && it->second[0] == '/')
        return it->second + "/vistrello";
    const auto home = env.find("HOME");
    if (home == env.end() || home->second.empty())
        return ""; // reported when a change needs it
    return home->second + "/.cache/vistrello";
}

bool CopyFile(const std::string& from, const std::string& to)
{
    // O_NONBLOCK keeps open from hanging on a FIFO; fstat on the open descriptor then turns away
    // everything but regular files.
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return false;
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    // O_EXCL makes a taken name fail with EEXIST, which MakeFreshName reads as the cue to try the
    // next stamp.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return false;
    }
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        // write may take fewer bytes than asked, so the loop goes on from `done` until the block
        // is out.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    ::close(in);
    // close can report a delayed write error, so its result counts too.
    if (::close(out) != 0)
        ok = false;
    // A partial copy must not stay behind under a name that looks complete.
    if (!ok)
        ::unlink(to.c_str());
    return ok;
}

} // namespace

WallpaperFileRotation::WallpaperFileRotation(const SessionEnvironment& env) : m_folder(CacheFolderOf(env)) {}

std::string WallpaperFileRotation::MakeFreshName(const std::string& path)
{
    if (!IsRegularFile(path))
        throw DesktopError("not a picture file: " + path);
    if (m_folder.empty() || !MakeFolders(m_folder, 0700))
        throw DesktopError("cannot create " + m_folder);
    const std::string extension = AsciiLowercase(ExtensionPart(path));
    auto stamp = static_cast<unsigned long long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    // A taken name costs one retry with the stamp raised by one; any failure other than EEXIST
    // ends the loop, since another name would not cure it.
    for (int attempt = 0; attempt < 100; ++attempt, ++stamp) {
        char name[32];
        std::snprintf(name, sizeof name, "%016llx", stamp);
        const std::string fresh = m_folder + "/" + std::string(kPrefix) + name + extension;
        // A hard link costs nothing; across file systems, or where links to
        // another user's file are refused, a copy does the same job.
        if (::link(path.c_str(), fresh.c_str()) == 0)
            return fresh;
        if (errno == EEXIST)
            continue;
        if (CopyFile(path, fresh))
            return fresh;
        if (errno != EEXIST)
            break;
    }
    throw DesktopError("cannot make a fresh wallpaper name in " + m_folder);
}

void WallpaperFileRotation::RemoveAllBut(const std::string& keep)
{
    DIR* dir = ::opendir(m_folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const std::string full = m_folder + "/" + name;
        if (name.starts_with(kPrefix) && full != keep)
            ::unlink(full.c_str());
    }
    ::closedir(dir);
}

void WallpaperFileRotation::Show(const std::string& path, const std::function<void(const std::string&)>& show)
{
    const std::string fresh = MakeFreshName(path);
    try {
        show(fresh);
    } catch (...) {
        ::unlink(fresh.c_str());
        throw;
    }
    // Also sweeps names left by an earlier run of the program.
    RemoveAllBut(fresh);
}

} // namespace platform
