#include "platform/system/Paths.h"
#include "platform/system/SystemFolder.h"
#include "tests/support/Privileges.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {

using testsupport::MakeFolder;
using testsupport::TestRoot;
using testsupport::WriteFile;

std::string UserSystemFolder() { return TestRoot() + "/home/.local/share/Vistrello/System/"; }

TEST(SystemFolder, WritableFolderBesideTheProgramElseThePerUserOne)
{
    const struct {
        const char* name;
        bool systemBeside;
        bool readOnly;
        bool installedData;
        bool portable;
    } cases[] = {
        {"portable copy", true, false, false, true},
        {"portable copy beside an installed tree", true, false, true, true},
        {"no System folder beside the program", false, false, false, false},
        {"read-only System folder beside it", true, true, false, false},
        {"installed under a prefix", false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ResetTestFolders();
        const std::string prefix = MakeFolder("prefix");
        const std::string bin = MakeFolder("prefix/bin");
        if (c.systemBeside)
            MakeFolder("prefix/bin/System");
        if (c.installedData)
            MakeFolder("prefix/share/vistrello/System");
        if (c.readOnly) {
            ASSERT_EQ(::chmod((bin + "System").c_str(), 0555), 0);
        }
        testsupport::ScopedFilePermissionsEnforced enforced;

        const platform::SystemFolders folders = platform::ResolveSystemFolders(bin);
        EXPECT_EQ(folders.own, c.portable ? bin + "System/" : UserSystemFolder());
        EXPECT_TRUE(platform::FileExists(folders.own));
        EXPECT_EQ(folders.shipped, c.installedData ? prefix + "share/vistrello/System/" : "");
    }
}

TEST(SystemFolder, InstalledDataFolderFollowsTheProgramAndIgnoresRelativeDataHome)
{
    EXPECT_EQ(platform::InstalledDataFolderFor("/opt/v/bin/"), "/opt/v/share/vistrello/System/");
    EXPECT_EQ(platform::InstalledDataFolderFor("/opt/./v//bin/"), "/opt/v/share/vistrello/System/");

    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_EQ(platform::DataHome(), TestRoot() + "/home/.local/share");
    EXPECT_EQ(platform::ResolveSystemFolders(MakeFolder("bin")).own, UserSystemFolder());
}

TEST(SystemFolder, OwnFilesComeBeforeShippedOnes)
{
    const platform::SystemFolders folders {MakeFolder("own"), MakeFolder("shipped")};
    WriteFile(folders.own + "Deutsch.lng", "");
    WriteFile(folders.own + "Zulu.LNG", "");
    WriteFile(folders.own + "Settings.ini", "");
    MakeFolder("own/Folder.lng");
    WriteFile(folders.shipped + "Deutsch.lng", "");
    WriteFile(folders.shipped + "Afrikaans.lng", "");
    MakeFolder("shipped/Images");
    WriteFile(folders.shipped + "Images/Bottom.bmp", "");

    EXPECT_EQ(platform::ListSystemFiles(folders, ".lng"), (std::vector<std::string> {"Deutsch", "Zulu", "Afrikaans"}));
    EXPECT_EQ(platform::FindSystemFile(folders, "Deutsch.lng"), folders.own + "Deutsch.lng");
    EXPECT_EQ(platform::FindSystemFile(folders, "Images/Bottom.bmp"), folders.shipped + "Images/Bottom.bmp");
    EXPECT_EQ(platform::FindSystemFile(folders, "Missing.lng"), folders.own + "Missing.lng");
    EXPECT_EQ(platform::ListSystemFiles({folders.own, ""}, ".lng"), (std::vector<std::string> {"Deutsch", "Zulu"}));
}

} // namespace
