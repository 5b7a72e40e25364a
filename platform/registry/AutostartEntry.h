#pragma once
// The Run key's values as XDG autostart entries: value "<name>" is the
// desktop entry $XDG_CONFIG_HOME/autostart/<name>.desktop, and the value's
// data, a program path in double quotes, is that entry's Exec line. The
// value exists exactly when the entry does and is not disabled (Hidden=true
// or X-GNOME-Autostart-enabled=false, as desktops' settings write it); a
// disabled entry is replaced by the next write.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::string AutostartFolder();

// The entry's file, or empty for a name that is no plain file name.
std::string AutostartEntryPath(std::string_view name);

// Writes the entry, creating the autostart folder. `commandLine` is a
// program path, with or without the enclosing double quotes; the path is
// escaped so that nothing in it (blanks, quotes, "$", backquotes, "%",
// backslashes, line breaks) reaches the launcher as anything but the path.
// False when the entry could not be written.
bool WriteAutostartEntry(std::string_view name, std::string_view commandLine);

// The program path of the entry's Exec line, in double quotes; nullopt when
// there is no entry or it is disabled. An entry without an Exec line gives "".
std::optional<std::string> ReadAutostartEntry(std::string_view name);

// True when no entry is left.
bool RemoveAutostartEntry(std::string_view name);

} // namespace platform
