// sway, and the backend for other layer-shell compositors, against a real
// headless sway: the real Vistrello, started with the variables sway gives
// the programs it starts, changes the wallpaper on `vistrello --set`, and
// grim reads back what the compositor drew.

#include "platform/graphics/Codecs.h"
#include "tests/desktop/DesktopHarness.h"
#include "tests/support/Pictures.h"
#include "tests/support/Process.h"
#include "tests/support/ProcessTree.h"
#include "tests/support/TestEnvironment.h"

#include <cstdlib>
#include <memory>
#include <unistd.h>

extern char** environ;

namespace desktoptest {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// sway on the headless backend, drawing in software, on the test's runtime
// folder. sway refuses to run as root; as root it runs in a user namespace
// of its own, where it is an ordinary user that still owns the test's files.
class HeadlessSway {
public:
    HeadlessSway()
    {
        const std::string folder = testsupport::MakeFolder("sway");
        m_sessionFile = folder + "session-environment";
        testsupport::WriteFile(folder + "config",
            "output HEADLESS-1 mode " + std::to_string(kWidth) + "x" + std::to_string(kHeight) + "\n"
            "xwayland disable\n"
            // What every program sway starts gets, kept for the test.
            "exec env -0 > " + m_sessionFile + ".part && mv " + m_sessionFile + ".part " + m_sessionFile + "\n");
        std::vector<std::string> argv;
        if (::getuid() == 0)
            argv = {"unshare", "--user", "--map-user=1000", "--map-group=1000"};
        argv.insert(argv.end(), {"sway", "--config", folder + "config"});
        m_pid = testsupport::StartProcess(argv, {"WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"});
    }
    ~HeadlessSway() { testsupport::StopProcess(m_pid); }
    HeadlessSway(const HeadlessSway&) = delete;
    HeadlessSway& operator=(const HeadlessSway&) = delete;

    // The variables of a sway session: those sway set for the programs it
    // starts (where they differ from this process's own), and the session
    // type a login manager sets. Empty until sway has started a program.
    Variables SessionVariables() const
    {
        const std::string all = testsupport::ReadFile(m_sessionFile);
        if (all.empty())
            return {};
        Variables session {"XDG_SESSION_TYPE=wayland"};
        for (std::size_t start = 0; start < all.size();) {
            const std::size_t end = all.find('\0', start);
            const std::string entry = all.substr(start, end - start);
            start = end == std::string::npos ? all.size() : end + 1;
            const auto equals = entry.find('=');
            const char* ours = std::getenv(entry.substr(0, equals).c_str());
            if (equals != std::string::npos && (ours == nullptr || ours != entry.substr(equals + 1)))
                session.push_back(entry);
        }
        return session;
    }

    pid_t Pid() const { return m_pid; }

private:
    std::string m_sessionFile;
    pid_t m_pid = -1;
};

// A screenshot by grim, taken as a client of the compositor.
Frame Grim()
{
    const std::string file = testsupport::TestRoot() + "/grim.png";
    if (testsupport::RunProcess({"grim", file}) != 0)
        return {};
    try {
        auto picture = std::make_shared<platform::Bitmap>(platform::DecodePng(testsupport::ReadFile(file)));
        return [picture](int x, int y) {
            const testsupport::Bgr c = testsupport::PixelAt(*picture, x, y);
            return static_cast<std::uint32_t>(c.Red) << 16 | static_cast<std::uint32_t>(c.Green) << 8 | c.Blue;
        };
    } catch (const std::exception&) {
        return {};
    }
}

class RealSway : public testing::Test {
protected:
    void SetUp() override
    {
        if (!Installed("sway") || !Installed("grim") || !Installed("swaybg"))
            FAIL() << "sway, swaybg and grim are installed by scripts/setup";
        UseSessionVariables({});
        m_sway = std::make_unique<HeadlessSway>();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !m_sway->SessionVariables().empty(); }, 30s))
            << "sway did not start" << (testsupport::IsRunning(m_sway->Pid()) ? "" : ": it ended");
    }

    // Declared first, so it goes last: it ends whatever sway left running.
    testsupport::ProcessTreeGuard m_processes;
    std::unique_ptr<HeadlessSway> m_sway;
    const Picture m_first = MakePicture("first", 0xD02020, 0x2040D0);
    const Picture m_second = MakePicture("second", 0x20B040, 0xE0D020);
};

