// The installed layout end to end: `cmake --install` into a temporary
// prefix, the shipped metadata through the desktop's own validators, and
// the installed programs run on a private X server from a fresh home.

#include "platform/ini/IniFile.h"
#include "platform/registry/Registry.h"
#include "platform/system/Paths.h"
#include "tests/support/Lists.h"
#include "tests/support/Pictures.h"
#include "tests/support/Process.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/XClient.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace {

using namespace std::chrono_literals;
using testsupport::WaitUntil;

class InstalledTree : public testing::Test {
protected:
    void SetUp() override
    {
        m_prefix = testsupport::MakeFolder("prefix");
        std::string output;
        ASSERT_EQ(testsupport::RunProcess({VISTRELLO_CMAKE, "--install", VISTRELLO_BUILD_DIR, "--prefix", m_prefix},
                      {}, &output),
            0)
            << output;
    }

    std::vector<std::string> Environment() const
    {
        return m_server.PlainX11Environment();
    }

    std::string m_prefix;
    testsupport::XvfbServer m_server;
    testsupport::XClient m_x {m_server};
};

TEST_F(InstalledTree, HoldsTheShippedFilesWhichPassTheValidatorsAndNoBuildPath)
{
    for (const char* file : {"bin/vistrello", "bin/Driftglow", "share/vistrello/System/Driftglow.scr",
             "share/vistrello/System/Help/UserGuide.md", "share/vistrello/System/Help/images/fill-large-fit.png",
             "share/applications/org.vistrello.Vistrello.desktop",
             "share/metainfo/org.vistrello.Vistrello.metainfo.xml", "share/icons/hicolor/scalable/apps/vistrello.svg",
             "share/icons/hicolor/symbolic/apps/vistrello-symbolic.svg", "share/icons/hicolor/16x16/apps/vistrello.png",
             "share/icons/hicolor/256x256/apps/vistrello.png", "share/man/man1/vistrello.1.gz",
             "share/man/man1/Driftglow.1.gz", "share/vistrello/System/Images/Bottom.bmp",
             "share/vistrello/System/Images/Right.bmp", "share/doc/vistrello/copyright", "share/doc/vistrello/changelog.gz"})
        EXPECT_TRUE(platform::IsRegularFile(m_prefix + file)) << file;

    std::string output;
    EXPECT_EQ(testsupport::RunProcess({"desktop-file-validate", m_prefix + "share/applications/org.vistrello.Vistrello.desktop"},
                  {}, &output),
        0)
        << output;
    EXPECT_EQ(testsupport::RunProcess({"appstreamcli", "validate", "--no-net",
                  m_prefix + "share/metainfo/org.vistrello.Vistrello.metainfo.xml"},
                  {}, &output),
        0)
        << output;

    // Every byte of every file, so nothing `strings` would show slips by. The
    // sanitizers' reports name source files by their full paths: a build with
    // them is never packaged.
    if (VISTRELLO_SANITIZED)
        return;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_prefix)) {
        if (!entry.is_regular_file() || entry.is_symlink())
            continue;
        const std::string bytes = testsupport::ReadFile(entry.path().string());
        EXPECT_EQ(bytes.find(VISTRELLO_SOURCE_DIR), std::string::npos) << entry.path();
        EXPECT_EQ(bytes.find(VISTRELLO_BUILD_DIR), std::string::npos) << entry.path();
    }
}

TEST_F(InstalledTree, HelpAndVersionTouchNothing)
{
    // The test's own home and runtime folders, and no display at all.
    const std::vector<std::string> environment {"DISPLAY=", "WAYLAND_DISPLAY="};
    for (const char* program : {"bin/vistrello", "bin/Driftglow"}) {
        SCOPED_TRACE(program);
        std::string help;
        EXPECT_EQ(testsupport::RunProcess({m_prefix + program, "--help"}, environment, &help), 0);
        EXPECT_TRUE(help.starts_with("Usage: ")) << help;
        EXPECT_NE(help.find("--version"), std::string::npos) << help;
        std::string version;
        EXPECT_EQ(testsupport::RunProcess({m_prefix + program, "--version"}, environment, &version), 0);
        EXPECT_TRUE(version.ends_with(" " VISTRELLO_VERSION "\n")) << version;
    }
    for (const char* folder : {"/home/.local/share", "/home/.config", "/home/.cache", "/runtime"})
        EXPECT_TRUE(std::filesystem::is_empty(testsupport::TestRoot() + folder)) << folder;
}

TEST_F(InstalledTree, RunsFromAFreshHomeAndTheScreensaverFollowsIt)
{
    const std::string system = testsupport::TestRoot() + "/home/.local/share/Vistrello/System/";
    ASSERT_FALSE(platform::FileExists(system));

    // First start: the per-user System folder appears and is what the
    // screensaver is told (recorded once the window exists).
    pid_t program = testsupport::StartProcess({m_prefix + "bin/vistrello"}, Environment());
    const auto registryValue = [](const char* name) {
        const auto key = platform::RegistryKey::Open(platform::kVistrelloKey, false);
        return key ? key->ReadString(name).value_or("") : std::string();
    };
    EXPECT_TRUE(WaitUntil([&] { return !registryValue("Vistrello").empty(); }, 30s));
    EXPECT_EQ(registryValue("SystemPath"), system);
    EXPECT_EQ(registryValue("Vistrello"), m_prefix + "bin/vistrello");
    EXPECT_EQ(platform::IniFile(system + "Startup.ini").ReadString("StartUp", "Value", ""), "1");
    ASSERT_EQ(::kill(program, SIGTERM), 0);
    ASSERT_EQ(testsupport::WaitForExit(program, 15s), 0);
    EXPECT_FALSE(platform::FileExists(m_prefix + "bin/System"));

    // With a list there, the installed program cycles a picture.
    const std::vector<std::uint32_t> colours{0xC02020u, 0x20C040u};
    testsupport::WriteListOf(system + "Files.vrl", testsupport::WritePlainPictures(colours, 1024, 768));
    testsupport::WriteFile(system + "Settings.ini", "[Options]\r\nRandom=0\r\nShowTray=0\r\nCurrIndex=0\r\n");
    program = testsupport::StartProcess({m_prefix + "bin/vistrello"}, Environment());
    EXPECT_TRUE(WaitUntil([&] { return testsupport::NearColour(m_server.RootPixel(512, 384), colours[1]); }, 30s))
        << std::hex << m_server.RootPixel(512, 384);
    ASSERT_EQ(::kill(program, SIGTERM), 0);
    ASSERT_EQ(testsupport::WaitForExit(program, 15s), 0);

    // The installed screensaver finds the list through SystemPath: the saved
    // CurrIndex is 1, so it shows the first picture next.
    const pid_t saver = testsupport::StartProcess({m_prefix + "bin/Driftglow", "/s"}, Environment());
    EXPECT_TRUE(WaitUntil([&] { return testsupport::NearColour(m_x.Capture().At(300, 300), colours[0]); }, 15s))
        << std::hex << m_x.Capture().At(300, 300);
    testsupport::StopProcess(saver);
}

} // namespace
