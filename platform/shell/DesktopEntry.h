#pragma once
// Reading and writing the few parts of freedesktop.org desktop entries the
// programs need: the autostart entry and the screensaver's entry.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A string value as a desktop entry holds it: backslash and control
// characters escaped.
std::string DesktopEntryString(std::string_view text);

// One argument of an Exec value: in double quotes, "\" before the characters
// that stay special inside them, "%" doubled so no launcher takes it for a
// field code, then escaped as a string. Nothing in `argument` (blanks,
// quotes, "$", backquotes, line breaks) reaches the launcher as anything but
// that one argument.
std::string DesktopEntryExecArgument(std::string_view argument);

// The first argument of an Exec value as read from the file (string escapes
// still in it): undoes DesktopEntryExecArgument and reads the unquoted form
// other writers use.
std::string FirstExecArgument(std::string_view execValue);

// The value of `key` in the [Desktop Entry] group, as written (escapes kept);
// nullopt when the key is not there.
std::optional<std::string> DesktopEntryValue(std::string_view entry, std::string_view key);

} // namespace platform
