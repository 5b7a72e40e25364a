/*
 * Checks how version details are read from ELF programs that carry a version block in a section of
 * their own. Content describes a block, BuildVersionBlock turns it into bytes, ProgramWith puts
 * them into a copy of a real program, and ReadFileVersionInfo reads that file back, so most tests
 * cover the whole path from writing to reading. The last two work without a file, on the table of
 * kind texts and on damaged bytes. The objcopy tool has to be installed.
 */
#include "platform/version/ElfFile.h"
#include "platform/version/FileVersionInfo.h"
#include "platform/version/VersionBlock.h"

#include "platform/system/Paths.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using platform::FixedFileInfo;
using platform::ReadFileVersionInfo;
using platform::VersionBlockContent;

// The halves are swapped against the table names: 0x04B00409 has the language 0409 in its low word
// and belongs to the table "040904b0".
constexpr std::uint32_t kEnglishUnicode = 0x04B00409;
constexpr std::uint32_t kGermanUnicode = 0x04B00407;

// A real program (a copy of /bin/true) carrying `block` in its version section.
std::string ProgramWith(const std::string& block)
{
    const std::string folder = testsupport::MakeFolder("elf");
    testsupport::WriteFile(folder + "block", block);
    const std::string program = folder + "program";
    const std::string command = "objcopy --add-section " + std::string(platform::kVersionSection) + "='" + folder
        + "block' /bin/true '" + program + "'";
    // A failing objcopy is recorded here but does not stop the test, which then goes on with a
    // path that may not exist.
    EXPECT_EQ(std::system(command.c_str()), 0);
    return program;
}

// The base that the tests alter one part at a time. Type 1 reads back as "Application". The
// strings go beyond ASCII on purpose: the clef lies outside the Basic Multilingual Plane and needs
// a surrogate pair wherever text is held as UTF-16.
VersionBlockContent Content()
{
    VersionBlockContent content;
    FixedFileInfo fixed;
    fixed.FileType = 1;
    fixed.FileFlagsMask = 0x3F;
    content.Fixed = fixed;
    content.Translations = {kEnglishUnicode};
    content.Tables = {{"040904b0", {{"FileVersion", "2.5.1"}, {"CompanyName", "Grüne Äpfel €"}, {"Comments", "𝄞 clef"}}}};
    return content;
}

TEST(FileVersionInfo, ReadsTheStringsOfTheFirstTranslationAndTheFixedInformation)
{
    const auto info = ReadFileVersionInfo(ProgramWith(platform::BuildVersionBlock(Content())));
    EXPECT_EQ(info.FileVersion, "2.5.1");
    EXPECT_EQ(info.CompanyName, "Grüne Äpfel €");
    EXPECT_EQ(info.Comments, "𝄞 clef");
    EXPECT_EQ(info.ProductName, "") << "a key the block does not hold";
    EXPECT_EQ(info.FileKind, "Application");
    EXPECT_FALSE(info.IsDebug);
    EXPECT_FALSE(info.FileType.empty()) << "the desktop's type name";
    EXPECT_LE(info.FileType.size(), 80u);

    // Strings stored only under the second language are not found.
    auto content = Content();
    // With German first, the reader looks for "040704b0", which is not there yet, and does not
    // fall back to the English table. Adding the German table below makes the same lookup succeed.
    content.Translations = {kGermanUnicode, kEnglishUnicode};
    EXPECT_EQ(ReadFileVersionInfo(ProgramWith(platform::BuildVersionBlock(content))).FileVersion, "");
    content.Tables.push_back({"040704b0", {{"FileVersion", "2.5.1-de"}}});
    EXPECT_EQ(ReadFileVersionInfo(ProgramWith(platform::BuildVersionBlock(content))).FileVersion, "2.5.1-de");

    // Both string tables are still in the block; without a translation to name one, neither is
    // tried.
    content.Translations.clear();
    EXPECT_EQ(ReadFileVersionInfo(ProgramWith(platform::BuildVersionBlock(content))).FileVersion, "")
        << "no translation table";
}

