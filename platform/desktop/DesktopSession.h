#pragma once
// Chooses the desktop backend for a session. The environment is a parameter,
// not read behind the caller's back, so tests pick the session they want and
// children we start (pcmanfm, swaybg, swaymsg) inherit exactly that.

#include "platform/desktop/Desktop.h"

#include <map>
#include <memory>
#include <string>

namespace platform {

using SessionEnvironment = std::map<std::string, std::string>;

// The environment of this process.
SessionEnvironment CurrentEnvironment();
// A variable's value; empty when it is not set.
std::string EnvironmentValue(const SessionEnvironment& env, const char* name);

enum class DesktopKind { Gnome, Cinnamon, Mate, Plasma, Xfce, Lxqt, Lxde, Sway, WlrootsSwaybg, X11Root, None };

// Reads XDG_CURRENT_DESKTOP (a colon-separated list, first known token wins,
// letter case ignored), then DESKTOP_SESSION, GDMSESSION and
// XDG_SESSION_DESKTOP; then SWAYSOCK, WAYLAND_DISPLAY (another wlroots
// compositor) and DISPLAY (plain X11).
DesktopKind DetectDesktop(const SessionEnvironment& env);
// "GNOME", "X11 root window" and so on, for diagnostics.
const char* DesktopKindName(DesktopKind kind);

// The backend for the session; never null. Keep it for the program's life:
// backends remember the previous picture's file (and swaybg its process) so
// the next change can release it. With no session at all, every change throws.
// The detecting form names the backend and the variables behind the choice
// in the diagnostic log (platform/system/DebugLog).
std::unique_ptr<Desktop> CreateDesktop(const SessionEnvironment& env);
std::unique_ptr<Desktop> CreateDesktop(DesktopKind kind, const SessionEnvironment& env);

// The file:// URI of an absolute path, every byte escaped as GLib does it.
// Throws DesktopError for a path that has none.
std::string FileUri(const std::string& path);

} // namespace platform
