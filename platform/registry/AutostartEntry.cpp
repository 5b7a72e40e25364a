/*
 * Keeps one desktop entry per name in the autostart folder, with no state outside the files.
 * Writing, reading and removing all get their path from AutostartEntryPath, whose empty result
 * marks an unusable name. The program path that WriteAutostartEntry quotes into the Exec line is
 * unquoted by ReadAutostartEntry, so it survives the round trip.
 */
#include "platform/registry/AutostartEntry.h"

#include "platform/fs/AtomicFile.h"
#include "platform/shell/DesktopEntry.h"
#include "platform/system/Paths.h"
#include "platform/text/AsciiCase.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

namespace {

// A desktop-entry boolean; desktops write "true" and "false", older ones
// capitalised.
bool IsTrue(const std::optional<std::string>& value)
{
    return value && EqualsIgnoringAsciiCase(*value, "true");
}
bool IsFalse(const std::optional<std::string>& value)
{
    return value && EqualsIgnoringAsciiCase(*value, "false");
}

// An entry the user switched off in the desktop's settings: session managers
// skip it, so it must not count as set.
bool IsDisabled(std::string_view entry)
{
    // A missing key is neither true nor false, so an entry with neither key counts as enabled.
    return IsTrue(DesktopEntryValue(entry, "Hidden")) || IsFalse(DesktopEntryValue(entry, "X-GNOME-Autostart-enabled"));
}

} // namespace

std::string AutostartFolder()
{
    return ConfigHome() + "/autostart";
}

std::string AutostartEntryPath(std::string_view name)
{
    // The name becomes one path component; a slash in it would lead to another folder.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos)
        return {};
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20)
            return {};
    }
    return AutostartFolder() + "/" + std::string(name) + ".desktop";
}

bool WriteAutostartEntry(std::string_view name, std::string_view program)
{
    const std::string path = AutostartEntryPath(name);
    if (path.empty()) {
        // No system call has failed at this point, so errno is set by hand for the caller to read.
        errno = EINVAL;
        return false;
    }
    if (!MakeFolders(AutostartFolder(), 0700))
        return false;
    const std::string entry = "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name="
        + DesktopEntryString(name) + "\nExec=" + DesktopEntryExecArgument(program)
        // The installed icon carries the program's name in lower case.
        + "\nIcon=" + AsciiLowercase(name) + "\nTerminal=false\n";
    try {
        WriteFileAtomically(path, entry);
        return true;
    } catch (const FileWriteError& error) {
        // Turns the exception back into the errno convention the caller relies on.
        errno = error.Error();
        return false;
    }
}

std::optional<std::string> ReadAutostartEntry(std::string_view name)
{
    const std::string path = AutostartEntryPath(name);
    if (path.empty() || !FileExists(path))
        return std::nullopt;
    std::string entry;
    ReadWholeFile(path, entry);
    if (IsDisabled(entry))
        return std::nullopt;
    const auto exec = DesktopEntryValue(entry, "Exec");
    // The empty string keeps an entry without a command apart from no entry at all.
    if (!exec)
        return std::string();
    return FirstExecArgument(*exec);
}

bool RemoveAutostartEntry(std::string_view name)
{
    const std::string path = AutostartEntryPath(name);
    // Such a name can never have been written, so there is nothing to remove.
    if (path.empty())
        return true;
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

} // namespace platform
