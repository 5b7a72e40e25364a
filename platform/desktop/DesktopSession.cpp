/*
 * Turns environment variables into a desktop backend. CreateDesktop(env) asks DetectDesktop for
 * the kind, logs it and passes it to the other CreateDesktop, which builds the object. Detection
 * first looks for a desktop's name, splitting each variable with KindOfList and matching with
 * KindOfToken, and only then goes by which display variables are set. Lookups go through
 * EnvironmentValue, so an unset variable and an empty one count the same. FileUri stands apart, a
 * helper for backends that must name the picture by URI.
 */
#include "platform/desktop/DesktopSession.h"

#include <glib.h>

#include "platform/desktop/GSettingsDesktop.h"
#include "platform/desktop/ServiceDesktops.h"
#include "platform/desktop/X11RootDesktop.h"
#include "platform/system/DebugLog.h"
#include "platform/text/AsciiCase.h"

#include <optional>

extern char** environ;

namespace platform {

namespace {

// Matches the whole token, not a part of it. No value means "keep looking", so an unknown name
// does not end the detection.
std::optional<DesktopKind> KindOfToken(const std::string& token, const SessionEnvironment& env)
{
    const std::string t = AsciiLowercase(token);
    if (t == "gnome" || t == "ubuntu" || t == "unity" || t == "budgie" || t == "gnome-classic" || t == "gnome-xorg")
        return DesktopKind::Gnome;
    if (t == "x-cinnamon" || t == "cinnamon")
        return DesktopKind::Cinnamon;
    if (t == "mate")
        return DesktopKind::Mate;
    if (t == "kde" || t == "plasma" || t == "plasmawayland" || t == "plasmax11") {
        // Plasma 4 and older had no shell scripting of this kind.
        const std::string version = EnvironmentValue(env, "KDE_SESSION_VERSION");
        // "4" gives 4 < 5 and is turned down, "5" and "6" pass. An unset version passes too, while
        // text that is no number reads as 0 and is turned down.
        if (!version.empty() && std::atoi(version.c_str()) < 5)
            return std::nullopt;
        return DesktopKind::Plasma;
    }
    if (t == "xfce" || t == "xubuntu")
        return DesktopKind::Xfce;
    if (t == "lxqt")
        return DesktopKind::Lxqt;
    if (t == "lxde" || t == "lubuntu")
        return DesktopKind::Lxde;
    if (t == "sway")
        return DesktopKind::Sway;
    return std::nullopt;
}

std::optional<DesktopKind> KindOfList(const std::string& list, const SessionEnvironment& env)
{
    std::size_t start = 0;
    // With "pop:GNOME" (9 characters) the first round takes "pop" and sets start to 4, the second
    // takes "GNOME" and matches. Had it not, start would be 10 and the loop over. An empty list
    // gives one empty token, which matches nothing.
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        if (const auto kind = KindOfToken(list.substr(start, end - start), env))
            return kind;
        start = end + 1;
    }
    return std::nullopt;
}

} // namespace

std::string EnvironmentValue(const SessionEnvironment& env, const char* name)
{
    const auto it = env.find(name);
    return it != env.end() ? it->second : std::string();
}

SessionEnvironment CurrentEnvironment()
{
    SessionEnvironment env;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string entry = *e;
        const auto equals = entry.find('=');
        // Splits at the first '=', so "A=b=c" becomes "A" with the value "b=c". An entry without
        // '=' is left out, and of two entries with one name emplace keeps the first.
        if (equals != std::string::npos)
            env.emplace(entry.substr(0, equals), entry.substr(equals + 1));
    }
    return env;
}

