#include "platform/desktop/ServiceDesktops.h"

#include "platform/desktop/DesktopSession.h"
#include "platform/desktop/ChildProcess.h"
#include "platform/desktop/SessionBus.h"
#include "platform/desktop/X11RootDesktop.h"
#include "platform/system/DebugLog.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// A JavaScript string literal (JSON rules): no byte of the text can end it early.
std::string ScriptString(const std::string& text)
{
    std::string out = "\"";
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// sway's and swaybg's words; "fill" covers the output with the proportions
// kept, "fit" stays inside it. pcmanfm and pcmanfm-qt share the others.
const char* ModeWord(WallpaperStyle style)
{
    switch (style) {
    case WallpaperStyle::Stretch: return "stretch";
    case WallpaperStyle::Fill: return "fill";
    case WallpaperStyle::Fit: return "fit";
    case WallpaperStyle::Centre: break;
    }
    return "center";
}

// "#rrggbb", as sway, swaybg and Plasma take a colour.
std::string ColourText(std::uint32_t colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(colour & 0xFFFFFF));
    return text;
}

// pcmanfm (LXDE) calls covering with the proportions kept "crop". pcmanfm-qt
// 1.2 refuses its own "zoom" over D-Bus (it then shows no picture at all);
// a prepared picture is already cut to the screen's proportions, so fitting
// it covers the screen the same way (a BMP shown from its own file gets bars
// instead of being cut).
const char* PcmanfmModeWord(WallpaperStyle style, bool qt)
{
    if (style == WallpaperStyle::Fill)
        return qt ? "fit" : "crop";
    return ModeWord(style);
}

// Plasma's FillMode is Qt's Image.FillMode: Stretch 0, PreserveAspectFit 1,
// PreserveAspectCrop 2, Pad 6 (centred, unscaled).
int PlasmaFillMode(WallpaperStyle style)
{
    switch (style) {
    case WallpaperStyle::Stretch: return 0;
    case WallpaperStyle::Fit: return 1;
    case WallpaperStyle::Fill: return 2;
    case WallpaperStyle::Centre: break;
    }
    return 6;
}

// xfdesktop's image-style: 1 centred, 3 stretched, 4 scaled (inside, proportions
// kept), 5 zoomed (covering, proportions kept).
int XfceImageStyle(WallpaperStyle style)
{
    switch (style) {
    case WallpaperStyle::Stretch: return 3;
    case WallpaperStyle::Fit: return 4;
    case WallpaperStyle::Fill: return 5;
    case WallpaperStyle::Centre: break;
    }
    return 1;
}

} // namespace

// --- Plasma ------------------------------------------------------------------

std::string PlasmaDesktop::Script(const std::string& path, WallpaperStyle style, std::uint32_t background)
{
    // The URI percent-encodes '#', which Plasma would take as a fragment.
    return "var image = " + ScriptString(FileUri(path)) + ";\n"
        "var fillMode = " + std::to_string(PlasmaFillMode(style)) + ";\n"
        "var colour = " + ScriptString(ColourText(background)) + ";\n"
        "var all = desktops();\n"
        "for (var i = 0; i < all.length; i++) {\n"
        "    var d = all[i];\n"
        "    d.wallpaperPlugin = \"org.kde.image\";\n"
        "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
        "    d.writeConfig(\"Image\", image);\n"
        "    d.writeConfig(\"FillMode\", fillMode);\n"
        "    d.writeConfig(\"Color\", colour);\n"
        "}\n";
}

void PlasmaDesktop::SetWallpaper(const WallpaperRequest& request)
{
    m_files.Show(request.Path, [&](const std::string& fresh) {
        SessionBus bus(m_env);
        // Script errors, locked widgets and kiosk policy come back as D-Bus errors.
        bus.Call("org.kde.plasmashell", "/PlasmaShell", "org.kde.PlasmaShell", "evaluateScript",
            g_variant_new("(s)", Script(fresh, request.Style, request.Background).c_str()), "(s)");
    });
}

// --- XFCE --------------------------------------------------------------------

