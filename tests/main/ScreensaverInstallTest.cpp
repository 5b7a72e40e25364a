/*
 * Exercises installing and removing the screensaver in a test home folder: the program copy, the
 * desktop entry and the line in the xscreensaver settings. The fixture supplies a small source
 * file, and the tests compare whole files byte for byte, so that a user's other settings are shown
 * to survive. The last tests call the text functions WithProgramAdded and WithProgramRemoved
 * directly, without any files, to cover unusual list layouts.
 */
#include "main/logic/ScreensaverInstall.h"

#include "platform/system/Paths.h"
#include "tests/support/Privileges.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

namespace SI = ScreensaverInstall;

// The programs: list as xscreensaver writes it, with lines before and after.
const std::string kXScreensaver = "# XScreenSaver Preferences File\n"
                                  "timeout:\t0:10:00\n"
                                  "mode:\t\trandom\n"
                                  "programs:\t\t\t\t\t\t\t      \\\n"
                                  "\t\t\t\tmaze --root\t\t\t    \\n\\\n"
                                  "- GL: \t\t\t\tsuperquadrics --root\t\t    \\n\\\n"
                                  "\t\t\t\tattraction --root\t\t    \\n\n"
                                  "\n"
                                  "pointerHysteresis: 10\n";

// A folder that cannot be opened gives an empty result, the same as an empty folder. Names come in
// the order readdir yields them, so compare them directly only when at most one is expected.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    return names;
}

class ScreensaverInstallTest : public testing::Test {
protected:
    std::string m_source = testsupport::MakeFolder("System") + "Driftglow.scr";
    std::string m_xscreensaver = SI::XScreensaverSettingsPath();

    // The length is given because the bytes contain a zero, at which a plain C string would end.
    // The literal is split after \x7f since the E of ELF would otherwise be read as another hex
    // digit.
    void SetUp() override { testsupport::WriteFile(m_source, std::string("\x7f" "ELF program bytes\0\n", 20)); }
};

TEST_F(ScreensaverInstallTest, InstallTwiceThenRemoveLeavesTheUsersFilesAsTheyWere)
{
    testsupport::WriteFile(m_xscreensaver, kXScreensaver);
    const std::string installed = SI::InstalledScreensaverPath();
    EXPECT_EQ(installed, testsupport::TestRoot() + "/home/.local/share/Vistrello/Driftglow.scr");
    EXPECT_FALSE(SI::IsInstalled());

    // The second round installs over an existing copy and must end in the same state: one file,
    // one line in the list.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(SI::Install(m_source).Outcome, SI::Status::Done);
        EXPECT_TRUE(SI::IsInstalled());
        EXPECT_EQ(testsupport::ReadFile(installed), testsupport::ReadFile(m_source));
        struct stat st {};
        ASSERT_EQ(::stat(installed.c_str(), &st), 0);
        // The mask keeps the set-user, set-group and sticky bits in the comparison, so none of
        // them may be set either.
        EXPECT_EQ(st.st_mode & 07777, 0755u);
        EXPECT_EQ(FolderEntries(testsupport::TestRoot() + "/home/.local/share/Vistrello"),
            std::vector<std::string>{"Driftglow.scr"})
            << "no temporary file left";

        // The file is read afresh in each round, so a second line added by the repeat would show
        // up in the comparison below.
        const std::string settings = testsupport::ReadFile(m_xscreensaver);
        // Unquoted, as the daemon's own programs: its settings program finds the file.
        const std::string line = "\t\t\t\t  \"Driftglow\"  " + installed + " /s \\n\\\n";
        // The expected text is the original cut in front of its first program, with the new line
        // put in between. The line's own ending carries the continuation on to maze.
        EXPECT_EQ(settings, kXScreensaver.substr(0, kXScreensaver.find("\t\t\t\tmaze")) + line
                + kXScreensaver.substr(kXScreensaver.find("\t\t\t\tmaze")))
            << "added once, first in the list";
    }

    // The daemons' own checker accepts the entry.
    const std::string entry = SI::DesktopEntryPath();
    EXPECT_EQ(entry, testsupport::TestRoot() + "/home/.local/share/applications/screensavers/vistrello-driftglow.desktop");
    // Both output streams go to one file so that a failure can print what the checker said. The
    // command has to be installed where the tests run.
    const std::string validate = "desktop-file-validate '" + entry + "' > '" + testsupport::TestRoot() + "/validate.txt' 2>&1";
    // The result is a wait status and not an exit code, hence the two macros in the check.
    const int status = std::system(validate.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << testsupport::ReadFile(testsupport::TestRoot() + "/validate.txt");
    // The findings are searched as well as the exit code, so a mere warning also fails the test.
    const std::string findings = testsupport::ReadFile(testsupport::TestRoot() + "/validate.txt");
    EXPECT_EQ(findings.find("error"), std::string::npos) << findings;
    EXPECT_EQ(findings.find("warning"), std::string::npos) << findings;
    // Here the path stands in double quotes, unlike in the xscreensaver line, which escapes it
    // instead.
    EXPECT_NE(testsupport::ReadFile(entry).find("Exec=\"" + installed + "\" /s\n"), std::string::npos);

    ASSERT_EQ(SI::Remove().Outcome, SI::Status::Done);
    EXPECT_FALSE(SI::IsInstalled());
    EXPECT_FALSE(platform::FileExists(entry));
    EXPECT_EQ(testsupport::ReadFile(m_xscreensaver), kXScreensaver) << "every other byte kept";
    // Removing twice is no error: the wanted state is already there.
    EXPECT_EQ(SI::Remove().Outcome, SI::Status::Done) << "nothing left to remove";
}

