#pragma once
// A private X server for one test: Xvfb on a display number it picks itself
// (-displayfd), reachable only with a cookie of its own and over the local
// socket, and killed when the object goes.

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace testsupport {

class XvfbServer {
public:
    // Throws std::runtime_error when the server does not come up.
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N"
    const std::string& Display() const { return m_display; }
    // DISPLAY, XAUTHORITY and QT_QPA_PLATFORM=xcb, for StartProcess.
    std::vector<std::string> Environment() const;

    // Top-level windows titled `title` that are mapped (visible).
    int CountMappedWindows(std::string_view title) const;

private:
    pid_t m_pid = -1;
    std::string m_display;
    std::string m_authority;
    std::string m_cookie; // hex
};

} // namespace testsupport