namespace {

constexpr const char* kXfconfService = "org.xfce.Xfconf";
constexpr const char* kXfconfPath = "/org/xfce/Xfconf";
constexpr const char* kXfconfInterface = "org.xfce.Xfconf";
constexpr const char* kDesktopChannel = "xfce4-desktop";

// The backdrops' property prefixes: ".../workspaceN/" for "last-image", and
// the names used before xfdesktop 4.12, ".../monitorN/" for "image-path".
struct Backdrop {
    std::string Prefix;
    const char* ImageKey;
};

std::vector<Backdrop> ExistingBackdrops(SessionBus& bus)
{
    std::vector<Backdrop> found;
    VariantPtr reply;
    try {
        reply = bus.Call(kXfconfService, kXfconfPath, kXfconfInterface, "GetAllProperties",
            g_variant_new("(ss)", kDesktopChannel, "/backdrop"), "(a{sv})");
    } catch (const DesktopError& error) {
        // A channel nobody has written yet: every connected monitor gets one.
        DebugLog(std::string("XFCE: no backdrops listed yet: ") + error.what());
        return found;
    }
    GVariantIter* iter = nullptr;
    g_variant_get(reply.get(), "(a{sv})", &iter);
    const gchar* name = nullptr;
    GVariant* value = nullptr;
    while (g_variant_iter_loop(iter, "{&sv}", &name, &value)) {
        const std::string property = name;
        for (const char* key : {"last-image", "image-path"}) {
            const std::string suffix = std::string("/") + key;
            if (property.size() > suffix.size() && property.ends_with(suffix))
                found.push_back({property.substr(0, property.size() - suffix.size() + 1), key});
        }
    }
    g_variant_iter_free(iter);
    return found;
}

void SetXfconf(SessionBus& bus, const std::string& property, GVariant* value)
{
    bus.Call(kXfconfService, kXfconfPath, kXfconfInterface, "SetProperty",
        g_variant_new("(ssv)", kDesktopChannel, property.c_str(), value), "()");
}

} // namespace

void XfceDesktop::SetWallpaper(const WallpaperRequest& request)
{
    m_files.Show(request.Path, [&](const std::string& fresh) {
        if (!g_utf8_validate(fresh.c_str(), static_cast<gssize>(fresh.size()), nullptr))
            throw DesktopError("the file name is not UTF-8: " + fresh);
        SessionBus bus(m_env);
        std::vector<Backdrop> backdrops = ExistingBackdrops(bus);
        if (backdrops.empty()) {
            for (const std::string& monitor : ConnectedOutputNames(EnvironmentValue(m_env, "DISPLAY")))
                backdrops.push_back({"/backdrop/screen0/monitor" + monitor + "/workspace0/", "last-image"});
        }
        if (backdrops.empty())
            throw DesktopError("no XFCE backdrop and no connected monitor");
        // The style first, so the picture change that redraws the backdrop finds it.
        const int imageStyle = XfceImageStyle(request.Style);
        for (const Backdrop& b : backdrops) {
            SetXfconf(bus, b.Prefix + "image-style", g_variant_new_int32(imageStyle));
            SetXfconf(bus, b.Prefix + b.ImageKey, g_variant_new_string(fresh.c_str()));
        }
    });
}

// --- pcmanfm and pcmanfm-qt --------------------------------------------------

void PcmanfmDesktop::SetWallpaper(const WallpaperRequest& request)
{
    m_files.Show(request.Path, [&](const std::string& fresh) {
        if (m_qt) {
            if (!g_utf8_validate(fresh.c_str(), static_cast<gssize>(fresh.size()), nullptr))
                throw DesktopError("the file name is not UTF-8: " + fresh);
            SessionBus bus(m_env);
            bus.Call("org.pcmanfm.PCManFM", "/Application", "org.pcmanfm.Application", "setWallpaper",
                g_variant_new("(ss)", fresh.c_str(), PcmanfmModeWord(request.Style, true)), "()");
        } else {
            // Only works while `pcmanfm --desktop` runs; it then exits non-zero.
            RunProgram({"pcmanfm", "--set-wallpaper", fresh, "--wallpaper-mode", PcmanfmModeWord(request.Style, false)},
                m_env, std::chrono::seconds(10));
        }
    });
}

// --- sway --------------------------------------------------------------------

