#pragma once
// A private X server for one test: Xvfb on a display number it picks itself
// (-displayfd), reachable only with a cookie of its own and over the local
// socket, never reset when its last client leaves, and killed when the
// object goes.

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace testsupport {

class XvfbServer {
public:
    // One 24-bit screen of the given size. Throws std::runtime_error when the
    // server does not come up.
    explicit XvfbServer(int width = 1024, int height = 768);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N"
    const std::string& Display() const { return m_display; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::string& Authority() const { return m_authority; }
    // DISPLAY, XAUTHORITY and QT_QPA_PLATFORM=xcb, for StartProcess.
    std::vector<std::string> Environment() const;
    // The same with the desktop session's variables cleared: plain X11
    // whatever session runs the tests, so the root window takes the wallpaper.
    std::vector<std::string> PlainX11Environment() const;
    // Points DISPLAY and XAUTHORITY of this process at the server.
    void UseInThisProcess() const;
    void Stop();

    // Top-level windows titled `title` that are mapped (visible).
    int CountMappedWindows(std::string_view title) const;
    // Replaces the server's monitors by two side by side, left and right half
    // of the screen (as `xrandr --setmonitor` would).
    void SplitIntoTwoMonitors() const;
    // The root window's pixel as 0xRRGGBB.
    std::uint32_t RootPixel(int x, int y) const;
    // Clients the server keeps, live or retained (X-Resource extension).
    int ClientCount() const;
    bool DrawableExists(std::uint32_t drawable) const;
    // What a root-window pixmap atom names, 0 when unset.
    std::uint32_t RootPixmapAtom(const char* name) const;

private:
    int m_width;
    int m_height;
    pid_t m_pid = -1;
    std::string m_display;
    std::string m_authority;
    std::string m_cookie; // hex
};

} // namespace testsupport
