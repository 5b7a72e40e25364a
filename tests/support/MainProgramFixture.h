#pragma once
// What the end-to-end tests of the main program share: a copy of the built
// program with a System folder of its own, started on a private X server as
// a plain X11 session (so the root window takes the wallpaper), and what
// those tests read back from it.

#include "platform/ini/IniFile.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/XClient.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// What a command that ended printed and returned.
struct CommandResult {
    int Status = -1;
    std::string Output;
    std::string Error;
};

class MainProgramFixture : public testing::Test {
protected:
    explicit MainProgramFixture(int screenWidth = 1024, int screenHeight = 768);

    // Colours far enough apart that the screen tells plain pictures of them apart.
    static constexpr std::uint32_t kColours[] = {0xC02020u, 0x20C040u, 0x3050E0u};

    // A plain picture of each of kColours, `width` x `height`, listed in
    // that order in the default list file; their paths.
    std::vector<std::string> ListPlainPictures(int width, int height) const;
    // Settings.ini with `options` (CRLF-ended lines) as its [Options] section.
    void WriteSettings(const std::string& options) const;

    std::vector<std::string> Environment() const { return m_x.PlainX11Environment(); }
    // The program with `arguments`, left running.
    pid_t Start(std::vector<std::string> arguments = {}) const;
    // The program with `arguments` to its end: a request to the running one.
    CommandResult Run(std::vector<std::string> arguments) const;
    // Until a running program answers --status: its window is created and
    // its event loop runs.
    bool WaitForRunningInstance() const;
    // The colour in the middle of the screen (0xRRGGBB).
    std::uint32_t ShownColour() const { return m_x.RootPixel(m_x.Width() / 2, m_x.Height() / 2); }
    // Until the middle of the screen shows `colour`.
    bool RootShows(std::uint32_t colour) const;

    // The main window's title: "Vistrello", with the countdown ("9:59",
    // "2 d 03:12", in any language) while cycling.
    static constexpr const char* kMainWindowTitle = "Vistrello( - [0-9].*)?";
    // Picks a command from the main window's menu bar with the keyboard, as
    // a user would: Alt with the menu's letter, then the item's letter.
    testing::AssertionResult ChooseMenuCommand(char menu, char item);

    platform::IniFile Startup() const { return platform::IniFile(m_system + "Startup.ini"); }
    platform::IniFile Settings() const { return platform::IniFile(m_system + "Settings.ini"); }
    // SIGTERM ends `program` with status 0, its Startup.ini saying it closed correctly.
    testing::AssertionResult EndsInOrderOnSigterm(pid_t program) const;

    // Processes the test starts, ended with the test; returns `pid`.
    pid_t Started(pid_t pid);
    // One that ended or was ended by the test itself.
    void Ended(pid_t pid);
    // A notification area (trayer), started and owning the tray selection.
    testing::AssertionResult StartNotificationArea();

    XvfbServer m_x;
    XClient m_client{m_x};
    const std::string m_program;
    const std::string m_system; // ends with '/'

    void TearDown() override;

private:
    MainProgramFixture(ProgramCopy copy, int screenWidth, int screenHeight);
    std::vector<pid_t> m_started;
};

} // namespace testsupport
