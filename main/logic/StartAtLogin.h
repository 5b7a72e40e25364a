#pragma once
// "Start at login": the Run value "Vistrello" (an XDG autostart entry, see
// platform/registry/AutostartEntry.h) is the whole state; nothing in
// Settings.ini records it.

#include <optional>
#include <string>

namespace StartAtLogin {

// Whether the program starts at login; nullopt when the Run key cannot be
// opened (the check mark then keeps its last state). An entry another copy
// of the program wrote counts; a disabled one does not.
std::optional<bool> IsSet();

// Removes the value when set, otherwise writes it: `executablePath` in double
// quotes. Does nothing when the Run key cannot be opened. False when the
// entry could not be written or removed.
bool Toggle(const std::string& executablePath);

} // namespace StartAtLogin
