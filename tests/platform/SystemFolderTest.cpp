/*
 * Builds small folder trees under the test root and checks which System folder the program then
 * uses for its own files and which one it reads shipped data from. ResolveSystemFolders turns the
 * program's folder into a pair of paths, own and shipped. FindSystemFile and ListSystemFiles then
 * search that pair with own first. Folders from the helpers end in a slash, so names are appended
 * to them directly.
 */
#include "platform/system/Paths.h"
#include "platform/system/SystemFolder.h"
#include "tests/support/Privileges.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::MakeFolder;
using testsupport::TestRoot;
using testsupport::WriteFile;

std::string UserSystemFolder() { return TestRoot() + "/home/.local/share/Vistrello/System/"; }

TEST(SystemFolder, OnlyATrustedFolderBesideTheProgramElseThePerUserOne)
{
    enum class Beside { None, Own, ReadOnly, GroupWritable, OthersOwn, Link, ProgramFolderOpen };
    const struct {
        const char* name;
        Beside beside;
        bool installedData;
        bool portable;
    } cases[] = {
        {"portable copy", Beside::Own, false, true},
        {"portable copy beside an installed tree", Beside::Own, true, true},
        {"no System folder beside the program", Beside::None, false, false},
        {"read-only System folder beside it", Beside::ReadOnly, false, false},
        {"installed under a prefix", Beside::None, true, false},
        {"group may write to it", Beside::GroupWritable, false, false},
        {"another user owns it", Beside::OthersOwn, false, false},
        {"a link to a folder", Beside::Link, false, false},
        {"others may replace it", Beside::ProgramFolderOpen, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ResetTestFolders();
        const std::string prefix = MakeFolder("prefix");
        const std::string bin = MakeFolder("prefix/bin");
        // No trailing slash here: symlink() has to create this very name, and a path ending in a
        // slash would name a folder that does not exist yet.
        const std::string beside = bin + "System";
        if (c.beside == Beside::Link)
            ASSERT_EQ(::symlink(MakeFolder("elsewhere").c_str(), beside.c_str()), 0);
        else if (c.beside != Beside::None)
            MakeFolder("prefix/bin/System");
        if (c.installedData)
            MakeFolder("prefix/share/vistrello/System");
        // Modes and owner are changed only once the whole tree stands, so that they cannot hinder
        // its making.
        switch (c.beside) {
        case Beside::ReadOnly: ASSERT_EQ(::chmod(beside.c_str(), 0555), 0); break;
        case Beside::GroupWritable: ASSERT_EQ(::chmod(beside.c_str(), 0775), 0); break;
        case Beside::OthersOwn:
            if (::geteuid() != 0)
                continue; // only root gives a folder away
            ASSERT_EQ(::chown(beside.c_str(), 4242, static_cast<gid_t>(-1)), 0);
            break;
        case Beside::ProgramFolderOpen: ASSERT_EQ(::chmod(bin.c_str(), 0777), 0); break;
        default: break;
        }
        // Root passes over permission bits, which would make the read-only folder look writable.
        // This comes after the chown above, which needs root.
        testsupport::ScopedFilePermissionsEnforced enforced;

        const platform::SystemFolders folders = platform::ResolveSystemFolders(bin);
        EXPECT_EQ(folders.own, c.portable ? bin + "System/" : UserSystemFolder());
        // The folder must exist when the call returns, although this test never makes the per-user
        // one.
        EXPECT_TRUE(platform::FileExists(folders.own));
        EXPECT_EQ(folders.shipped, c.installedData ? prefix + "share/vistrello/System/" : "");
        // The reason is empty for the portable rows alone; a missing folder has a reason too.
        EXPECT_EQ(platform::UntrustedBecause(bin + "System/").empty(), c.portable);
    }
}

TEST(SystemFolder, InstalledDataFolderFollowsTheProgramAndIgnoresRelativeDataHome)
{
    EXPECT_EQ(platform::InstalledDataFolderFor("/opt/v/bin/"), "/opt/v/share/vistrello/System/");
    // The path is tidied before its last folder is replaced, so "/./" and "//" do not shift which
    // folder counts as the parent.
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

    // Own names come first, then shipped names not yet listed: Deutsch appears once and Afrikaans
    // follows Zulu. The ending matches in either case, and the folder named Folder.lng is left
    // out.
    EXPECT_EQ(platform::ListSystemFiles(folders, ".lng"), (std::vector<std::string> {"Deutsch", "Zulu", "Afrikaans"}));
    EXPECT_EQ(platform::FindSystemFile(folders, "Deutsch.lng"), folders.own + "Deutsch.lng");
    EXPECT_EQ(platform::FindSystemFile(folders, "Images/Bottom.bmp"), folders.shipped + "Images/Bottom.bmp");
    // A file found in neither folder yields the path in the own folder, so a result does not prove
    // that the file exists.
    EXPECT_EQ(platform::FindSystemFile(folders, "Missing.lng"), folders.own + "Missing.lng");
    EXPECT_EQ(platform::ListSystemFiles({folders.own, ""}, ".lng"), (std::vector<std::string> {"Deutsch", "Zulu"}));
}

} // namespace
