/*
 * Checks the small path and text helpers with tables of inputs and results, then the lookups that
 * decide which program is started and where sockets and locks live. The helper tables need no
 * files, while the lookups work on real folders, modes, owners and links. Several tests change
 * state of the whole process, such as the current folder or XDG_RUNTIME_DIR, so the order of steps
 * within them matters.
 */
#include "platform/desktop/ChildProcess.h"
#include "platform/fs/PathParts.h"
#include "platform/graphics/PictureFiles.h"
#include "platform/system/Paths.h"
#include "platform/text/AsciiCase.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(PathParts, SplitAtTheLastSlashAndTheNamesLastDot)
{
    const struct {
        const char* path;
        const char* folder;
        const char* name;
        const char* extension;
    } cases[] = {
        {"/a/b.jpg", "/a/", "b.jpg", ".jpg"},
        {"b.tar.gz", "", "b.tar.gz", ".gz"},
        {"/a.b/c", "/a.b/", "c", ""},
        {"/a/", "/a/", "", ""},
        {"/a/.jpg", "/a/", ".jpg", ".jpg"},
        {"/x", "/", "x", ""},
        {"", "", "", ""},
    };
    // Folder and name joined give the path back in each row. A dot counts only within the name:
    // "/a.b/c" has no extension, while the name ".jpg" is all extension.
    for (const auto& c : cases) {
        EXPECT_EQ(platform::FolderPart(c.path), c.folder) << c.path;
        EXPECT_EQ(platform::NamePart(c.path), c.name) << c.path;
        EXPECT_EQ(platform::ExtensionPart(c.path), c.extension) << c.path;
    }
}

TEST(AsciiCase, FoldsOnlyAsciiLetters)
{
    // Only A to Z change. The bytes of Ü and ï stay as they are, so the text keeps its length and
    // remains valid UTF-8.
    EXPECT_EQ(platform::AsciiLowercase("JPEG Ünï 09-Z"), "jpeg Ünï 09-z");
    EXPECT_TRUE(platform::EqualsIgnoringAsciiCase("Software\\Vistrello", "SOFTWARE\\vistrello"));
    EXPECT_FALSE(platform::EqualsIgnoringAsciiCase("Ä", "ä")); // UTF-8 bytes compare as they are
    EXPECT_FALSE(platform::EqualsIgnoringAsciiCase("ab", "abc"));
    EXPECT_TRUE(platform::StartsWithIgnoringAsciiCase("CMD12", "cmd"));
    EXPECT_FALSE(platform::StartsWithIgnoringAsciiCase("Cm", "cmd"));
    EXPECT_TRUE(platform::ContainsIgnoringAsciiCase("First day of the MONTH", "month"));
    EXPECT_FALSE(platform::ContainsIgnoringAsciiCase("First day", "month"));
    EXPECT_TRUE(platform::LessIgnoringAsciiCase("ALPHA", "beta"));
    // False in both directions means the two keys are equal, which an ordered container needs in
    // order to treat them as one.
    EXPECT_FALSE(platform::LessIgnoringAsciiCase("Key", "kEY"));
    EXPECT_FALSE(platform::LessIgnoringAsciiCase("kEY", "Key"));
    // When one text is the start of the other, the shorter comes first.
    EXPECT_TRUE(platform::LessIgnoringAsciiCase("key", "keys"));
}

TEST(PictureFiles, KnownByTheExtensionOfTheNamePart)
{
    using platform::PictureFormat;
    const struct {
        const char* path;
        bool picture;
        PictureFormat format;
    } cases[] = {
        {"/p/a.jpg", true, PictureFormat::Jpeg},
        {"/p/a.JPEG", true, PictureFormat::Jpeg},
        {"/p/a.Png", true, PictureFormat::Png},
        {"/p/a.bmp", true, PictureFormat::Bmp},
        {"/p/a.jpg.sh", false, PictureFormat::Bmp},
        {"/p.jpg/run", false, PictureFormat::Bmp},
        {"/p/jpg", false, PictureFormat::Bmp},
        {"/p/a.gif", true, PictureFormat::Gif},
        {"/p/a.HEIC", true, PictureFormat::Heif},
        {"/p/a.avif", true, PictureFormat::Heif},
        {"/p/a.webp", true, PictureFormat::Webp},
        {"/p/a.jxl", true, PictureFormat::Jxl},
        {"/p/a.tif", true, PictureFormat::Tiff},
        {"/p/a.ico", false, PictureFormat::Bmp},
    };
    // A name that is no picture still yields Bmp as its format, so the format alone cannot tell a
    // bitmap from a script; IsPictureFileName answers that.
    for (const auto& c : cases) {
        EXPECT_EQ(platform::IsPictureFileName(c.path), c.picture) << c.path;
        EXPECT_EQ(platform::PictureFormatOf(c.path), c.format) << c.path;
    }
    EXPECT_EQ(platform::kPictureMasks,
        (std::array<std::string_view, 12> {"*.jpg", "*.jpeg", "*.png", "*.bmp", "*.webp", "*.heic", "*.heif", "*.avif",
            "*.jxl", "*.tif", "*.tiff", "*.gif"}));
    // AVIF and HEIC share the format Heif but keep separate MIME types, so the type cannot be
    // derived from the format alone.
    EXPECT_EQ(platform::MimeTypeOf("/p/a.AVIF"), "image/avif");
    EXPECT_EQ(platform::MimeTypeOf("/p/a.heic"), "image/heif");
    EXPECT_EQ(platform::MimeTypeOf("/p/a.jpg"), "image/jpeg");
}

