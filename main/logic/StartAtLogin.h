#pragma once
// "Start at login": the autostart entry "Vistrello" (see
// platform/registry/AutostartEntry.h) is the whole state; nothing in
// Settings.ini records it.

#include <string>

namespace StartAtLogin {

// Whether the program starts at login. An entry another copy of the program
// wrote counts; a disabled one does not.
bool IsSet();

// Removes the entry when set; otherwise writes one that starts
// `executablePath`, in place of a disabled one. When the entry could not be
// written or removed: the file or folder that failed and the system's
// reason ("<folder> (Not a directory)"); empty when done.
std::string Toggle(const std::string& executablePath);

} // namespace StartAtLogin
