/*
 * Checks how command line arguments become a typed result and how the paths in a request are
 * tested against the disk. A table of rows runs through ParseCommandLine, whose result is a plain
 * start, a request for a running instance or a usage error. Separate tests cover a missing current
 * folder, the usage text, the commands that may start the program, and CheckRequestPaths, the part
 * here that needs real files.
 */
#include "main/logic/CommandLine.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

struct ParseRow {
    const char* name;
    std::vector<std::string> arguments;
    CommandLine expected;
};

// GoogleTest prints a failing parameter through this operator; without it the row would appear as
// a dump of its bytes.
std::ostream& operator<<(std::ostream& os, const ParseRow& row) { return os << row.name; }

class ParseCommandLineTable : public testing::TestWithParam<ParseRow> {};

TEST_P(ParseCommandLineTable, GivesTheStartTheRequestOrTheError)
{
    const ParseRow& row = GetParam();
    const CommandLine parsed = ParseCommandLine(row.arguments, "/home/user/pictures");
    if (std::holds_alternative<UsageError>(row.expected)) {
        // The wording is for people; that it is a usage error is what counts.
        ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
        // The ASSERT above has to come first: std::get throws std::bad_variant_access when another
        // alternative is held.
        EXPECT_FALSE(std::get<UsageError>(parsed).Message.empty());
    } else {
        // Variant equality compares the held alternative as well as its value, so a request can't
        // pass for a plain start.
        EXPECT_EQ(parsed, row.expected);
    }
}

using C = RemoteCommand;
// Only marks a row as expecting an error; the "x" is never compared with the real message.
const UsageError kBad {"x"};

// Relative paths are resolved against /home/user/pictures, the folder the test passes in, so
// "../other//./c.bmp" becomes /home/user/other/c.bmp. After --add every further argument is a
// file, even "--next", while after --next a second option is an error.
INSTANTIATE_TEST_SUITE_P(CommandLine, ParseCommandLineTable,
    testing::Values(
        // The program's old command line: only "/c" as first parameter counts.
        ParseRow {"nothing", {}, StartAsUsual {false}},
        ParseRow {"configure", {"/c"}, StartAsUsual {true}},
        ParseRow {"configure with more", {"/c", "--next"}, StartAsUsual {true}},
        ParseRow {"configure is case-sensitive", {"/C"}, StartAsUsual {false}},
        ParseRow {"other parameters ignored", {"picture.jpg", "--next"}, StartAsUsual {false}},
        ParseRow {"toolkit options ignored", {"-platform", "xcb"}, StartAsUsual {false}},
        // Options.
        ParseRow {"next", {"--next"}, InstanceRequest {C::Next, {}}},
        ParseRow {"previous", {"--previous"}, InstanceRequest {C::Previous, {}}},
        ParseRow {"pause", {"--pause"}, InstanceRequest {C::Pause, {}}},
        ParseRow {"resume", {"--resume"}, InstanceRequest {C::Resume, {}}},
        ParseRow {"show", {"--show"}, InstanceRequest {C::Show, {}}},
        ParseRow {"preferences", {"--preferences"}, InstanceRequest {C::Preferences, {}}},
        ParseRow {"quit", {"--quit"}, InstanceRequest {C::Quit, {}}},
        ParseRow {"status", {"--status"}, InstanceRequest {C::Status, {}}},
        ParseRow {"status with the recent wallpapers", {"--status", "--recent"}, InstanceRequest {C::Status, {"recent"}}},
        ParseRow {"set relative", {"--set", "a.jpg"}, InstanceRequest {C::Set, {"/home/user/pictures/a.jpg"}}},
        ParseRow {"set absolute kept", {"--set", "/srv/b.png"}, InstanceRequest {C::Set, {"/srv/b.png"}}},
        ParseRow {"dots and doubled slashes", {"--set", "../other//./c.bmp"},
            InstanceRequest {C::Set, {"/home/user/other/c.bmp"}}},
        ParseRow {"add several in order", {"--add", "z.jpg", "/x/a.jpg", "--next"},
            InstanceRequest {C::Add, {"/home/user/pictures/z.jpg", "/x/a.jpg", "/home/user/pictures/--next"}}},
        ParseRow {"add folder, trailing slash dropped", {"--add-folder", "holiday/"},
            InstanceRequest {C::AddFolder, {"/home/user/pictures/holiday"}}},
        ParseRow {"add folder dot", {"--add-folder", "."}, InstanceRequest {C::AddFolder, {"/home/user/pictures"}}},
        // Usage errors.
        ParseRow {"unknown option", {"--nxt"}, kBad},
        ParseRow {"bare double dash", {"--"}, kBad},
        ParseRow {"two options", {"--next", "--previous"}, kBad},
        ParseRow {"argument where none is taken", {"--status", "x"}, kBad},
        ParseRow {"set without file", {"--set"}, kBad},
        ParseRow {"set with two files", {"--set", "a.jpg", "b.jpg"}, kBad},
        ParseRow {"set with an empty file", {"--set", ""}, kBad},
        ParseRow {"add without files", {"--add"}, kBad},
        ParseRow {"add folder without folder", {"--add-folder"}, kBad},
        ParseRow {"add folder with two", {"--add-folder", "a", "b"}, kBad},
        ParseRow {"option with equals", {"--set=a.jpg"}, kBad}),
    [](const auto& info) { return testsupport::TestCaseName(info.param.name); });