// A folder holding an executable `name` that exits with 0.
std::string FolderWithProgram(std::string_view folderName, const std::string& name)
{
    const std::string folder = testsupport::MakeFolder(folderName);
    testsupport::WriteFile(folder + name, "#!/bin/sh\nexit 0\n");
    ::chmod((folder + name).c_str(), 0755);
    // Ends in a slash, so callers append the program's name directly.
    return folder;
}

TEST(FindOnPath, TakesTheFirstAbsoluteFolderThatHoldsAnExecutableFile)
{
    // The first folder offers two near misses: a folder called tool, whose mode 0755 passes a bare
    // test for the execute bit, and a plain file without that bit.
    const std::string first = testsupport::MakeFolder("first");
    ::mkdir((first + "tool").c_str(), 0755); // a folder is no program
    testsupport::WriteFile(first + "other", "not executable");
    const std::string second = FolderWithProgram("second", "tool");
    // A second match further on shows that the search stops at the first one.
    FolderWithProgram("third", "tool");
    const std::string root = testsupport::TestRoot();
    const std::string path = root + "/first:" + root + "/second:" + root + "/third";
    // The entries in the path have no trailing slash, so the search has to put one between folder
    // and name.
    EXPECT_EQ(platform::FindOnPath("tool", path.c_str()), second + "tool");
    EXPECT_EQ(platform::FindOnPath("other", path.c_str()), "");
}

TEST(FindOnPath, TheCurrentFolderNeverDecides)
{
    // An empty entry and a relative one both name the current folder to a
    // shell; here neither counts, for started helpers and for the shell's
    // opener alike.
    const std::string here = FolderWithProgram("here", "tool");
    // The current folder belongs to the whole process, so it is saved here and put back at the
    // end; otherwise later tests would run inside this one's folder.
    char saved[4096];
    ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(::chdir(here.c_str()), 0);
    for (const char* path : {":/nonexistent", "/nonexistent::/also-missing", ".", "./", "here"}) {
        EXPECT_EQ(platform::FindOnPath("tool", path), "") << path;
        // The same path goes through RunProgram, whose lookup must refuse the program as well: it
        // throws instead of starting the tool in the current folder.
        const platform::SessionEnvironment env {{"PATH", path}};
        EXPECT_THROW(platform::RunProgram({"tool"}, env, std::chrono::seconds(5)), platform::DesktopError) << path;
    }
    ASSERT_EQ(::chdir(saved), 0);
}

// A runtime folder that another user made, opened or pointed elsewhere must
// not carry our sockets and locks: the private folder under the cache folder
// stands in, with the same checks.
TEST(RuntimeFolder, UsedOnlyWhenOurs)
{
    const std::string root = testsupport::TestRoot();
    const std::string fallback = root + "/home/.cache/vistrello-runtime";
    const std::string ours = root + "/runtime";
    const std::string others = testsupport::MakeFolder("others");
    ::chmod(others.c_str(), 0700);
    // Giving a folder away needs root; for other users the assertion ends the test here. The mode
    // is already 0700, so the owner is the only thing wrong with this folder.
    ASSERT_EQ(::chown(others.c_str(), 65534, 65534), 0);
    const std::string open = testsupport::MakeFolder("open");
    ::chmod(open.c_str(), 0755);
    const std::string link = root + "/link";
    // The link leads to the very folder that the first row accepts, so only its being a link can
    // cause the refusal.
    ASSERT_EQ(::symlink(ours.c_str(), link.c_str()), 0);
    const struct {
        const char* name;
        std::string runtimeDir; // empty: unset
        std::string expected;
    } rows[] = {
        {"ours", ours, ours},
        {"unset", "", fallback},
        {"relative", "runtime", fallback},
        {"another user's", others, fallback},
        {"open to others", open, fallback},
        {"a link to ours", link, fallback},
    };
    // Each row sets or clears the variable anew, and the answer must follow it, so a result
    // remembered from the first call would fail the later rows.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.runtimeDir.empty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", r.runtimeDir.c_str(), 1);
        EXPECT_EQ(platform::RuntimeFolder(), r.expected);
        EXPECT_EQ(platform::PrivateRuntimeFolder(), r.expected + "/Vistrello");
    }
    // The test has not made this folder itself; the calls above did. lstat looks at the name
    // itself and would not follow a link.
    struct stat st {};
    ASSERT_EQ(::lstat(fallback.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The stand-in gets the same checks: taken by another user, or made a
    // link, it is refused rather than used.
    ::unsetenv("XDG_RUNTIME_DIR");
    ASSERT_EQ(::chown(fallback.c_str(), 65534, 65534), 0);
    EXPECT_EQ(platform::RuntimeFolder(), "");
    EXPECT_EQ(platform::PrivateRuntimeFolder(), "");
    // symlink() fails on a name that is taken, so the folder given away above has to go first.
    std::filesystem::remove_all(fallback);
    ASSERT_EQ(::symlink(ours.c_str(), fallback.c_str()), 0);
    EXPECT_EQ(platform::RuntimeFolder(), "");
}

} // namespace
