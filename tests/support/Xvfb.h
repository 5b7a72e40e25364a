#pragma once
// A private X server for end-to-end tests: Xvfb on a free display, with
// helpers to read the screen back and to drive the pointer and keyboard
// through XTest.

#include <cstdint>
#include <string>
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
};

class Xvfb {
public:
    // Starts the server with one screen of the given size at depth 24; throws
    // std::runtime_error when it does not come up.
    explicit Xvfb(int width = 1024, int height = 768);
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // ":N", for DISPLAY.
    const std::string& Display() const { return m_display; }

    Screenshot Capture() const;
    // Mapped windows stacked directly on the root, bottom first.
    std::vector<MappedWindow> TopLevelWindows() const;
    // A plain mapped window of our own with a solid background colour.
    std::uint32_t CreateWindow(int x, int y, int width, int height, std::uint32_t rgb);

    void MovePointer(int x, int y);
    void ClickButton(int button);
    void PressKey(std::uint8_t keycode);
    // Keycode of a keysym in the server's keyboard map, 0 if none.
    std::uint8_t Keycode(std::uint32_t keysym) const;

private:
    int m_pid = -1;
    std::string m_display;
    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
};

} // namespace testsupport
