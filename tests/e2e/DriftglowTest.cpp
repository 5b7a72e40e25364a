// Driftglow end to end: the real program on a private X server, against a
// prepared System folder and registry store, read back from the screen.

#include "platform/registry/Registry.h"
#include "tests/support/Lists.h"
#include "tests/support/Process.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Pictures.h"
#include "tests/support/XClient.h"
#include "tests/support/Xvfb.h"
#include "platform/graphics/Codecs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;
using testsupport::WaitUntil;

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kYellow = 0xFFFF00;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kLabelBlue = 0x0080FF;
constexpr std::uint32_t kAqua = 0x00FFFF;
constexpr std::uint32_t kReturnKeysym = 0xFF0D;


// A started Driftglow; killed if a test leaves it running.
class SaverProcess {
public:
    explicit SaverProcess(pid_t pid) : m_pid(pid) {}
    ~SaverProcess()
    {
        if (!m_exit && !testsupport::WaitForExit(m_pid, std::chrono::milliseconds(0))) {
            ::kill(m_pid, SIGKILL);
            testsupport::WaitForExit(m_pid, std::chrono::seconds(5));
        }
    }
    SaverProcess(const SaverProcess&) = delete;
    SaverProcess& operator=(const SaverProcess&) = delete;

    // Its exit code once it ended within `timeout`.
    std::optional<int> WaitFor(std::chrono::milliseconds timeout)
    {
        if (!m_exit)
            m_exit = testsupport::WaitForExit(m_pid, timeout);
        return m_exit;
    }
    bool Running() { return !WaitFor(std::chrono::milliseconds(0)); }

private:
    pid_t m_pid;
    std::optional<int> m_exit;
};

class DriftglowTest : public testing::Test {
public:
    void SetUp() override
    {
        m_app = testsupport::MakeFolder("app");
        m_system = testsupport::MakeFolder("app/System");
        m_pictures = testsupport::MakeFolder("pictures");
        // Stands in for the main program: records each start and its parameters.
        m_mainProgram = m_app + "vistrello";
        std::filesystem::copy_file(testsupport::BinDir() + "/main-standin", m_mainProgram);
        Register(m_system, m_mainProgram);
    }

    static void Register(const std::string& systemPath, const std::string& mainProgram)
    {
        auto key = platform::RegistryKey::Open(platform::kVistrelloKey, true);
        ASSERT_TRUE(key);
        key->WriteString("SystemPath", systemPath);
        key->WriteString("Vistrello", mainProgram);
    }

    // A BMP whose left half is one colour and right half another.
    std::string Picture(const std::string& name, int width, int height, std::uint32_t left, std::uint32_t right)
    {
        const auto bgr = [](std::uint32_t rgb) {
            return testsupport::Bgr{static_cast<std::uint8_t>(rgb), static_cast<std::uint8_t>(rgb >> 8),
                static_cast<std::uint8_t>(rgb >> 16)};
        };
        const std::string path = m_pictures + name;
        platform::WriteBmpFile(path,
            testsupport::MakePicture(width, height, [&](int x, int) { return bgr(x < width / 2 ? left : right); }));
        return path;
    }

    void Settings(const std::string& options)
    {
        testsupport::WriteFile(m_system + "Settings.ini", "[Options]\r\n" + options);
    }

    std::unique_ptr<SaverProcess> Start(std::vector<std::string> args)
    {
        args.insert(args.begin(), testsupport::BinDir() + "/System/Driftglow.scr");
        return std::make_unique<SaverProcess>(testsupport::StartProcess(args, m_server.Environment()));
    }

    bool ScreenShows(int x, int y, std::uint32_t rgb)
    {
        return WaitUntil([&] { return m_x.Capture().At(x, y) == rgb; }, 10s);
    }

    std::string MainProgramStarts()
    {
        WaitUntil([&] { return !testsupport::ReadFile(m_mainProgram + ".started").empty(); }, 3s);
        return testsupport::ReadFile(m_mainProgram + ".started");
    }

