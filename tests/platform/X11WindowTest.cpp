/*
 * Checks the X11 window size query against a private X server: one client creates a window, a
 * second connection asks for its size, and an unknown id or a null connection gives none.
 */
#include "platform/desktop/X11Window.h"

#include "tests/support/XClient.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

namespace {

TEST(X11Window, SizeOfTheWindowAnIdNamesOrNothing)
{
    const testsupport::XvfbServer server(640, 480);
    server.UseInThisProcess();
    testsupport::XClient client(server);
    const std::uint32_t window = client.CreateWindow(10, 20, 300, 200, 0xff0000);

    xcb_connection_t* connection = xcb_connect(server.Display().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(connection));
    const auto size = platform::QueryX11WindowSize(connection, window);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->Width, 300);
    EXPECT_EQ(size->Height, 200);
    // An id 1000 past the created one names no window on this server.
    EXPECT_FALSE(platform::QueryX11WindowSize(connection, window + 1000));
    xcb_disconnect(connection);
    EXPECT_FALSE(platform::QueryX11WindowSize(nullptr, window));
}

} // namespace
