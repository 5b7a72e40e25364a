/*
 * Chooses the folder for the program's data files and looks files up in it and in an installed
 * one. ResolveSystemFolders takes the folder beside the executable unless UntrustedBecause gives a
 * reason against it, and otherwise one under DataHome. WithShipped then adds the installed folder
 * where it exists and differs. FindSystemFile and ListSystemFiles search that pair, and a file in
 * the own folder hides a shipped one of the same name. Both folder strings must end in '/',
 * because file names are appended to them directly.
 */
#include "platform/system/SystemFolder.h"

#include "platform/fs/PathParts.h"
#include "platform/system/DebugLog.h"
#include "platform/system/Paths.h"
#include "platform/text/AsciiCase.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Removes "." and ".." segments by text, as the folder may not exist.
std::string Normalise(std::string_view path)
{
    // "/opt/v/bin/../share" becomes "/opt/v/share/": ".." removes the "bin" kept before it, and at
    // the root it removes nothing. The result starts and ends with '/', so an empty path gives
    // "/".
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string_view part : parts)
        result.append("/").append(part);
    return result + "/";
}

std::vector<std::string> NamesEndingIn(const std::string& folder, std::string_view extension)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        // The name must be longer than the extension, so a file called just ".ini" is not listed
        // for ".ini", while "a.INI" is listed as "a".
        if (name.size() <= extension.size()
            || !EqualsIgnoringAsciiCase(name.substr(name.size() - extension.size()), extension)
            || !IsRegularFile(folder + std::string(name)))
            continue;
        names.emplace_back(name.substr(0, name.size() - extension.size()));
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

std::string InstalledDataFolderFor(const std::string& executableFolder)
{
    return Normalise(executableFolder + "../share/vistrello/System");
}

std::string DataHome()
{
    // The base-directory rules ignore relative values.
    if (const char* value = std::getenv("XDG_DATA_HOME"); value != nullptr && value[0] == '/')
        return value;
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr && *home != '\0' ? home : "/tmp") + "/.local/share";
}

namespace {

SystemFolders WithShipped(std::string own, const std::string& executableFolder)
{
    SystemFolders folders {std::move(own), {}};
    // Both sides are in normalised form, so a plain text comparison can tell that they name the
    // same folder. In that case shipped stays empty and the lookups search one folder.
    if (std::string shipped = InstalledDataFolderFor(executableFolder);
        IsFolder(shipped) && Normalise(folders.own) != shipped)
        folders.shipped = std::move(shipped);
    return folders;
}

} // namespace

std::string UntrustedBecause(const std::string& folder)
{
    // With the trailing '/' left on, lstat would follow a link to the folder behind it instead of
    // reporting the link.
    const std::string withoutSlash = folder.substr(0, folder.size() - 1);
    const uid_t self = ::geteuid();
    struct stat st {};
    if (::lstat(withoutSlash.c_str(), &st) != 0)
        return "there is none";
    if (!S_ISDIR(st.st_mode))
        return "it is not a folder";
    if (st.st_uid != self)
        return "another user owns it";
    if ((st.st_mode & 022) != 0)
        return "group or others may write to it";
    // Whoever may write the folder holding it may put another in its place.
    struct stat parent {};
    const std::string holder(FolderPart(withoutSlash));
    // Root is accepted as owner here, though not for the folder itself. A root-owned holder with
    // mode 0755 passes; one with 01777 is refused, as the sticky bit is not considered.
    if (::stat(holder.c_str(), &parent) != 0 || (parent.st_uid != self && parent.st_uid != 0)
        || (parent.st_mode & 022) != 0)
        return "the folder holding it is open to other users";
    // The effective rights decide: they are what a later write runs with.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return "it is read-only";
    return {};
}

SystemFolders ResolveSystemFolders(const std::string& executableFolder)
{
    const std::string beside = SystemFolderFor(executableFolder);
    const std::string untrusted = UntrustedBecause(beside);
    if (untrusted.empty())
        return WithShipped(beside, executableFolder);
    DebugLog("System folder " + beside + " not used: " + untrusted);
    std::string own = DataHome() + "/Vistrello/System/";
    // Mode 0700 also goes to parents that have to be made. The path is returned even when making
    // it failed.
    MakeFolders(own.substr(0, own.size() - 1), 0700);
    return WithShipped(std::move(own), executableFolder);
}

SystemFolders SystemFoldersFor(std::string own)
{
    return WithShipped(std::move(own), ExecutableFolder());
}

std::string FindSystemFile(const SystemFolders& folders, std::string_view name)
{
    std::string own = folders.own + std::string(name);
    // The own path is also the answer when the file is in neither folder, so a returned path does
    // not prove that the file exists.
    if (folders.shipped.empty() || FileExists(own))
        return own;
    std::string shipped = folders.shipped + std::string(name);
    return FileExists(shipped) ? shipped : own;
}

std::vector<std::string> ListSystemFiles(const SystemFolders& folders, std::string_view extension)
{
    std::vector<std::string> names = NamesEndingIn(folders.own, extension);
    if (folders.shipped.empty())
        return names;
    // Shipped names are appended behind the sorted own ones, so the binary search must stay within
    // this first part. Own "a", "c" and shipped "b", "c" give "a", "c", "b": the whole list is not
    // sorted.
    const std::size_t ownCount = names.size();
    for (std::string& name : NamesEndingIn(folders.shipped, extension)) {
        if (!std::binary_search(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(ownCount), name))
            names.push_back(std::move(name));
    }
    return names;
}

} // namespace platform