    // The error box: the top window, smaller than the screen, stacked above
    // every other window (the black one included).
    std::optional<testsupport::MappedWindow> ErrorBox()
    {
        const auto windows = m_x.TopLevelWindows();
        if (windows.empty() || windows.back().Title != "Driftglow" || windows.back().Width >= 1024
            || windows.back().Height >= 768)
            return std::nullopt;
        return windows.back();
    }

    bool ErrorBoxOpens()
    {
        return WaitUntil([&] { return ErrorBox().has_value(); }, 10s);
    }

    // Return on its default button, repeated until the box has gone: the box
    // may take the focus only a moment after it appears.
    void CloseErrorBoxWithReturn()
    {
        const bool closed = WaitUntil(
            [&] {
                const auto box = ErrorBox();
                if (!box)
                    return true;
                m_x.Focus(box->Id);
                m_x.PressKey(kReturnKeysym);
                return WaitUntil([&] { return !ErrorBox(); }, 300ms);
            },
            10s);
        EXPECT_TRUE(closed) << "the error box did not close";
    }

    testsupport::XvfbServer m_server;
    testsupport::XClient m_x{m_server};
    std::string m_app, m_system, m_pictures, m_mainProgram;
};

TEST_F(DriftglowTest, SequentialFromCurrIndexZeroShowsTheSecondEntryAtItsOwnSizeUnderTheLabels)
{
    testsupport::WriteListOf(m_system + "Files.vrl",
        {Picture("first.bmp", 1024, 768, kRed, kRed), Picture("second.bmp", 800, 600, kGreen, kGreen)});
    Settings("Random=0\r\nCurrIndex=0\r\n");
    auto saver = Start({"/s"});
    ASSERT_TRUE(ScreenShows(10, 10, kGreen));
    const auto shot = m_x.Capture();
    EXPECT_EQ(shot.At(799, 599), kGreen);
    EXPECT_EQ(shot.At(800, 300), kBlack);
    EXPECT_EQ(shot.At(300, 600), kBlack);
    // The labels, in their colours, in the bottom-right corner over black.
    int blue = 0, aqua = 0, elsewhere = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            const auto pixel = shot.At(x, y);
            if (pixel != kLabelBlue && pixel != kAqua)
                continue;
            const bool inCorner = x > 700 && x <= 1024 - 15 && y > 700 && y <= 768 - 9;
            (inCorner ? (pixel == kAqua ? aqua : blue) : elsewhere)++;
        }
    EXPECT_GT(blue, 20);
    EXPECT_GT(aqua, 10);
    EXPECT_EQ(elsewhere, 0);
    EXPECT_TRUE(saver->Running());
}

TEST_F(DriftglowTest, LargerPictureIsStretchedOverTheScreen)
{
    // Beyond the end of the list: the first entry. Left half yellow, right
    // half blue: stretched, the halves meet at 512; cut off, at 800.
    testsupport::WriteListOf(m_system + "Files.vrl",
        {Picture("big.bmp", 1600, 1200, kYellow, kBlue), Picture("other.bmp", 100, 100, kRed, kRed)});
    Settings("Random=0\r\nCurrIndex=7\r\n");
    auto saver = Start({"/s"});
    ASSERT_TRUE(ScreenShows(10, 10, kYellow));
    const auto shot = m_x.Capture();
    EXPECT_EQ(shot.At(500, 300), kYellow);
    EXPECT_EQ(shot.At(530, 300), kBlue);
    EXPECT_EQ(shot.At(1020, 10), kBlue);
    EXPECT_EQ(shot.At(10, 760), kYellow);
}

TEST_F(DriftglowTest, KeepAspectFillsTheScreenWithTheProportionsKept)
{
    // 1600 x 1000, its left quarter yellow: with the proportions kept it is
    // scaled to 1229 x 768 and 102 columns are cut on each side, so yellow
    // ends near x = 205 (stretched, it would end at 256); no black border.
    const std::string path = m_pictures + "wide.bmp";
    platform::WriteBmpFile(path, testsupport::MakePicture(1600, 1000, [](int x, int) {
        return x < 400 ? testsupport::Bgr{0, 255, 255} : testsupport::Bgr{255, 0, 0};
    }));
    testsupport::WriteListOf(m_system + "Files.vrl", {path, Picture("other.bmp", 100, 100, kRed, kRed)});
    Settings("Random=0\r\nCurrIndex=7\r\nKeepAspect=1\r\n");
    auto saver = Start({"/s"});
    ASSERT_TRUE(ScreenShows(10, 10, kYellow));
    const auto shot = m_x.Capture();
    EXPECT_EQ(shot.At(180, 300), kYellow);
    EXPECT_EQ(shot.At(230, 300), kBlue);
    EXPECT_EQ(shot.At(10, 760), kYellow);
    EXPECT_EQ(shot.At(1020, 10), kBlue);
}