DesktopKind DetectDesktop(const SessionEnvironment& env)
{
    // A variable that is unset or holds no known name passes the search on to the next. A Plasma 4
    // session on plain X11 thus gets through all four and ends at X11Root.
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "GDMSESSION", "XDG_SESSION_DESKTOP"}) {
        if (const auto kind = KindOfList(EnvironmentValue(env, name), env))
            return *kind;
    }
    // Must come before WAYLAND_DISPLAY, which a sway session has set as well; the other way round
    // sway would be taken for a plain wlroots compositor.
    if (!EnvironmentValue(env, "SWAYSOCK").empty())
        return DesktopKind::Sway;
    // On Wayland the X root window is only XWayland's, which nobody sees.
    if (!EnvironmentValue(env, "WAYLAND_DISPLAY").empty())
        return DesktopKind::WlrootsSwaybg;
    if (!EnvironmentValue(env, "DISPLAY").empty())
        return DesktopKind::X11Root;
    return DesktopKind::None;
}

const char* DesktopKindName(DesktopKind kind)
{
    switch (kind) {
    case DesktopKind::Gnome: return "GNOME";
    case DesktopKind::Cinnamon: return "Cinnamon";
    case DesktopKind::Mate: return "MATE";
    case DesktopKind::Plasma: return "Plasma";
    case DesktopKind::Xfce: return "XFCE";
    case DesktopKind::Lxqt: return "LXQt";
    case DesktopKind::Lxde: return "LXDE";
    case DesktopKind::Sway: return "sway";
    case DesktopKind::WlrootsSwaybg: return "swaybg";
    case DesktopKind::X11Root: return "X11 root window";
    case DesktopKind::None: break;
    }
    return "none";
}

namespace {

// Stands in where there is nothing to draw on, so callers need no null check and learn of it as a
// DesktopError from the change itself.
class NoDesktop : public Desktop {
public:
    void SetWallpaper(const WallpaperRequest&) override { throw DesktopError("there is no desktop session"); }
};

} // namespace

std::unique_ptr<Desktop> CreateDesktop(DesktopKind kind, const SessionEnvironment& env)
{
    switch (kind) {
    case DesktopKind::Gnome:
        return std::make_unique<GSettingsDesktop>(GSettingsFlavour::Gnome, env);
    case DesktopKind::Cinnamon:
        return std::make_unique<GSettingsDesktop>(GSettingsFlavour::Cinnamon, env);
    case DesktopKind::Mate:
        return std::make_unique<GSettingsDesktop>(GSettingsFlavour::Mate, env);
    case DesktopKind::Plasma:
        return std::make_unique<PlasmaDesktop>(env);
    case DesktopKind::Xfce:
        return std::make_unique<XfceDesktop>(env);
    case DesktopKind::Lxqt:
        return std::make_unique<PcmanfmDesktop>(true, env);
    case DesktopKind::Lxde:
        return std::make_unique<PcmanfmDesktop>(false, env);
    case DesktopKind::Sway:
        return std::make_unique<SwayDesktop>(env);
    case DesktopKind::WlrootsSwaybg:
        return std::make_unique<SwaybgDesktop>(env);
    case DesktopKind::X11Root:
        // Takes the display name alone, not the environment; it is empty if a caller picks this
        // kind without DISPLAY set.
        return std::make_unique<X11RootDesktop>(EnvironmentValue(env, "DISPLAY"));
    case DesktopKind::None:
        break;
    }
    return std::make_unique<NoDesktop>();
}

std::unique_ptr<Desktop> CreateDesktop(const SessionEnvironment& env)
{
    const DesktopKind kind = DetectDesktop(env);
    std::string line = std::string("desktop backend: ") + DesktopKindName(kind);
    // The first separator opens the bracket and the later ones are commas, giving "desktop
    // backend: GNOME (XDG_CURRENT_DESKTOP=GNOME, DESKTOP_SESSION=gnome, ...)".
    const char* separator = " (";
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "WAYLAND_DISPLAY", "DISPLAY"}) {
        line.append(separator).append(name).append("=").append(EnvironmentValue(env, name));
        separator = ", ";
    }
    DebugLog(line + ")");
    return CreateDesktop(kind, env);
}

std::string FileUri(const std::string& path)
{
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
    if (uri == nullptr) {
        // Copied out first, since g_error_free takes the text with it.
        const std::string message = error->message;
        g_error_free(error);
        throw DesktopError("cannot make a URI of " + path + ": " + message);
    }
    std::string result = uri;
    g_free(uri);
    return result;
}

} // namespace platform
