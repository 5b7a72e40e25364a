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
// `executablePath`, in place of a disabled one. False when the entry could
// not be written or removed.
bool Toggle(const std::string& executablePath);

} // namespace StartAtLogin