TEST_F(DriftglowTest, SecondCopyEndsAtOnceAndMouseMovesEndTheFirst)
{
    testsupport::WriteListOf(m_system + "Files.vrl",
        {Picture("a.bmp", 640, 480, kRed, kRed), Picture("b.bmp", 640, 480, kGreen, kGreen)});
    Settings("Random=0\r\n");
    m_x.MovePointer(300, 300);
    auto saver = Start({"/s"});
    ASSERT_TRUE(ScreenShows(10, 10, kGreen));

    auto second = Start({"/s"});
    EXPECT_EQ(second->WaitFor(5s), 0);
    EXPECT_TRUE(saver->Running());

    m_x.MovePointer(302, 300);
    EXPECT_EQ(saver->WaitFor(500ms), std::nullopt) << "2 pixels must not end it";
    m_x.MovePointer(304, 300);
    EXPECT_EQ(saver->WaitFor(5s), 0);
    EXPECT_TRUE(testsupport::ReadFile(m_mainProgram + ".started").empty());
}

TEST_F(DriftglowTest, ButtonReleaseEndsIt)
{
    testsupport::WriteListOf(m_system + "Files.vrl",
        {Picture("a.bmp", 640, 480, kRed, kRed), Picture("b.bmp", 640, 480, kGreen, kGreen)});
    Settings("Random=0\r\n");
    auto saver = Start({"/s"});
    ASSERT_TRUE(ScreenShows(10, 10, kGreen));
    m_x.ClickButton(1);
    EXPECT_EQ(saver->WaitFor(5s), 0);
}

TEST_F(DriftglowTest, DrawsIntoTheWindowADaemonHandsOver)
{
    testsupport::WriteListOf(m_system + "Files.vrl",
        {Picture("a.bmp", 640, 480, kRed, kRed), Picture("b.bmp", 100, 100, kGreen, kGreen)});
    Settings("Random=0\r\n");
    const std::uint32_t daemonWindow = m_x.CreateWindow(200, 100, 400, 300, kYellow);
    const std::uint32_t backdrop = m_x.Capture().At(10, 10);
    auto saver = Start({"/s", "-window-id", std::to_string(daemonWindow)});
    ASSERT_TRUE(ScreenShows(210, 110, kGreen));
    const auto shot = m_x.Capture();
    EXPECT_EQ(shot.At(350, 250), kBlack); // beyond the 100x100 picture, inside the daemon's window
    EXPECT_EQ(shot.At(10, 10), backdrop);  // no window of its own over the screen
}

TEST_F(DriftglowTest, WindowIdOfNoWindowGivesAWindowOfItsOwn)
{
    testsupport::WriteListOf(m_system + "Files.vrl",
        {Picture("a.bmp", 640, 480, kRed, kRed), Picture("b.bmp", 100, 100, kGreen, kGreen)});
    Settings("Random=0\r\n");
    auto saver = Start({"/s", "0x7ffffff"});
    ASSERT_TRUE(ScreenShows(10, 10, kGreen));
    EXPECT_EQ(m_x.Capture().At(500, 400), kBlack);
}

// A picture that does not load leaves the previous one for another
// interval; the show then goes on with the following entry.
TEST_F(DriftglowTest, MissingPictureKeepsThePreviousOne)
{
    testsupport::WriteListOf(m_system + "Files.vrl",
        {Picture("green.bmp", 64, 64, kGreen, kGreen), m_pictures + "deleted.bmp", Picture("red.bmp", 64, 64, kRed, kRed)});
    Settings("Random=0\r\nCurrIndex=2\r\nScreenSaverInterval=1\r\n");
    auto saver = Start({"/s"});
    ASSERT_TRUE(ScreenShows(10, 10, kGreen));
    const auto shown = std::chrono::steady_clock::now();
    ASSERT_TRUE(ScreenShows(10, 10, kRed));
    // Two intervals of at least 2000 ms each: green stayed through the missing one.
    EXPECT_GE(std::chrono::steady_clock::now() - shown, 3000ms);
}