// The current folder matters only for relative paths: with an empty one "a.jpg" is refused, yet
// "/a.jpg" still parses.
TEST(CommandLine, ARelativePathWithoutACurrentFolderIsAUsageError)
{
    EXPECT_TRUE(std::holds_alternative<UsageError>(ParseCommandLine({"--set", "a.jpg"}, "")));
    EXPECT_EQ(ParseCommandLine({"--set", "/a.jpg"}, ""), CommandLine(InstanceRequest {C::Set, {"/a.jpg"}}));
}

TEST(CommandLine, UsageNamesEveryOption)
{
    for (const char* option : {"--next", "--previous", "--pause", "--resume", "--set FILE", "--add FILE...",
             "--add-folder DIR", "--show", "--preferences", "--quit", "--status"})
        EXPECT_NE(UsageText().find(option), std::string_view::npos) << option;
}

TEST(CommandLine, OnlyChangingTheWallpaperStartsTheProgram)
{
    // Walks the enumerators by number from 1 up to Status, so a command placed after Status would
    // go unchecked.
    for (int command = 1; command <= static_cast<int>(C::Status); ++command) {
        const auto c = static_cast<C>(command);
        EXPECT_EQ(StartsProgramWhenAlone(c), c == C::Next || c == C::Previous || c == C::Set) << command;
    }
}

TEST(CommandLine, RequestPathsAreCheckedBeforeAnythingIsSent)
{
    const std::string folder = testsupport::MakeFolder("pictures");
    // Both files hold the same "x", so only the name can tell picture from text: the upper-case
    // .JPG is accepted and .txt refused, without the content being decoded.
    testsupport::WriteFile(folder + "a.JPG", "x");
    testsupport::WriteFile(folder + "notes.txt", "x");
    const std::string a = folder + "a.JPG", notes = folder + "notes.txt", missing = folder + "gone.jpg";
    // Drops the trailing slash, giving the form the parser produces for --add-folder.
    const std::string folderPath = folder.substr(0, folder.size() - 1);

    EXPECT_EQ(CheckRequestPaths({C::Set, {a}}), "");
    EXPECT_EQ(CheckRequestPaths({C::Add, {a, a}}), "");
    EXPECT_EQ(CheckRequestPaths({C::AddFolder, {folderPath}}), "");
    EXPECT_EQ(CheckRequestPaths({C::Next, {}}), "");
    EXPECT_NE(CheckRequestPaths({C::Set, {missing}}).find(missing), std::string::npos);
    // The valid first path must not hide the second: the error has to name the file that failed.
    EXPECT_NE(CheckRequestPaths({C::Add, {a, notes}}).find(notes), std::string::npos);
    EXPECT_NE(CheckRequestPaths({C::Set, {folderPath}}), "") << "a folder is no picture";
    EXPECT_NE(CheckRequestPaths({C::AddFolder, {a}}), "") << "a file is no folder";
}

} // namespace
