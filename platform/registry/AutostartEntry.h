#pragma once
// XDG autostart entries: entry "<name>" is the desktop entry
// $XDG_CONFIG_HOME/autostart/<name>.desktop, which the session starts at
// login. An entry counts only while it is enabled: one switched off in the
// desktop's settings (Hidden=true or X-GNOME-Autostart-enabled=false) does
// not start anything, reads as no entry and is replaced by the next write.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::string AutostartFolder();

// The entry's file, or empty for a name that is no plain file name.
std::string AutostartEntryPath(std::string_view name);

// Writes the entry that starts `program`, creating the autostart folder. The
// path is escaped so that nothing in it (blanks, quotes, "$", backquotes,
// "%", backslashes, line breaks) reaches the launcher as anything but the
// path. False when the entry could not be written; errno tells why.
bool WriteAutostartEntry(std::string_view name, std::string_view program);

// The program the entry starts (the first argument of its Exec line); nullopt
// when there is no entry or it is disabled. An entry without an Exec line
// gives "".
std::optional<std::string> ReadAutostartEntry(std::string_view name);

// True when no entry is left; otherwise errno tells why.
bool RemoveAutostartEntry(std::string_view name);

} // namespace platform
