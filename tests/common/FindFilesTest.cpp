/*
 * Checks the mask matching, folder search and path shortening of VslTools, and the folded keys
 * that names sort by. The search tests build real folder trees and compare complete result lists,
 * so order counts as much as content. Paths are made by appending names directly to what
 * MakeFolder returns, which relies on its trailing slash.
 */
#include "common/VslToolsFiles.h"

#include "common/TextCase.h"

#include "tests/support/Privileges.h"
#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testsupport::MakeFolder;
using testsupport::WriteFile;
using VslTools::FindFiles;

// The dot is special in two masks: "*.*" also takes names without a dot, while "*." takes only
// those. Elsewhere it is an ordinary character, which is why "ajpg" fails "*.jpg".
TEST(MatchesMask, WindowsWildcardRulesWithCaseIgnored)
{
    const struct {
        const char* name;
        const char* mask;
        bool matches;
    } cases[] = {
        {"a.jpg", "*.jpg", true},
        {"A.JPG", "*.jpg", true},
        {"\xc3\x89T\xc3\x89.JPG", "\xc3\xa9t\xc3\xa9.jpg", true}, // non-ASCII letters too
        {".jpg", "*.jpg", true},
        {"a.b.jpg", "*.jpg", true},
        {"a.jpeg", "*.jpg", false},
        {"a.jpg.png", "*.jpg", false},
        {"ajpg", "*.jpg", false},
        {"noext", "*.*", true},
        {"a.b", "*.*", true},
        {"noext", "*.", true},
        {"a.b", "*.", false},
        {"a.jpg", "?.jpg", true},
        {"ab.jpg", "?.jpg", false},
        {"a.jp", "*.jp?", true}, // "?" may match nothing at the end
        {"a", "a?", true},
        {"ab", "a*", true},
        {"english.lng", "*.lng", true},
        {"english.lng.bak", "*.lng", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VslTools::MatchesMask(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
}

TEST(FindFiles, NamesSortByTheirKeysExactlyAsByTheirFoldedCodePoints)
{
    // ASCII, two- three- and four-byte characters, bytes that are not UTF-8
    // (their stand-ins lie between U+D7FF and U+E000), and prefixes.
    const std::vector<std::string> names{"a.jpg", "B.jpg", "b", "\xc3\xa9.jpg", "\xc3\x89", "z", "\xe2\x82\xac",
        "\xed\x9f\xbf", "\xee\x80\x80", "\xef\xbf\xbd", "\xf0\x9f\x98\x80", "\xff", "\x80x", "\xc3", "a\xff", "a", ""};
    // Pairs every name with every name, itself included, 17 x 17 = 289 comparisons. Seeing each
    // pair in both orders also proves that the keys tie exactly where the code points do.
    for (const std::string& a : names) {
        for (const std::string& b : names) {
            EXPECT_EQ(FoldedKey(a) < FoldedKey(b), FoldedCodePoints(a) < FoldedCodePoints(b))
                << testing::PrintToString(a) << " vs " << testing::PrintToString(b);
        }
    }
}

// The tree holds traps beside the plain cases: a hidden folder, a hidden file, and a folder named
// "x.jpg" that itself fits the mask.
TEST(FindFiles, OwnFilesFirstThenSubfoldersDepthFirstInNameOrder)
{
    const std::string root = MakeFolder("tree");
    for (const char* file : {"b.jpg", "A.jpg", "c.png", "sub2/z.jpg", "Sub1/y.jpg", "Sub1/deep/x.jpg", "Sub1/w.jpg",
             ".hidden/h.jpg", ".dot.jpg", "x.jpg/inside.jpg"}) {
        const std::string path = root + file;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteFile(path, "");
    }
    // "Sub1" sorts before "sub2" because case is ignored, and its own files come before those in
    // "deep". ".dot.jpg" is found but nothing from ".hidden", and "x.jpg" is entered without being
    // listed itself.
    EXPECT_THAT(FindFiles(root, "*.jpg", true),
        ElementsAre(root + ".dot.jpg", root + "A.jpg", root + "b.jpg", root + "Sub1/w.jpg", root + "Sub1/y.jpg",
            root + "Sub1/deep/x.jpg", root + "sub2/z.jpg", root + "x.jpg/inside.jpg"));
    // Without the trailing slash, and without recursion.
    EXPECT_THAT(FindFiles(root.substr(0, root.size() - 1), "*.JPG", false),
        ElementsAre(root + ".dot.jpg", root + "A.jpg", root + "b.jpg"));
    // An empty root finds nothing; it does not stand for the current folder or "/".
    EXPECT_THAT(FindFiles("", "*.jpg", true), IsEmpty());
    EXPECT_THAT(FindFiles(root + "missing", "*.jpg", true), IsEmpty());

    // One walk for several masks gives what each mask's own search gives.
    const std::vector<std::string> masks{"*.jpg", "*.png", "*.bmp"};
    // Results come back in the order of the masks, one list each. "*.bmp" matches nothing here and
    // still has its own empty list.
    const auto together = FindFiles(root, masks, true);
    ASSERT_EQ(together.size(), 3u);
    for (std::size_t i = 0; i < masks.size(); ++i)
        EXPECT_EQ(together[i], FindFiles(root, masks[i], true)) << masks[i];
}

// The name alone is not enough: each odd entry here except the loop fits "*.jpg", so only its file
// type can exclude it.
TEST(FindFiles, OnlyRegularFilesCountAndLinksNeverRunAway)
{
    const std::string root = MakeFolder("links");
    WriteFile(root + "real.jpg", "");
    // A named pipe is not a regular file, and opening one for reading could block until a writer
    // appears.
    ASSERT_EQ(::mkfifo((root + "pipe.jpg").c_str(), 0600), 0);
    ASSERT_EQ(::symlink((root + "real.jpg").c_str(), (root + "alias.jpg").c_str()), 0);
    ASSERT_EQ(::symlink((root + "gone.jpg").c_str(), (root + "dangling.jpg").c_str()), 0);
    ASSERT_EQ(::mkdir((root + "sub").c_str(), 0755), 0);
    WriteFile(root + "sub/s.jpg", "");
    // A link from deep inside back to the top of the tree.
    ASSERT_EQ(::symlink(root.c_str(), (root + "sub/loop").c_str()), 0);
    // The link to a real file counts under its own name, the dangling one does not. "sub/s.jpg"
    // appears once, which shows that the loop back to the root was not followed.
    EXPECT_THAT(FindFiles(root, "*.jpg", true), ElementsAre(root + "alias.jpg", root + "real.jpg", root + "sub/s.jpg"));
}

// A folder that cannot be opened must not stop the search: "open" sorts after "closed" and still
// has to deliver its file.
TEST(FindFiles, UnreadableFolderContributesNothing)
{
    const std::string root = MakeFolder("locked");
    WriteFile(root + "a.jpg", "");
    ASSERT_EQ(::mkdir((root + "closed").c_str(), 0755), 0);
    WriteFile(root + "closed/hidden.jpg", "");
    ASSERT_EQ(::mkdir((root + "open").c_str(), 0755), 0);
    WriteFile(root + "open/b.jpg", "");
    ::chmod((root + "closed").c_str(), 0);
    std::vector<std::string> found;
    {
        // Mode 0 does not keep root out, so the search runs while this object is alive. Its block
        // ends before the folder's mode is restored.
        const testsupport::ScopedFilePermissionsEnforced enforced;
        found = FindFiles(root, "*.jpg", true);
    }
    ::chmod((root + "closed").c_str(), 0755);
    // Checked only after the mode is restored, so the folder is readable again whatever the
    // outcome.
    EXPECT_THAT(found, ElementsAre(root + "a.jpg", root + "open/b.jpg"));
}

TEST(ShortenPath, DropsLeadingFoldersUntilItFits)
{
    // One pixel per byte keeps the cases readable.
    const auto width = [](std::string_view text) { return static_cast<int>(text.size()); };
    // The first path is 20 bytes long. At width 19 "home" gives way to "...", which fits exactly;
    // at 15 "ann" goes too, and at 14 "pics", leaving 10 bytes. At 9 the leading slash is dropped
    // as well, and below that only the name remains, even where it is wider than the limit. A
    // drive such as "C:" is kept in front of the dots as long as there is room.
    const struct {
        const char* path;
        int width;
        const char* expected;
    } cases[] = {
        {"/home/ann/pics/a.jpg", 100, "/home/ann/pics/a.jpg"},
        {"/home/ann/pics/a.jpg", 19, "/.../ann/pics/a.jpg"},
        {"/home/ann/pics/a.jpg", 15, "/.../pics/a.jpg"},
        {"/home/ann/pics/a.jpg", 14, "/.../a.jpg"},
        {"/home/ann/pics/a.jpg", 9, ".../a.jpg"},
        {"/home/ann/pics/a.jpg", 3, "a.jpg"}, // the name itself is never shortened
        {"C:/xx/y/a.jpg", 12, "C:/.../a.jpg"},
        {"C:/xx/y/a.jpg", 9, ".../a.jpg"},
        {"C:/a.jpg", 6, "a.jpg"},
        {"/a.jpg", 2, "a.jpg"}, // a root folder alone is dropped, not cut forever
        {"relative/dir/a.jpg", 13, ".../dir/a.jpg"},
        {"rel/dir/a.jpg", 2, "a.jpg"},
        {"", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VslTools::ShortenPath(c.path, c.width, width), c.expected) << c.path << " in " << c.width;
}

} // namespace