TEST_F(DriftglowTest, ConfigureStartsTheMainProgramWithSlashC)
{
    auto saver = Start({"/c:1234"});
    EXPECT_EQ(saver->WaitFor(5s), 0);
    EXPECT_EQ(MainProgramStarts(), "started /c\n");
}

TEST_F(DriftglowTest, OtherParametersEndWithoutDoingAnything)
{
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"/C"}, {"/p", "1234"}, {"/S"}}) {
        auto saver = Start(args);
        EXPECT_EQ(saver->WaitFor(5s), 0);
    }
    EXPECT_TRUE(m_x.TopLevelWindows().empty());
    EXPECT_EQ(testsupport::ReadFile(m_mainProgram + ".started"), "");
}

TEST_F(DriftglowTest, ConfigureWithoutMainProgramShowsTheErrorBox)
{
    Register(m_system, m_app + "missing");
    auto saver = Start({"/c"});
    ASSERT_TRUE(ErrorBoxOpens());
    CloseErrorBoxWithReturn();
    EXPECT_EQ(saver->WaitFor(5s), 0);
}

// Each refusal of window creation: the box, then the main program is started.
TEST_F(DriftglowTest, RefusalsShowTheBoxThenStartTheMainProgram)
{
    const struct {
        const char* name;
        std::function<void(DriftglowTest&)> prepare;
        bool mainProgramStarted;
    } cases[] = {
        {"no System folder", [](DriftglowTest& t) { Register(t.m_app + "gone", t.m_mainProgram); }, true},
        {"nothing registered", [](DriftglowTest&) { Register("", ""); }, false},
        {"no Files.vrl", [](DriftglowTest&) {}, true},
        {"one picture",
            [](DriftglowTest& t) {
                testsupport::WriteListOf(t.m_system + "Files.vrl", {t.Picture("a.bmp", 10, 10, kRed, kRed)});
            },
            true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_system + "Files.vrl");
        std::filesystem::remove(m_mainProgram + ".started");
        Register(m_system, m_mainProgram);
        c.prepare(*this);
        auto saver = Start({"/s"});
        ASSERT_TRUE(ErrorBoxOpens());
        EXPECT_EQ(testsupport::ReadFile(m_mainProgram + ".started"), "") << "started before the box was closed";
        CloseErrorBoxWithReturn();
        EXPECT_EQ(saver->WaitFor(5s), 0);
        EXPECT_EQ(MainProgramStarts(), c.mainProgramStarted ? "started\n" : "");
    }
}

// A damaged list or interval: the box, then a black screen until the mouse ends it.
TEST_F(DriftglowTest, DamagedListOrIntervalLeavesABlackShow)
{
    const struct {
        const char* name;
        std::function<void(DriftglowTest&)> prepare;
    } cases[] = {
        {"damaged list", [](DriftglowTest& t) { testsupport::WriteFile(t.m_system + "Files.vrl", "damaged"); }},
        {"interval not a number",
            [](DriftglowTest& t) {
                testsupport::WriteListOf(t.m_system + "Files.vrl",
                    {t.Picture("a.bmp", 10, 10, kRed, kRed), t.Picture("b.bmp", 10, 10, kGreen, kGreen)});
                t.Settings("ScreenSaverInterval=soon\r\n");
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare(*this);
        auto saver = Start({"/s"});
        ASSERT_TRUE(ErrorBoxOpens());
        CloseErrorBoxWithReturn();
        EXPECT_EQ(saver->WaitFor(1s), std::nullopt);
        EXPECT_EQ(m_x.Capture().At(10, 10), kBlack);
        m_x.ClickButton(1);
        EXPECT_EQ(saver->WaitFor(5s), 0);
        EXPECT_EQ(testsupport::ReadFile(m_mainProgram + ".started"), "");
    }
}

} // namespace