TEST(FileVersionInfo, AFlagNeedsItsBitInTheMaskAndInTheFlags)
{
    auto content = Content();
    // Mask 0x35 and flags 0x1B have only 0x11 in common, the bits for debug and inferred
    // information. Pre-release (0x02) and private build (0x08) are set but not masked; patched
    // (0x04) and special build (0x20) are masked but not set.
    content.Fixed->FileFlagsMask = 0x01 | 0x04 | 0x10 | 0x20;
    content.Fixed->FileFlags = 0x01 | 0x02 | 0x08 | 0x10;
    const auto info = ReadFileVersionInfo(ProgramWith(platform::BuildVersionBlock(content)));
    EXPECT_TRUE(info.IsDebug);
    EXPECT_FALSE(info.IsPreRelease) << "not in the mask";
    EXPECT_FALSE(info.IsPatched) << "not in the flags";
    EXPECT_FALSE(info.IsPrivateBuild);
    EXPECT_TRUE(info.IsInfoInferred);
    EXPECT_FALSE(info.IsSpecialBuild);

    // The strings do not depend on the fixed part. Without it the kind is empty, not the "Unknown"
    // that type 0 gives, and no flag is set.
    content.Fixed.reset();
    const auto unfixed = ReadFileVersionInfo(ProgramWith(platform::BuildVersionBlock(content)));
    EXPECT_EQ(unfixed.FileVersion, "2.5.1");
    EXPECT_EQ(unfixed.FileKind, "");
    EXPECT_FALSE(unfixed.IsDebug);
}

TEST(FileVersionInfo, WithoutABlockOrWithoutAProgramOnlyTheTypeIsKnown)
{
    const std::string folder = testsupport::MakeFolder("plain");
    testsupport::WriteFile(folder + "notes.txt", "just text\n");
    // Distributions keep the library in different places. If none of them has it, the path stays
    // empty and the library checks are skipped.
    const std::string library = [] {
        for (const char* candidate : {"/lib/x86_64-linux-gnu/libz.so.1", "/usr/lib/x86_64-linux-gnu/libz.so.1", "/lib64/libz.so.1"})
            if (platform::FileExists(candidate))
                return std::string(candidate);
        return std::string();
    }();
    for (const std::string& path : {std::string("/bin/true"), folder + "notes.txt", library, folder + "missing"}) {
        SCOPED_TRACE(path);
        if (path.empty())
            continue;
        const auto info = ReadFileVersionInfo(path);
        EXPECT_EQ(info.FileVersion, "");
        EXPECT_EQ(info.FileKind, "");
        // The type text must be empty for the missing file and for no other.
        EXPECT_EQ(info.FileType.empty(), path.ends_with("missing"));
    }
    EXPECT_TRUE(platform::IsElfProgram("/bin/true"));
    EXPECT_FALSE(platform::IsElfProgram(folder + "notes.txt"));
    if (!library.empty()) {
        // Position-independent programs and shared libraries carry the same ELF type, ET_DYN, so
        // that field alone cannot tell them apart.
        EXPECT_FALSE(platform::IsElfProgram(library)) << "a library is no program";
    }
}

TEST(FileVersionInfo, FileKindTable)
{
    struct Case {
        std::uint32_t type, subtype;
        const char* text;
    };
    // In these rows the subtype counts for types 3, 4 and 5 only. An unlisted subtype gives an
    // empty text, and type 5 prints it as eight capital hex digits, so 0x2A becomes 0000002A.
    const Case cases[] = {
        {0, 7, "Unknown"},
        {1, 0, "Application"},
        {2, 3, "DLL"},
        {3, 0, "Unknown Driver"},
        {3, 8, "InstallableDriver"},
        {3, 10, "Communications Driver"},
        {3, 11, ""},
        {4, 3, "Truetype Font"},
        {4, 4, ""},
        {5, 0x2A, "Virtual Defice Identifier = 0000002A"},
        {5, 0xDEADBEEF, "Virtual Defice Identifier = DEADBEEF"},
        {6, 0, ""},
        {7, 9, "Static-link Library"},
        {8, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::FileKindText(c.type, c.subtype), c.text) << c.type << "/" << c.subtype;
}

TEST(VersionBlock, MalformedBytesAreRefusedWithoutReadingPastThem)
{
    const std::string good = platform::BuildVersionBlock(Content());
    ASSERT_TRUE(platform::VersionBlock::Parse(good));
    // Steps of 7 give cuts at odd and even offsets, and the full length is never reached. Parse
    // may accept a shortened block, but the version text must then not be found in it.
    for (std::size_t cut = 0; cut < good.size(); cut += 7) {
        const std::string truncated = good.substr(0, cut);
        const auto block = platform::VersionBlock::Parse(truncated);
        if (block) {
            EXPECT_FALSE(block->Text("\\StringFileInfo\\040904b0\\FileVersion")) << cut;
        }
    }
    std::string lying = good;
    // The block opens with its own length in two bytes; 0xFFFF claims 65535 bytes, far more than
    // are there.
    lying[0] = '\xFF';
    lying[1] = '\xFF';
    EXPECT_FALSE(platform::VersionBlock::Parse(lying)) << "a length past the end";
}

} // namespace
