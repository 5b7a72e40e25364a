#include "tests/support/Xvfb.h"

#include "tests/support/Process.h"
#include "tests/support/TestEnvironment.h"

#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace testsupport {

namespace {

std::string RandomCookie()
{
    unsigned char bytes[16] = {};
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::read(fd, bytes, sizeof bytes) != sizeof bytes)
        throw std::runtime_error("no random bytes for the X cookie");
    ::close(fd);
    std::string hex;
    char digits[3];
    for (const unsigned char b : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", b);
        hex += digits;
    }
    return hex;
}

std::string ReadDisplayNumber(int fd)
{
    std::string number;
    for (;;) {
        pollfd p {fd, POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0)
            return {};
        char c;
        const ssize_t n = ::read(fd, &c, 1);
        if (n <= 0 || c == '\n')
            return number;
        number += c;
    }
}

} // namespace

XvfbServer::XvfbServer()
{
    m_authority = TestRoot() + "/xvfb-authority";
    WriteFile(m_authority, "");
    m_cookie = RandomCookie();
    const std::string& cookie = m_cookie;
    // The server takes every cookie of its -auth file whatever display it
    // names; the entry for the real display number follows once it is known.
    if (RunProcess({"xauth", "-q", "-f", m_authority, "add", ":0", ".", cookie}) != 0)
        throw std::runtime_error("xauth failed");

    int displayPipe[2];
    if (::pipe(displayPipe) != 0)
        throw std::runtime_error("pipe failed");
    ::fcntl(displayPipe[0], F_SETFD, FD_CLOEXEC);
    try {
        m_pid = StartProcess({"Xvfb", "-displayfd", std::to_string(displayPipe[1]), "-auth", m_authority, "-nolisten",
            "tcp", "-screen", "0", "1024x768x24"});
    } catch (...) {
        ::close(displayPipe[0]);
        ::close(displayPipe[1]);
        throw;
    }
    ::close(displayPipe[1]);
    const std::string number = ReadDisplayNumber(displayPipe[0]);
    ::close(displayPipe[0]);
    if (number.empty()) {
        ::kill(m_pid, SIGKILL);
        WaitForExit(m_pid, std::chrono::seconds(5));
        throw std::runtime_error("Xvfb did not start");
    }
    m_display = ":" + number;
    RunProcess({"xauth", "-q", "-f", m_authority, "add", m_display, ".", cookie});
}

XvfbServer::~XvfbServer()
{
    ::kill(m_pid, SIGTERM);
    if (!WaitForExit(m_pid, std::chrono::seconds(5))) {
        ::kill(m_pid, SIGKILL);
        WaitForExit(m_pid, std::chrono::seconds(5));
    }
}

std::vector<std::string> XvfbServer::Environment() const
{
    return {"DISPLAY=" + m_display, "XAUTHORITY=" + m_authority, "QT_QPA_PLATFORM=xcb"};
}

int XvfbServer::CountMappedWindows(std::string_view title) const
{
    std::string cookie;
    for (std::size_t i = 0; i + 1 < m_cookie.size(); i += 2)
        cookie += static_cast<char>(std::stoi(m_cookie.substr(i, 2), nullptr, 16));
    char protocol[] = "MIT-MAGIC-COOKIE-1";
    xcb_auth_info_t auth {static_cast<int>(sizeof protocol - 1), protocol, static_cast<int>(cookie.size()), cookie.data()};
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect_to_display_with_auth_info(m_display.c_str(), &auth, nullptr), xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        throw std::runtime_error("cannot connect to " + m_display);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data->root;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
        xcb_query_tree_reply(connection.get(), xcb_query_tree(connection.get(), root), nullptr), free);
    if (!tree)
        return 0;
    int count = 0;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attributes(
            xcb_get_window_attributes_reply(
                connection.get(), xcb_get_window_attributes(connection.get(), children[i]), nullptr),
            free);
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> name(
            xcb_get_property_reply(connection.get(),
                xcb_get_property(connection.get(), 0, children[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                nullptr),
            free);
        if (!attributes || !name || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        const std::string_view windowTitle(
            static_cast<const char*>(xcb_get_property_value(name.get())), xcb_get_property_value_length(name.get()));
        if (windowTitle == title)
            ++count;
    }
    return count;
}

} // namespace testsupport