TEST_F(ScreensaverInstallTest, WithoutAnXScreensaverFileNoneIsCreated)
{
    // Install still counts as done without the settings file, since xscreensaver's list is only
    // added to where one exists.
    ASSERT_EQ(SI::Install(m_source).Outcome, SI::Status::Done);
    EXPECT_FALSE(platform::FileExists(m_xscreensaver));
    ASSERT_EQ(SI::Remove().Outcome, SI::Status::Done);
    EXPECT_FALSE(platform::FileExists(m_xscreensaver));
}

TEST_F(ScreensaverInstallTest, MissingSourceChangesNothing)
{
    testsupport::WriteFile(m_xscreensaver, kXScreensaver);
    // The source has to be checked before any folder is made or any text edited, because all three
    // places are compared with their state before the call.
    const auto result = SI::Install(m_source + ".missing");
    EXPECT_EQ(result.Outcome, SI::Status::SourceMissing);
    EXPECT_FALSE(platform::FileExists(testsupport::TestRoot() + "/home/.local/share/Vistrello"));
    EXPECT_FALSE(platform::FileExists(SI::DesktopEntryPath()));
    EXPECT_EQ(testsupport::ReadFile(m_xscreensaver), kXScreensaver);
}

TEST_F(ScreensaverInstallTest, FailedCopyOrRemovalIsReportedAndLeavesNoHalfFile)
{
    const std::string folder = testsupport::TestRoot() + "/home/.local/share/Vistrello";
    // The folder is made beforehand and then closed to writing, so the failure comes from putting
    // the file into it and not from creating it.
    ASSERT_TRUE(platform::MakeFolders(folder));
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    {
        testsupport::ScopedFilePermissionsEnforced enforced;
        const auto result = SI::Install(m_source);
        EXPECT_EQ(result.Outcome, SI::Status::CopyFailed);
        // The result names the target path, so a message can tell the user which file was in the
        // way.
        EXPECT_EQ(result.Path, SI::InstalledScreensaverPath());
    }
    // Neither a partial copy nor a temporary file may stay behind, and no desktop entry may point
    // to a program that is not there.
    EXPECT_TRUE(FolderEntries(folder).empty());
    EXPECT_FALSE(platform::FileExists(SI::DesktopEntryPath()));

    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    ASSERT_EQ(SI::Install(m_source).Outcome, SI::Status::Done);
    // Deleting a file needs write permission on its folder, so closing the folder again is enough
    // to make the removal fail.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    {
        testsupport::ScopedFilePermissionsEnforced enforced;
        const auto result = SI::Remove();
        EXPECT_EQ(result.Outcome, SI::Status::NotRemoved);
        EXPECT_EQ(result.Path, SI::InstalledScreensaverPath());
    }
    // The program file could not be deleted, so the state must still read as installed and a later
    // removal can try again.
    EXPECT_TRUE(SI::IsInstalled());
    // Opens the folder again so that its contents can be deleted afterwards.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
}

// One settings text, the path to add to it and the text expected back.
struct ListCase {
    const char* name;
    std::string settings;
    std::string installedPath;
    // nullopt: nothing to add to.
    std::optional<std::string> added;
};

