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

// $HOME, else the account's home folder, no trailing '/'.
std::string HomeFolder();
// The XDG config folder, from its variable or its default under $HOME, no
// trailing '/'.
std::string ConfigHome();
// The XDG cache folder the same way ($XDG_CACHE_HOME, else ~/.cache).
std::string CacheHome();
// $XDG_RUNTIME_DIR when it is private to this user (owned by the user,
// nothing for group or others, no link), else "vistrello-runtime" under the
// XDG cache folder, made and checked the same way. Empty when neither is
// private: another user must never reach what is kept there.
std::string RuntimeFolder();
// "Vistrello" inside it, with the same checks, so only this user reaches the
// sockets and locks kept there. Created on first use; empty when no such
// folder can be had.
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