TEST_F(RealSway, ShowsEachChangeAsTheUserPlacedIt)
{
    const Variables session = m_sway->SessionVariables();
    UseSessionVariables(session);
    Vistrello vistrello({}, {m_first, m_second});

    ASSERT_TRUE(vistrello.Start(Placement::Stretched));
    EXPECT_EQ(vistrello.Set(m_first), 0);
    EXPECT_TRUE(WaitToShow(Grim, m_first, Placement::Stretched, kWidth, kHeight));
    EXPECT_EQ(vistrello.Set(m_second), 0);
    EXPECT_TRUE(WaitToShow(Grim, m_second, Placement::Stretched, kWidth, kHeight)) << "the second change replaces the first";
    EXPECT_TRUE(ChildrenNamed(vistrello.Pid(), "swaybg").empty()) << "sway's own command, not a swaybg of ours";
    EXPECT_TRUE(vistrello.Quit());

    ASSERT_TRUE(vistrello.Start(Placement::Centred));
    EXPECT_EQ(vistrello.Set(m_first), 0);
    EXPECT_TRUE(WaitToShow(Grim, m_first, Placement::Centred, kWidth, kHeight));
    EXPECT_TRUE(vistrello.Quit());
}

// Another layer-shell compositor: no sway socket, a desktop name Vistrello
// has no backend of its own for (as labwc sets it).
TEST_F(RealSway, OtherCompositorsGetOneSwaybgOfVistrellosOwn)
{
    Variables session;
    for (const std::string& entry : m_sway->SessionVariables()) {
        if (!entry.starts_with("SWAYSOCK=") && !entry.starts_with("I3SOCK="))
            session.push_back(entry);
    }
    session.emplace_back("XDG_CURRENT_DESKTOP=wlroots");
    UseSessionVariables(session);
    Vistrello vistrello({}, {m_first, m_second});

    ASSERT_TRUE(vistrello.Start(Placement::Stretched));
    EXPECT_EQ(vistrello.Set(m_first), 0);
    EXPECT_TRUE(WaitToShow(Grim, m_first, Placement::Stretched, kWidth, kHeight));
    EXPECT_EQ(ChildrenNamed(vistrello.Pid(), "swaybg").size(), 1u);

    // The next swaybg starts before the one before ends: every frame taken
    // during the change shows one picture or the other, never the bare output.
    const pid_t request = vistrello.StartSet(m_second);
    std::vector<std::string> bare;
    bool shown = false;
    for (int frame = 0; frame < 200 && !shown; ++frame) {
        const Frame f = Grim();
        if (!f)
            continue;
        shown = ShowsPicture(f, m_second, Placement::Stretched, kWidth, kHeight);
        if (!shown && !ShowsPicture(f, m_first, Placement::Stretched, kWidth, kHeight))
            bare.push_back(ShowsPicture(f, m_second, Placement::Stretched, kWidth, kHeight).message());
    }
    EXPECT_EQ(testsupport::WaitForExit(request, 30s), 0);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(bare.empty()) << bare.size() << " frames between the pictures, the first:" << bare.front();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return ChildrenNamed(vistrello.Pid(), "swaybg").size() == 1; }, 10s))
        << "the previous swaybg ends once the new one has drawn";

    const std::vector<pid_t> swaybg = ChildrenNamed(vistrello.Pid(), "swaybg");
    EXPECT_TRUE(vistrello.Quit());
    for (const pid_t pid : swaybg)
        EXPECT_FALSE(testsupport::IsAlive(pid)) << "Vistrello's swaybg outlived it";

    ASSERT_TRUE(vistrello.Start(Placement::Centred));
    EXPECT_EQ(vistrello.Set(m_first), 0);
    EXPECT_TRUE(WaitToShow(Grim, m_first, Placement::Centred, kWidth, kHeight));
    EXPECT_TRUE(vistrello.Quit());
}

} // namespace
} // namespace desktoptest
