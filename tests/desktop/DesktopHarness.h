#pragma once
// What every real-desktop case shares: the real Vistrello program started
// with a desktop session's variables, told to change the wallpaper from the
// command line as a key binding would, and the pixels the desktop drew.

#include <chrono>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/types.h>
#include <vector>

namespace desktoptest {

using namespace std::chrono_literals;

// "NAME=value" entries.
using Variables = std::vector<std::string>;

// Removes from this process every variable that tells a session apart (and
// the test runner's Qt platform), so the session running the tests cannot
// leak into the desktop under test; then sets `session`, which everything
// started later inherits: Qt programs choose their platform from it, as
// they do in the session.
void UseSessionVariables(const Variables& session);

// A picture of 400 x 200 pixels, its left half one colour, its right half another.
struct Picture {
    std::string Path;
    std::uint32_t Left = 0;
    std::uint32_t Right = 0;
};
Picture MakePicture(const std::string& name, std::uint32_t left, std::uint32_t right);

enum class Placement { Stretched, Centred };

// A frame the desktop drew: 0xRRGGBB at (x, y).
using Frame = std::function<std::uint32_t(int x, int y)>;
// Takes a frame of what the screen shows now; an empty function when none could be taken.
using Camera = std::function<Frame()>;

// Whether the frame shows the picture as placed on a screen of the given
// size: its two halves where they belong and, centred, neither colour
// outside it. Samples keep clear of desktop icons at the top left, panels
// and bars at the top and bottom edge, and the picture's middle seam.
testing::AssertionResult ShowsPicture(const Frame& frame, const Picture& picture, Placement placement, int width, int height);
// Waits until the camera's frames show the picture.
testing::AssertionResult WaitToShow(const Camera& camera, const Picture& picture, Placement placement, int width, int height,
    std::chrono::milliseconds timeout = 20s);

// The real program, as a copy of its own with a System folder holding the
// settings and the list of the test's pictures.
class Vistrello {
public:
    // `environment` adds to this process's own (see UseSessionVariables).
    Vistrello(Variables environment, const std::vector<Picture>& pictures);
    // Ends a Vistrello still running.
    ~Vistrello();
    Vistrello(const Vistrello&) = delete;
    Vistrello& operator=(const Vistrello&) = delete;

    // Writes the settings that choose the placement, starts the program (in
    // the notification area, no automatic changes) and waits until it answers.
    testing::AssertionResult Start(Placement placement);
    // `vistrello --set FILE`: the exit status.
    int Set(const Picture& picture);
    // `vistrello --set FILE`, not waited for.
    pid_t StartSet(const Picture& picture);
    // `vistrello --quit`, and the program's own exit status.
    testing::AssertionResult Quit();
    pid_t Pid() const { return m_pid; }

private:
    int Run(const std::vector<std::string>& arguments);

    Variables m_environment;
    std::string m_program;
    std::string m_system;
    pid_t m_pid = -1;
};

// Whether a client owns the name on the session bus at `address`.
bool BusNameOwned(const std::string& address, const char* name);

// The live processes named `name` among the children of `parent`.
std::vector<pid_t> ChildrenNamed(pid_t parent, const std::string& name);

// Whether the program can be found on PATH.
bool Installed(const std::string& program);

} // namespace desktoptest
