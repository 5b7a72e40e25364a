#pragma once
// Where the main program's data files live. A portable copy (the build tree,
// an unpacked folder) keeps them in a writable "System/" beside the
// executable; an installed program writes to a per-user folder and reads the
// files it ships (language files, mask images, the screensaver) from
// <prefix>/share/vistrello/System/, found relative to the executable so the
// installed tree can move.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct SystemFolders {
    // Where every file is written and looked up first; trailing '/'.
    std::string own;
    // The installed read-only files; trailing '/'. Empty when there is no
    // such folder or it is `own` itself.
    std::string shipped;
};

// <executableFolder>/../share/vistrello/System/, normalised, whether it
// exists or not.
std::string InstalledDataFolderFor(const std::string& executableFolder);

// $XDG_DATA_HOME, else ~/.local/share; no trailing '/'.
std::string DataHome();

// Why a System folder ("/.../System/") cannot be trusted with this user's
// files; empty when it can: a real folder (no link) this user owns and may
// write, that neither group nor others may write, held in a folder only
// this user or root may write (as ssh's strict modes check a key folder).
// Anyone else able to write there could plant links that turn our writes
// onto the user's files, or a program Create Screensaver would install.
std::string UntrustedBecause(const std::string& folder);

// "System/" beside the executable when it can be trusted (above);
// otherwise $XDG_DATA_HOME/Vistrello/System/, created when missing (a
// failure to create it is left to the first write to report), and the
// reason goes to the debug log. `shipped` is the installed data folder when
// it exists.
SystemFolders ResolveSystemFolders(const std::string& executableFolder);

// `own` with the installed data folder of the running executable, when
// that exists and is not `own`.
SystemFolders SystemFoldersFor(std::string own);

// `own + name` when that exists, else `shipped + name` when that exists,
// else `own + name`: a user's copy of a shipped file wins.
std::string FindSystemFile(const SystemFolders& folders, std::string_view name);

// The names of the regular files of `own` and then of `shipped` that end in
// `extension` (letter case ignored), that ending removed; each folder's
// names in byte order, a shipped name also present in `own` left out.
std::vector<std::string> ListSystemFiles(const SystemFolders& folders, std::string_view extension);

} // namespace platform