TEST(XScreensaverPrograms, AddAndRemoveKeepTheRestOfTheFile)
{
    // The header must end in a backslash to count as a list that can take a line. In the escaping
    // row the shell form of the blank is a backslash and a blank, and of the backslash two
    // backslashes; doubling for the resource file makes that two and four.
    const ListCase cases[] = {
        {"no programs list", "mode: one\n", "/d/Driftglow.scr", std::nullopt},
        {"a one-line list", "programs: maze --root\n", "/d/Driftglow.scr", std::nullopt},
        {"CRLF line ends", "programs: \\\r\n  maze --root \\n\r\n", "/d/Driftglow.scr",
            "programs: \\\r\n\t\t\t\t  \"Driftglow\"  /d/Driftglow.scr /s \\n\\\r\n  maze --root \\n\r\n"},
        // Escaped for the shell, each backslash doubled for the resource file.
        {"blanks, quotes and backslashes in the path", "programs: \\\n  maze \\n\n", "/my data/it's\\here/Driftglow.scr",
            "programs: \\\n\t\t\t\t  \"Driftglow\"  /my\\\\ data/it\\\\'s\\\\\\\\here/Driftglow.scr /s \\n\\\n  maze \\n\n"},
        {"header last in the file", "programs: \\", "/d/Driftglow.scr",
            "programs: \\\n\t\t\t\t  \"Driftglow\"  /d/Driftglow.scr /s \\n\\\n"},
        {"another program whose path ends like ours", "programs: \\\n  /x/d/Driftglow.scr /s \\n\n", "/d/Driftglow.scr",
            "programs: \\\n\t\t\t\t  \"Driftglow\"  /d/Driftglow.scr /s \\n\\\n  /x/d/Driftglow.scr /s \\n\n"},
        {"a line break in the path", "programs: \\\n  maze \\n\n", "/d\n/Driftglow.scr", std::nullopt},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto added = SI::WithProgramAdded(c.settings, c.installedPath);
        EXPECT_EQ(added, c.added);
        if (!added)
            continue;
        // Adding to a text that already has the entry must return it unchanged.
        EXPECT_EQ(SI::WithProgramAdded(*added, c.installedPath), added) << "added once";
        // A text without a final line end gains one when the entry is added, so removal is
        // compared with the original only where it had one.
        if (c.settings.ends_with('\n')) {
            EXPECT_EQ(SI::WithProgramRemoved(*added, c.installedPath), c.settings);
        }
    }
}

TEST(XScreensaverPrograms, AnEntryInTheQuotedFormOfEarlierVersionsIsRewrittenWhereItStandsAndRemoved)
{
    // The entry stands between two others, which shows that it keeps its place in the list. Had
    // the quoted form not been recognised as the same program, a second entry would appear in
    // front of maze.
    const std::string quoted = "programs: \\\n  maze \\n\\\n  \"Driftglow\"  '/d/Driftglow.scr' /s \\n\\\n  xeyes \\n\n";
    const std::string plain = "programs: \\\n  maze \\n\\\n  \"Driftglow\"  /d/Driftglow.scr /s \\n\\\n  xeyes \\n\n";
    EXPECT_EQ(SI::WithProgramAdded(quoted, "/d/Driftglow.scr"), plain);
    EXPECT_EQ(SI::WithProgramRemoved(quoted, "/d/Driftglow.scr"), "programs: \\\n  maze \\n\\\n  xeyes \\n\n");
}

TEST(XScreensaverPrograms, RemovingTheLastEntryEndsTheListBeforeIt)
{
    // Moved there by the user's own settings program.
    const std::string settings = "programs: \\\n  maze \\n\\\n  \"Driftglow\"  /d/Driftglow.scr /s \\n\nmode: one\n";
    // The backslash that ended maze's line has to go as well. If it stayed, "mode: one" would be
    // joined to the list and lost as a setting.
    EXPECT_EQ(SI::WithProgramRemoved(settings, "/d/Driftglow.scr"), "programs: \\\n  maze \\n\nmode: one\n");
    // With no entry left even the header loses its continuation. This line has neither the name
    // nor the closing \n mark, so the path and its switch are enough to recognise it.
    EXPECT_EQ(SI::WithProgramRemoved("programs: \\\n  /d/Driftglow.scr /s\n", "/d/Driftglow.scr"), "programs: \n");
}

} // namespace
