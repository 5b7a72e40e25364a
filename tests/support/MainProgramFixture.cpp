/*
 * Drives a private copy of the main program on its own X server. Tests write a list and settings
 * into the copy's System folder, start the program and wait until it answers, then send requests
 * or key presses and read back the screen or Startup.ini. Waits give up after a time limit and
 * report it in their result, which the caller has to check. Processes handed to Started are
 * stopped in TearDown unless Ended took them off first.
 */
#include "tests/support/MainProgramFixture.h"

#include "tests/support/Lists.h"
#include "tests/support/Pictures.h"
#include "tests/support/Process.h"
#include "tests/support/TestEnvironment.h"

#include <csignal>
#include <iterator>
#include <utility>

namespace testsupport {

using namespace std::chrono_literals;

// Delegates so that one ProgramCopy fills both m_program and m_system; copying once for each
// member would pair a program with another copy's folder.
MainProgramFixture::MainProgramFixture(int screenWidth, int screenHeight)
    : MainProgramFixture(CopyMainProgram(), screenWidth, screenHeight)
{
}

MainProgramFixture::MainProgramFixture(ProgramCopy copy, int screenWidth, int screenHeight)
    : m_x(screenWidth, screenHeight)
    , m_program(std::move(copy.Program))
    , m_system(std::move(copy.System))
{
}

std::vector<std::string> MainProgramFixture::ListPlainPictures(int width, int height) const
{
    const std::vector<std::string> pictures = WritePlainPictures({std::begin(kColours), std::end(kColours)}, width, height);
    WriteListOf(m_system + "Files.vrl", pictures);
    return pictures;
}

void MainProgramFixture::WriteSettings(const std::string& options) const
{
    WriteFile(m_system + "Settings.ini", "[Options]\r\n" + options);
}

pid_t MainProgramFixture::Start(std::vector<std::string> arguments) const
{
    arguments.insert(arguments.begin(), m_program);
    return StartProcess(arguments, Environment());
}

CommandResult MainProgramFixture::Run(std::vector<std::string> arguments) const
{
    arguments.insert(arguments.begin(), m_program);
    CommandResult result;
    result.Status = RunProcess(arguments, Environment(), &result.Output, &result.Error);
    return result;
}

// Each of the two waits has its own 30 seconds, so a failure can take a minute to report.
bool MainProgramFixture::WaitForRunningInstance() const
{
    // Claimed first, read from a file, so the starting program does not
    // share the processor with a stream of asking ones.
    return WaitUntil([&] { return Startup().ReadString("StartUp", "Value", "0") == "1"; }, 30s)
        && WaitUntil([&] { return Run({"--status"}).Status == 0; }, 30s);
}

bool MainProgramFixture::RootShows(std::uint32_t colour) const
{
    return WaitUntil([&] { return NearColour(ShownColour(), colour); }, 30s);
}

testing::AssertionResult MainProgramFixture::ChooseMenuCommand(char menu, char item)
{
    // Keys are sent as X keysyms. Those of Latin letters equal their character codes, so menu and
    // item need only a cast.
    constexpr std::uint32_t kAlt = 0xFFE9;
    const auto main = m_client.WaitForWindowTitled(kMainWindowTitle);
    if (!main)
        return testing::AssertionFailure() << "no main window";
    // Focused as a window manager would focus it.
    m_client.Focus(main->Id);
    m_client.PressKeys({kAlt, static_cast<std::uint32_t>(menu)});
    // The item's letter must wait for the popup, or it would go to the main window instead.
    if (!m_client.WaitForPopups(1))
        return testing::AssertionFailure() << "Alt+" << menu << " opened no menu";
    m_client.PressKey(static_cast<std::uint32_t>(item));
    // Success means the keys were sent, not that the command has run; callers wait for its effect
    // themselves.
    return testing::AssertionSuccess();
}

pid_t MainProgramFixture::Started(pid_t pid)
{
    m_started.push_back(pid);
    return pid;
}

void MainProgramFixture::Ended(pid_t pid)
{
    // The system may give an ended process's number to a new one, which TearDown would then stop.
    std::erase(m_started, pid);
}

testing::AssertionResult MainProgramFixture::StartNotificationArea()
{
    // Registered before the wait, so trayer is stopped even when it never takes the selection.
    Started(StartProcess(
        {"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "96", "--height", "24"},
        Environment()));
    if (!WaitUntil([&] { return m_client.SelectionOwned("_NET_SYSTEM_TRAY_S0"); }, std::chrono::seconds(15)))
        return testing::AssertionFailure() << "trayer took no notification area";
    return testing::AssertionSuccess();
}

void MainProgramFixture::TearDown()
{
    for (const pid_t pid : m_started)
        StopProcess(pid);
}

testing::AssertionResult MainProgramFixture::EndsInOrderOnSigterm(pid_t program) const
{
    if (::kill(program, SIGTERM) != 0)
        return testing::AssertionFailure() << "no process " << program;
    const std::optional<int> status = WaitForExit(program, 15s);
    // An empty status, after 15 seconds without an exit, also compares unequal to 0 and lands
    // here.
    if (status != 0)
        return testing::AssertionFailure() << "ended with " << (status ? std::to_string(*status) : "nothing in 15 s");
    // Read after the exit, so that what the program writes while ending is included.
    const platform::IniFile startup = Startup();
    // "?" is neither expected value, so a missing key fails the check and is visible in the
    // message.
    const std::string value = startup.ReadString("StartUp", "Value", "?");
    const std::string closedCorrectly = startup.ReadString("StartUp", "ClosedCorrectly", "?");
    if (value != "0" || closedCorrectly != "1")
        return testing::AssertionFailure() << "Startup.ini holds Value=" << value << ", ClosedCorrectly=" << closedCorrectly;
    return testing::AssertionSuccess();
}

} // namespace testsupport
