#pragma once
// Installing Driftglow where screensaver daemons find it, and removing it:
// the program copied into the per-user data folder (the installed file, whose
// existence is the whole state), a desktop entry in applications/screensavers/
// there (read by the MATE and XFCE daemons), and one line in the programs:
// list of ~/.xscreensaver when the user has that file.

#include <optional>
#include <string>
#include <string_view>

namespace ScreensaverInstall {

// ON-DISK: Vistrello/Driftglow.scr in $XDG_DATA_HOME (else ~/.local/share).
std::string InstalledScreensaverPath();
// ON-DISK: applications/screensavers/vistrello-driftglow.desktop there.
std::string DesktopEntryPath();
// ~/.xscreensaver.
std::string XScreensaverSettingsPath();

bool IsInstalled();

enum class Status {
    Done,
    SourceMissing,
    // Nothing was installed; no half file is left at the installed path.
    CopyFailed,
    // Installed, but `Path` (the desktop entry or ~/.xscreensaver) could not be written.
    NotRegistered,
    // `Path` is still there (or still lists the screensaver).
    NotRemoved,
};
struct Result {
    Status Outcome = Status::Done;
    std::string Path;
};

// Copies `source` over the installed file (through a temporary file renamed
// into place, so a running copy is never overwritten in place and a failed
// copy leaves nothing) and registers it.
Result Install(const std::string& source);
// Removes the installed file and its registrations.
Result Remove();

// The desktop entry for `installedPath`.
std::string DesktopEntry(const std::string& installedPath);
// ~/.xscreensaver's bytes with one programs: line for `installedPath` added
// at the top of the list; unchanged when the list names it already, and an
// entry written by an earlier version (the path in single quotes) rewritten
// where it stands. nullopt when there is no multi-line programs: list to add to.
std::optional<std::string> WithProgramAdded(std::string_view settings, const std::string& installedPath);
// The bytes without the programs: lines that run `installedPath`; every other
// byte kept.
std::string WithProgramRemoved(std::string_view settings, const std::string& installedPath);

} // namespace ScreensaverInstall
