#pragma once
// The shell: ShellOpen, StartProgram.

#include <string_view>

namespace VslTools {

// The shell's default action on a user's file or an address: `target` opens
// with the desktop's default application and is never executed, whatever it
// holds (a native program saved as "holiday.jpg" opens in the picture
// viewer, if at all). `parameters` and `folder` as the shell takes them: the
// opener takes no parameters, a relative target is found in `folder`.
// `showCommand` (SW_ value) has no counterpart on Linux desktops and is not
// used. The result is ignored: nothing is reported when nothing opens.
void ShellOpen(std::string_view target, std::string_view parameters, std::string_view folder, int showCommand);

// Starts one of our own programs (the main program from the screensaver, the
// restart) with `parameters` split at blanks, never interpreted by a shell.
// Only a native executable at `program` starts; nothing else is started in
// its place. Failures are ignored like ShellOpen's.
void StartProgram(std::string_view program, std::string_view parameters);

} // namespace VslTools
