#pragma once
// A test's own connection to its X server: reads the screen back, lists the
// top-level windows and drives the pointer and keyboard through XTest.

#include "tests/support/Xvfb.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct xcb_connection_t;

namespace testsupport {

struct Screenshot {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels; // 0xRRGGBB, rows top down

    std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

struct MappedWindow {
    std::uint32_t Id = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    std::string Title;
    // Placed by the program itself, past any window manager: menus and tooltips.
    bool Popup = false;
};

class XClient {
public:
    // Throws std::runtime_error when the server cannot be reached.
    explicit XClient(const XvfbServer& server);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    // The root window's pixels: what the screen shows.
    Screenshot Capture() const;
    // Mapped windows stacked directly on the root, bottom first.
    std::vector<MappedWindow> TopLevelWindows() const;
    // The mapped windows titled `title` at any depth (an icon embedded in a
    // notification area too), each with its place on the screen.
    std::vector<MappedWindow> MappedWindowsNamed(std::string_view title) const;
    // The topmost mapped window whose whole title matches the regular
    // expression `title` ("Vistrello - [0-9]+ sec": the main window counting down).
    std::optional<MappedWindow> WindowTitled(const std::string& title) const;
    // The same, waited for: a window takes keys once it is mapped and focused.
    std::optional<MappedWindow> WaitForWindowTitled(
        const std::string& title, std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
    // Waits until `count` popups (menus) are mapped; false after `timeout`.
    bool WaitForPopups(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // A mapped window of our own with a solid background colour.
    std::uint32_t CreateWindow(int x, int y, int width, int height, std::uint32_t rgb);
    // A window that asks the window manager to show it full screen, as a
    // game or a presentation does; mapped.
    std::uint32_t CreateFullScreenWindow(std::uint32_t rgb);
    void DestroyWindow(std::uint32_t window);
    // What a window manager's close button sends: WM_DELETE_WINDOW.
    void AskToClose(std::uint32_t window);
    // Where a window is on the screen, its top-level ancestor's children included.
    struct Placement {
        int X = 0;
        int Y = 0;
        int Width = 0;
        int Height = 0;
    };
    std::optional<Placement> PlacementOf(std::uint32_t window) const;
    // A viewable window embedded in another program's (a tray icon in a
    // notification area) whose WM_CLASS instance is `instance`.
    std::optional<std::uint32_t> EmbeddedWindowOfClass(const std::string& instance) const;

    // The names of the atoms in the window's _NET_WM_STATE (what it asks the window manager for).
    std::vector<std::string> WindowStates(std::uint32_t window) const;
    // Whether a client owns the selection (_NET_SYSTEM_TRAY_S0: a notification area runs).
    bool SelectionOwned(const char* selection) const;

    // Gives the window the keyboard focus, as a window manager would.
    void Focus(std::uint32_t window);
    // Moves a top-level window, as a window manager would (none runs here).
    void MoveWindow(std::uint32_t window, int x, int y);
    void MovePointer(int x, int y);
    void ClickButton(int button);
    // Presses and releases the key that carries `keysym` (0xFF0D Return).
    void PressKey(std::uint32_t keysym);
    // A chord: presses the keys in order and releases them in reverse
    // ({0xFFE9, 'o'} is Alt+O).
    void PressKeys(const std::vector<std::uint32_t>& keysyms);
    // Keys held down until released, for a click with a modifier that the
    // program reads from the server when the click arrives.
    void HoldKeys(const std::vector<std::uint32_t>& keysyms);
    void ReleaseKeys(const std::vector<std::uint32_t>& keysyms);

private:
    std::uint8_t Keycode(std::uint32_t keysym) const;
    void Sync() const;

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
};

} // namespace testsupport