namespace {

constexpr char kSwayMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::uint32_t kRunCommand = 0;
constexpr std::size_t kMaxReply = 1 << 20;

bool SendAll(int fd, const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool ReceiveAll(int fd, void* data, std::size_t size)
{
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Sends one RUN_COMMAND message and returns the JSON reply.
std::string SwayIpcCommand(const std::string& socketPath, const std::string& command)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof address.sun_path)
        throw DesktopError("the sway socket path is too long: " + socketPath);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw DesktopError("cannot open a socket");
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer {fd};
    // Every change restarts swaybg in sway; a generous limit, never a hang.
    const timeval timeout {10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw DesktopError("cannot connect to sway at " + socketPath + ": " + std::strerror(errno));

    std::string message(kSwayMagic, sizeof kSwayMagic);
    const std::uint32_t header[2] = {static_cast<std::uint32_t>(command.size()), kRunCommand};
    message.append(reinterpret_cast<const char*>(header), sizeof header);
    message += command;
    if (!SendAll(fd, message.data(), message.size()))
        throw DesktopError("cannot send to sway");

    char magic[sizeof kSwayMagic];
    std::uint32_t replyHeader[2] = {0, 0};
    if (!ReceiveAll(fd, magic, sizeof magic) || std::memcmp(magic, kSwayMagic, sizeof magic) != 0
        || !ReceiveAll(fd, replyHeader, sizeof replyHeader) || replyHeader[1] != kRunCommand
        || replyHeader[0] > kMaxReply)
        throw DesktopError("sway sent no valid reply");
    std::string reply(replyHeader[0], '\0');
    if (!ReceiveAll(fd, reply.data(), reply.size()))
        throw DesktopError("sway's reply was cut short");
    return reply;
}

// The reply is one {"success": bool, ...} object per command.
void CheckSwayReply(const std::string& reply)
{
    std::size_t at = 0;
    bool any = false;
    while ((at = reply.find("\"success\"", at)) != std::string::npos) {
        at += 9;
        while (at < reply.size() && (reply[at] == ' ' || reply[at] == ':'))
            ++at;
        if (reply.compare(at, 4, "true") != 0)
            throw DesktopError("sway refused the wallpaper: " + reply);
        any = true;
    }
    if (!any)
        throw DesktopError("sway sent an unexpected reply: " + reply);
}

} // namespace

std::string SwayDesktop::Command(const std::string& path, WallpaperStyle style, std::uint32_t background)
{
    // sway splits the command at blanks, ';' and ',' outside double quotes,
    // then runs the path through shell-style word expansion: inside single
    // quotes nothing expands. A quote, a backslash or a control character
    // could escape one of the two, and sway rewrites two blanks in a row
    // before expanding, so such a path is refused.
    for (const unsigned char c : path) {
        if (c == '"' || c == '\'' || c == '\\' || c < 0x20 || c == 0x7f)
            throw DesktopError("the file name cannot be passed to sway safely: " + path);
    }
    if (path.find("  ") != std::string::npos)
        throw DesktopError("the file name cannot be passed to sway safely: " + path);
    return std::string("output * bg \"'") + path + "'\" " + ModeWord(style) + " " + ColourText(background);
}

void SwayDesktop::SetWallpaper(const WallpaperRequest& request)
{
    m_files.Show(request.Path, [&](const std::string& fresh) {
        const std::string command = Command(fresh, request.Style, request.Background);
        const std::string socketPath = EnvironmentValue(m_env, "SWAYSOCK");
        if (socketPath.empty())
            RunProgram({"swaymsg", "--", command}, m_env, std::chrono::seconds(10));
        else
            CheckSwayReply(SwayIpcCommand(socketPath, command));
    });
}

// --- swaybg ------------------------------------------------------------------

namespace {

// How long the previous swaybg outlives the start of the next: the new one
// has connected, loaded the picture and drawn by then.
constexpr auto kSwaybgOverlap = std::chrono::seconds(1);

} // namespace

void SwaybgDesktop::SetWallpaper(const WallpaperRequest& request)
{
    m_files.Show(request.Path, [&](const std::string& fresh) {
        const pid_t started = StartProgram(
            {"swaybg", "-o", "*", "-i", fresh, "-m", ModeWord(request.Style), "-c", ColourText(request.Background)}, m_env);
        // Without a compositor to draw on, swaybg exits at once. (A picture
        // it cannot load leaves it running on the colour alone; the file is
        // one we decoded ourselves.)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        int status = 0;
        if (::waitpid(started, &status, WNOHANG) == started)
            throw DesktopError("swaybg could not show the picture");
        pid_t previous = 0;
        {
            std::lock_guard lock(m_mutex);
            previous = std::exchange(m_current, started);
        }
        if (previous > 0)
            EndLater(previous);
    });
}

void SwaybgDesktop::EndLater(pid_t previous)
{
    std::lock_guard lock(m_mutex);
    m_ending.emplace_back(previous, std::chrono::steady_clock::now() + kSwaybgOverlap);
    if (!m_ender.joinable())
        m_ender = std::thread([this] { EndDueChildren(); });
    m_wake.notify_one();
}

void SwaybgDesktop::EndDueChildren()
{
    std::unique_lock lock(m_mutex);
    while (!m_closing) {
        if (m_ending.empty()) {
            m_wake.wait(lock);
            continue;
        }
        const auto [pid, due] = m_ending.front();
        if (std::chrono::steady_clock::now() < due) {
            m_wake.wait_until(lock, due);
            continue;
        }
        m_ending.erase(m_ending.begin());
        lock.unlock();
        StopProgram(pid);
        lock.lock();
    }
}

SwaybgDesktop::~SwaybgDesktop()
{
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_wake.notify_one();
    if (m_ender.joinable())
        m_ender.join();
    for (const auto& ending : m_ending)
        StopProgram(ending.first);
    StopProgram(m_current);
}

} // namespace platform
