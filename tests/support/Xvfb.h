#pragma once
// A private X server for tests that need a real one.

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace testsupport {

class Xvfb {
public:
    // Starts Xvfb on a free display with one screen of the given size (24-bit
    // colour) that does not reset when its last client leaves. Throws when it
    // does not come up.
    Xvfb(int width, int height);
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // ":N", for DISPLAY.
    const std::string& Display() const { return m_display; }
    void Stop();

    // Replaces the server's monitors by two side by side, left and right half
    // of the screen (as `xrandr --setmonitor` would).
    void SplitIntoTwoMonitors();
    // The root window's pixel as 0xRRGGBB.
    std::uint32_t RootPixel(int x, int y) const;
    // Clients the server keeps, live or retained (X-Resource extension).
    int ClientCount() const;
    // Whether a drawable still exists.
    bool DrawableExists(std::uint32_t drawable) const;
    // What a root-window atom names, 0 when unset.
    std::uint32_t RootPixmapAtom(const char* name) const;

private:
    pid_t m_pid = 0;
    std::string m_display;
};

} // namespace testsupport
