#pragma once
// Where the programs keep their files.

#include <string>
#include <string_view>

namespace platform {

// Full path of the running executable.
std::string ExecutablePath();
// The folder holding it, with a trailing '/'.
std::string ExecutableFolder();
// "System/" beside the executable, with a trailing '/': every data file of
// the main program lives there.
std::string SystemFolderFor(const std::string& executableFolder);

// The XDG config folder, from its variable or its default under $HOME, no
// trailing '/'.
std::string ConfigHome();
// $XDG_RUNTIME_DIR, else a 0700 folder of the user's own under /tmp.
std::string RuntimeFolder();
// "Vistrello" inside it: 0700, owned by this user and no link, so only this
// user reaches the sockets and locks kept there. Created on first use; empty
// when no such folder can be had.
std::string PrivateRuntimeFolder();

// Creates the folder and its parents; false when that failed.
bool MakeFolders(const std::string& path, unsigned mode = 0755);
bool FileExists(const std::string& path);
bool IsRegularFile(const std::string& path);

// The executable regular file called `name` in the first folder of
// `searchPath` (a PATH value; nullptr stands for "/usr/local/bin:/usr/bin:/bin")
// that holds one. Empty and relative entries are skipped, so the current
// folder never decides what runs. Empty when there is none.
std::string FindOnPath(std::string_view name, const char* searchPath);

} // namespace platform
