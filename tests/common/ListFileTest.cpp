/*
 * Builds list files byte by byte and checks what LoadListFile and WriteListFile make of them:
 * exact output, round trips, damage, older versions, thumbnails and failed saves. The small string
 * builders nest into each other, from U16 up through Chunk and Node to File, so a test can spoil
 * one field and leave the rest valid. LoadBytes and SaveBytes carry such bytes through a real file
 * on disk; loaded thumbnails stay in that file and are read from it later. Loading reports trouble
 * in two ways that the tests keep apart: a ListFileError ends it, while a damaged entry is merely
 * counted.
 */
#include "common/ListFile.h"

#include "common/Stream.h"
#include "platform/fs/AtomicFile.h"
#include "tests/support/Pictures.h"
#include "tests/support/Privileges.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using testsupport::MakeFolder;
using testsupport::ReadFile;
using testsupport::WriteFile;
namespace Msg = ListFileMessages;

// Little builders for hand-made list files.
std::string U16(std::uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
// Low half first, so numbers are little-endian: 0x00010055 becomes 55 00 01 00. Negative sizes are
// passed as their two's complement, such as 0xFFFFFFF0 for -16.
std::string U32(std::uint32_t v) { return U16(static_cast<std::uint16_t>(v & 0xFFFF)) + U16(static_cast<std::uint16_t>(v >> 16)); }
// A 32-bit byte count and then the bytes, without a terminator: Str("a.jpg") takes 4 + 5 = 9
// bytes.
std::string Str(std::string_view s) { return U32(static_cast<std::uint32_t>(s.size())) + std::string(s); }
// The size covers the body alone, not the eight bytes of type and size in front of it. Headers of
// nested chunks do count, as they are already part of body when the outer chunk is built.
std::string Chunk(std::uint32_t type, std::string_view body) { return U32(type) + U32(static_cast<std::uint32_t>(body.size())) + std::string(body); }
// Six 16-bit units, 12 bytes in all. The fifth is a parameter because versions 0 and 1 accept
// another value there.
std::string Signature(std::uint16_t version, std::uint16_t fifth = 0x20)
{
    return U16(0x2045) + U16('V') + U16('T') + U16(version) + U16(fifth) + U16(0x2046);
}
// Seventeen bytes: 4 + 4 + 2 + 3 + 4. The explicit length 3 is needed, since a plain C string
// would end at the first zero.
std::string BaseBody(std::uint16_t height, std::uint16_t state)
{
    return U32(0) + U32(height) + U16(state) + std::string("\x32\0\0", 3) + U32(0);
}
// The closing zero is the thumbnail flag; with 0, no thumbnail size and bytes follow.
std::string EntryData(std::string_view name, std::string_view path) { return Str(name) + Str(path) + std::string(1, '\0'); }
// Chunk 1 wraps chunk 2 with the row fields and chunk 4 with the entry data. For "a.jpg" and
// "/a.jpg" the entry data is 20 bytes, so the body is 25 + 28 = 53 bytes and the whole node 61.
std::string Node(std::string_view name, std::string_view path, std::uint16_t height = 17, std::uint16_t state = 0x81)
{
    return Chunk(1, Chunk(2, BaseBody(height, state)) + Chunk(4, EntryData(name, path)));
}
// The stated count need not match the nodes, and some tests make it differ on purpose. Versions 0
// and 1 have no count, so their test joins Signature and nodes directly.
std::string File(std::uint32_t count, std::string_view nodes) { return Signature(2) + U32(count) + std::string(nodes); }

// What a load left behind, also when it threw. After a throw damaged stays 0, because the return
// value never arrives.
struct Loaded {
    WallpaperList list;
    bool flag = true;
    std::string error; // empty: loaded
    std::size_t damaged = 0;
};

// flagBefore lets a test tell a flag set by the load from one left alone: pass the opposite of
// what the file should give. ListFileError alone is turned into text; an exception of another type
// leaves the function and fails the test.
Loaded LoadBytes(std::string_view bytes, bool flagBefore = true)
{
    const std::string path = MakeFolder("load") + "Files.vrl";
    WriteFile(path, bytes);
    Loaded out;
    out.flag = flagBefore;
    out.list.Append(TListItemInfo{"old", "/old", {}}); // must be gone afterwards
    try {
        out.damaged = LoadListFile(path, out.list, out.flag);
    } catch (const ListFileError& e) {
        out.error = e.what();
    }
    return out;
}

// The list is not const because saving changes it: rows without the initialised bit get
// options.NewRowHeight, and thumbnails are bound to the file just written.
std::string SaveBytes(WallpaperList& list, ListFileWriteOptions options)
{
    const std::string path = MakeFolder("save") + "Files.vrl";
    WriteListFile(path, list, options);
    return ReadFile(path);
}

// Twelve bytes of signature and a count of zero. The length is passed along because the expected
// text contains zero bytes, at which a plain C string would end.
TEST(ListFile, EmptyListIsSixteenBytes)
{
    WallpaperList list;
    EXPECT_EQ(SaveBytes(list, {}), std::string("\x45\x20\x56\x00\x54\x00\x02\x00\x20\x00\x46\x20\x00\x00\x00\x00", 16));
}

// The sizes to trace: the row chunk holds 17 bytes (0x11), the entry chunk 4 + 5 + 4 + 8 + 1 = 22
// (0x16), the node 25 + 30 = 55 (0x37). With 16 bytes of file header and 8 of node header that
// makes 79. The stored state 0x81 already has the initialised bit, which the save sets before it
// writes the row.
TEST(ListFile, OneEntryFileByteForByte)
{
    WallpaperList list;
    list.Append(TListItemInfo{"a.jpg", "C:\\a.jpg", {}});
    const std::string expected(
        "\x45\x20\x56\x00\x54\x00\x02\x00\x20\x00\x46\x20\x01\x00\x00\x00"
        "\x01\x00\x00\x00\x37\x00\x00\x00\x02\x00\x00\x00\x11\x00\x00\x00"
        "\x00\x00\x00\x00\x11\x00\x00\x00\x81\x00\x32\x00\x00\x00\x00\x00"
        "\x00\x04\x00\x00\x00\x16\x00\x00\x00\x05\x00\x00\x00\x61\x2e\x6a"
        "\x70\x67\x08\x00\x00\x00\x43\x3a\x5c\x61\x2e\x6a\x70\x67\x00",
        79);
    EXPECT_EQ(SaveBytes(list, {.SaveImage = false, .NewRowHeight = 17}), expected);
    // Writing initialised the row, as the list view would have.
    EXPECT_TRUE(list.At(0).Initialised());
}

// Saves, loads and saves again; equal bytes at the end show that nothing stored was lost or
// invented on the way. The list mixes selected and plain rows, rows with and without a thumbnail,
// an entry of empty strings and a row with a height of its own.
TEST(ListFile, VariedListRoundTripsByteForByte)
{
    const auto jpeg = testsupport::MakeJpeg(85, 64);
    for (const bool saveImage : {true, false}) {
        WallpaperList list;
        list.Append(TListItemInfo{"a.jpg", "/pics/a.jpg", jpeg});
        list.Append(TListItemInfo{"b.png", "/pics/b.png", {}});
        // Names are bytes as the file system has them, also when not UTF-8.
        list.Append(TListItemInfo{"\xc3\xa9t\xe9.bmp", "/pics/\xc3\xa9t\xe9.bmp", jpeg});
        list.Append(TListItemInfo{"", "", {}});
        list.At(0).SetSelected(true);
        list.At(2).SetSelected(true);
        // Together with the initialised bit set next, this height survives the save. The rows
        // without the bit get NewRowHeight, 17.
        list.At(1).RowHeight = 85;
        list.At(1).RowState |= ListEntry::kInitialised;
        // 0x0216 is made of 0x0200, 0x0010, 0x0004 and 0x0002. The row comes back as 0x0181: the
        // selected bit 0x0100 and the usual 0x81.
        list.At(2).RowState |= 0x0216; // transient bits are never stored

        const std::string first = SaveBytes(list, {.SaveImage = saveImage, .NewRowHeight = 17});
        // The flag starts as the opposite of what was saved, so the check below cannot pass just
        // because the load left it alone.
        Loaded loaded = LoadBytes(first, !saveImage);
        ASSERT_EQ(loaded.error, "");
        ASSERT_EQ(loaded.list.Count(), 4u);
        EXPECT_EQ(loaded.flag, saveImage);
        EXPECT_EQ(loaded.list.At(1).RowHeight, 85);
        EXPECT_EQ(loaded.list.At(0).RowHeight, 17);
        EXPECT_EQ(loaded.list.SelectedCount(), 2u);
        EXPECT_TRUE(loaded.list.At(2).Selected());
        EXPECT_EQ(loaded.list.At(2).RowState, 0x0181);
        EXPECT_EQ(loaded.list.At(2).Info.FullPath, "/pics/\xc3\xa9t\xe9.bmp");
        EXPECT_EQ(loaded.list.At(0).Info.Thumbnail.Read(), saveImage ? jpeg : std::vector<std::uint8_t>{});
        EXPECT_TRUE(loaded.list.At(1).Info.Thumbnail.Empty());
        // The new height of 85 must not show anywhere: loaded rows are initialised already, so
        // they keep the heights from the file.
        EXPECT_EQ(SaveBytes(loaded.list, {.SaveImage = saveImage, .NewRowHeight = 85}), first) << saveImage;
    }
}

// BaseBody is not used since its three bytes are fixed, and here they are 07 01 02. The expected
// output is the input itself, so a load or save that tidied these bytes or added the missing 0x80
// would fail. The height stays 40 instead of 17 because bit 0x0001 marks the row as initialised.
TEST(ListFile, ForeignRowFieldsRoundTrip)
{
    // Alignment, check state and check type written by another program come back as they were.
    const std::string node = Chunk(1, Chunk(2, U32(0) + U32(40) + U16(0x0001) + std::string("\x07\x01\x02", 3) + U32(0))
                                           + Chunk(4, EntryData("x.jpg", "/x.jpg")));
    Loaded loaded = LoadBytes(File(1, node));
    ASSERT_EQ(loaded.error, "");
    ASSERT_EQ(loaded.list.Count(), 1u);
    // The visible bit is clear: listed like any other entry.
    EXPECT_EQ(loaded.list.At(0).RowState, 0x0001);
    EXPECT_EQ(loaded.list.At(0).RowHeight, 40);
    EXPECT_EQ(SaveBytes(loaded.list, {.SaveImage = false, .NewRowHeight = 17}), File(1, node));
}

// A row of the failure table: the bytes to load, the exact error text, and how many entries the
// list must hold after the throw.
struct FailureCase {
    const char* name;
    std::string bytes;
    std::string message;
    std::size_t entriesLeft;
};

// gtest prints the parameter of a failing test with this; otherwise it would dump the bytes of the
// struct.
std::ostream& operator<<(std::ostream& os, const FailureCase& c) { return os << c.name; }

class ListFileFailure : public testing::TestWithParam<FailureCase> {};

// The entry that LoadBytes puts in beforehand is not part of entriesLeft. A failed load must
// therefore clear the list as well, even when it already refuses the signature.
TEST_P(ListFileFailure, MessageAndEntriesLeft)
{
    const auto& c = GetParam();
    const Loaded loaded = LoadBytes(c.bytes);
    EXPECT_EQ(loaded.error, c.message);
    EXPECT_EQ(loaded.list.Count(), c.entriesLeft);
}

// An intact entry of 61 bytes, placed before or after a spoilt one to show how far the damage
// reaches.
const std::string kGood = Node("a.jpg", "/a.jpg");

// The failing entry is included in entriesLeft, as it is in the list before its node is read: a
// good entry and a bad second one leave 2. A size of 0xFFFFFFF8 is -8 when signed; added after the
// eight-byte header it would lead back to that same header for ever. NodeShorterThanItsChunks
// states 49 bytes for a body of 53, so the entry chunk sticks out of its node. In CountCutShort
// the C string ends at its zero, so one byte of the count follows the signature.
INSTANTIATE_TEST_SUITE_P(Table, ListFileFailure,
    testing::Values(
        FailureCase{"Empty", "", std::string(Msg::kNotEnoughData), 0},
        FailureCase{"ElevenBytes", Signature(2).substr(0, 11), std::string(Msg::kNotEnoughData), 0},
        FailureCase{"SignatureDiffers", U16(0x2045) + U16('V') + U16('X') + U16(2) + U16(0x20) + U16(0x2046) + U32(0),
            std::string(Msg::kWrongFormat), 0},
        FailureCase{"LastUnitDiffers", Signature(2).substr(0, 10) + U16(0x2047) + U32(0), std::string(Msg::kWrongFormat), 0},
        FailureCase{"VersionThree", Signature(3) + U32(0), std::string(Msg::kUnknownVersion), 0},
        FailureCase{"CountCutShort", Signature(2) + "\x01\x00", "Stream read error", 0},
        FailureCase{"AnchorMissing", File(2, kGood + Chunk(2, BaseBody(17, 0x81))), std::string(Msg::kAnchorMissing), 2},
        FailureCase{"NodeShorterThanItsChunks", File(2, kGood + U32(1) + U32(static_cast<std::uint32_t>(kGood.size() - 12)) + kGood.substr(8) + kGood),
            std::string(Msg::kUnexpectedData), 2},
        FailureCase{"NodeSizeNegative", File(1, U32(1) + U32(0xFFFFFFF0) + kGood), std::string(Msg::kUnexpectedData), 1},
        FailureCase{"NodeSizePastFileEnd", File(1, U32(1) + U32(1000) + kGood), std::string(Msg::kUnexpectedData), 1},
        FailureCase{"UnknownChunkSizeNegative", File(2, kGood + Chunk(1, U32(9) + U32(0xFFFFFFF8) + "12345678")),
            std::string(Msg::kUnexpectedData), 2},
        FailureCase{"UnknownChunkPastNodeEnd", File(1, Chunk(1, U32(9) + U32(100) + "12345678")),
            std::string(Msg::kUnexpectedData), 1},
        FailureCase{"ChunkHeaderCutByFileEnd", File(1, U32(1) + U32(4) + "abcd"), "Stream read error", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The message carries the path with "sub/.." folded away, followed by the system's text for the
// error. The list is emptied although there was nothing to open.
TEST(ListFile, OpenFailuresNameTheExpandedPath)
{
    const std::string folder = MakeFolder("open");
    WallpaperList list;
    list.Append(TListItemInfo{"old", "/old", {}});
    bool flag = true;
    try {
        LoadListFile(folder + "sub/../missing.vrl", list, flag);
        FAIL() << "loaded a missing file";
    } catch (const ListFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + folder + "missing.vrl\". No such file or directory");
    }
    EXPECT_EQ(list.Count(), 0u);

    // A FIFO is refused at once instead of blocking the program.
    const std::string fifo = folder + "fifo.vrl";
    // Opening a FIFO for reading normally waits for a writer, and none will come here: a plain
    // open would hang the test run instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_THROW(LoadListFile(fifo, list, flag), ListFileError);
}

// Damage inside the entry chunk stays there. The node's size still tells where the next entry
// starts, so loading goes on and kGood arrives intact. Strings completed before the damage are
// kept, the one it hits stays empty, and the entry adds 1 to the damaged count.
TEST(ListFile, DamagedEntryDataKeepsWhatWasCompleteAndIsCounted)
{
    // Well formed as a field, with a correct size, but no picture. It is dropped without counting
    // as damage, unlike a field whose size is wrong.
    const std::string jpegLike = std::string("not a jpeg at all");
    struct Row {
        const char* what;
        std::string data;
        std::string fileName, fullPath;
        bool damaged;
    } rows[] = {
        {"negative name length", U32(0xFFFFFFFF) + "abc", "", "", true},
        {"huge name length", U32(0x7FFFFFFF) + "abc", "", "", true},
        {"path runs past the chunk", Str("n.jpg") + U32(50) + "/short", "n.jpg", "", true},
        {"flag missing", Str("n.jpg") + Str("/n.jpg"), "n.jpg", "/n.jpg", true},
        {"thumbnail size negative", Str("n.jpg") + Str("/n.jpg") + "\x01" + U32(0xFFFFFF00), "n.jpg", "/n.jpg", true},
        {"thumbnail size past the chunk", Str("n.jpg") + Str("/n.jpg") + "\x01" + U32(1 << 30) + "xx", "n.jpg", "/n.jpg", true},
        {"no entry data at all", "", "", "", true},
        {"thumbnail not a JPEG", Str("n.jpg") + Str("/n.jpg") + "\x01" + Str(jpegLike), "n.jpg", "/n.jpg", false},
        {"flag zero", Str("n.jpg") + Str("/n.jpg") + std::string(1, '\0'), "n.jpg", "/n.jpg", false},
    };
    for (const auto& r : rows) {
        // The chunk and node sizes are computed around the broken data and so are right; the
        // fields inside chunk 4 are what disagrees with them.
        const std::string damaged = Chunk(1, Chunk(2, BaseBody(17, 0x81)) + Chunk(4, r.data));
        const Loaded loaded = LoadBytes(File(2, damaged + kGood));
        ASSERT_EQ(loaded.error, "") << r.what;
        ASSERT_EQ(loaded.list.Count(), 2u) << r.what;
        EXPECT_EQ(loaded.list.At(0).Info.FileName, r.fileName) << r.what;
        EXPECT_EQ(loaded.list.At(0).Info.FullPath, r.fullPath) << r.what;
        EXPECT_TRUE(loaded.list.At(0).Info.Thumbnail.Empty()) << r.what;
        EXPECT_EQ(loaded.list.At(1).Info.FullPath, "/a.jpg") << r.what;
        // The last entry read carries flag 0.
        EXPECT_FALSE(loaded.flag) << r.what;
        EXPECT_EQ(loaded.damaged, r.damaged ? 1u : 0u) << r.what;
    }
}

// Flag and thumbnail are separate things. The second entry carries flag 1 with a size of 0, so the
// flag turns on although that entry has no thumbnail, and the 0 of the first entry is overruled.
TEST(ListFile, ThumbnailFlagOfTheLastEntryWins)
{
    const std::string withFlag = Chunk(1, Chunk(2, BaseBody(85, 0x81)) + Chunk(4, Str("a") + Str("/a") + "\x01" + U32(0)));
    Loaded on = LoadBytes(File(2, kGood + withFlag), false);
    ASSERT_EQ(on.error, "");
    EXPECT_TRUE(on.flag);
    EXPECT_TRUE(on.list.At(1).Info.Thumbnail.Empty());
    EXPECT_EQ(LoadBytes(File(0, ""), true).flag, true); // no entry: left alone
}

// Versions 0 and 1 keep the row state in a single byte and state no count, so entries are read
// until the file ends.
TEST(ListFile, OlderVersionsRunToTheEndOfTheFile)
{
    for (const std::uint16_t version : {0, 1}) {
        const auto oldNode = [](std::string_view path, std::uint8_t state) {
            const std::string body = U32(0) + U32(0x00010055) + std::string(1, static_cast<char>(state)) + "\x32\x00\x00";
            return Chunk(1, Chunk(2, std::string(body.data(), 12)) + Chunk(4, EntryData("p", path)));
        };
        // No entry count; the fifth signature unit may be anything.
        const Loaded loaded = LoadBytes(Signature(version, 0x1234) + oldNode("/one", 0x81) + oldNode("/two", 0x01));
        ASSERT_EQ(loaded.error, "") << version;
        ASSERT_EQ(loaded.list.Count(), 2u) << version;
        // 0x81 becomes 0x0181 and 0x01 becomes 0x0081. The old bit 7 moves to the selected bit
        // 0x0100, and 0x80, which means visible in the newer layout, is set for both.
        EXPECT_EQ(loaded.list.At(0).RowState, 0x0181) << "bit 7 of the old byte meant selected";
        EXPECT_EQ(loaded.list.At(1).RowState, 0x0081);
        // 0x00010055 & 0xFFFF is 0x0055, which is 85.
        EXPECT_EQ(loaded.list.At(0).RowHeight, 85) << "low 16 bits of the height";
        EXPECT_EQ(loaded.list.At(1).Info.FullPath, "/two");
    }
}

// The count decides how a bad entry is treated, not how many entries are read. Within the count a
// node of the wrong type is an error, as in AnchorMissing; behind it such junk ends the load
// quietly and adds 1 to damaged. An entry cut short there is dropped whole rather than kept half
// filled. A file that ends cleanly between two entries is fine, even when five were announced and
// two are there.
TEST(ListFile, TheEntriesRunToTheEndWhateverTheStatedCount)
{
    const std::string other = Node("b.jpg", "/b.jpg");
    const struct {
        const char* what;
        std::string bytes;
        std::size_t count;
        std::size_t damaged;
    } rows[] = {
        {"count beyond the file", File(5, kGood + other), 2, 0},
        {"whole entries after the count", File(1, kGood + other + kGood), 3, 0},
        {"a count of none", File(0, other), 1, 0},
        {"bytes after the count that are no entry", File(1, kGood + "trailing junk"), 1, 1},
        {"an entry after the count cut short", File(1, kGood + other.substr(0, other.size() - 3)), 1, 1},
    };
    for (const auto& r : rows) {
        const Loaded loaded = LoadBytes(r.bytes);
        EXPECT_EQ(loaded.error, "") << r.what;
        EXPECT_EQ(loaded.list.Count(), r.count) << r.what;
        EXPECT_EQ(loaded.damaged, r.damaged) << r.what;
    }
}

TEST(ListFile, ChildNodesAreSkippedAtAnyDepth)
{
    // A chain of children nested far deeper than any stack would survive if
    // they were followed. Each level only puts headers in front of the
    // level inside it, so the chain is built from the inside out.
    const std::string body = U32(1) + U32(17) + U16(0x81) + std::string("\x32\0\0", 3) + U32(0);
    std::vector<std::string> prefixes;
    std::size_t innerSize = kGood.size();
    // A prefix is two headers of 8 bytes and the 17 of body, so the chain grows by 33 bytes a
    // level. The innermost level wraps the 61 bytes of kGood: base is 78, the node's size field
    // 86, and innerSize becomes 94. After 100000 levels it is 3300061.
    for (int depth = 0; depth < 100000; ++depth) {
        const auto base = static_cast<std::uint32_t>(body.size() + innerSize);
        prefixes.push_back(U32(1) + U32(8 + base) + U32(2) + U32(base) + body);
        innerSize += prefixes.back().size();
    }
    std::string child;
    child.reserve(innerSize);
    // The prefixes were made from the inside out, but the bytes begin with the outermost, so they
    // are joined in reverse. Wrapping with Chunk level by level would copy the growing chain
    // 100000 times.
    for (auto it = prefixes.rbegin(); it != prefixes.rend(); ++it)
        child += *it;
    child += kGood;
    const std::string parent = Chunk(1, Chunk(2, body + child) + Chunk(4, EntryData("p.jpg", "/p.jpg")));
    const Loaded loaded = LoadBytes(File(2, parent + kGood));
    ASSERT_EQ(loaded.error, "");
    ASSERT_EQ(loaded.list.Count(), 2u);
    EXPECT_EQ(loaded.list.At(0).Info.FullPath, "/p.jpg");
    EXPECT_EQ(loaded.list.At(1).Info.FullPath, "/a.jpg");
}

// A save reads the thumbnails from the very file it is about to replace. The old bytes must stay
// readable until the new file is complete, and afterwards the list must find them at their new
// place, or the next save would store something else.
TEST(ListFile, ThumbnailsStayInTheFileAndSaveAgainAndAgainUnchanged)
{
    const auto big = testsupport::MakeJpeg(85, 64);
    const auto small = testsupport::MakeJpeg(40, 20);
    const std::string path = MakeFolder("thumbnails") + "Files.vrl";
    WallpaperList made;
    made.Append(TListItemInfo{"a.jpg", "/a.jpg", big});
    made.Append(TListItemInfo{"b.jpg", "/b.jpg", {}});
    made.Append(TListItemInfo{"c.jpg", "/c.jpg", small});
    WriteListFile(path, made, {});
    // What was made here is read from the new file from now on.
    EXPECT_FALSE(made.At(0).Info.Thumbnail.InMemory());
    EXPECT_EQ(made.At(0).Info.Thumbnail.Read(), big);
    const std::string first = ReadFile(path);

    WallpaperList list;
    bool flag = false;
    LoadListFile(path, list, flag);
    ASSERT_EQ(list.Count(), 3u);
    EXPECT_FALSE(list.At(0).Info.Thumbnail.InMemory());
    EXPECT_TRUE(list.At(1).Info.Thumbnail.Empty());
    EXPECT_EQ(list.At(2).Info.Thumbnail.Read(), small);
    // Saved over the file the thumbnails lie in, again and again; also once
    // without them, which must not lose them for the save after.
    const ListFileWriteOptions saves[] = {{}, {}, {.SaveImage = false}, {}};
    for (const auto& options : saves) {
        // The save without images writes a file that has no thumbnail bytes at all, yet both Read
        // calls below still return them. The list has to go on reading from the earlier file in
        // that case, and the last save puts the thumbnails back.
        WriteListFile(path, list, options);
        EXPECT_EQ(list.At(0).Info.Thumbnail.Read(), big) << options.SaveImage;
        EXPECT_EQ(list.At(2).Info.Thumbnail.Read(), small) << options.SaveImage;
    }
    EXPECT_EQ(ReadFile(path), first);
}

// Writing into the same file changes what an open handle sees, and Read then gives nothing rather
// than wrong bytes. Replacing or deleting the name leaves the old file alive behind the handle, so
// Read still gives the JPEG.
TEST(ListFile, AThumbnailWhoseListFileChangedInPlaceCountsAsAbsent)
{
    const auto jpeg = testsupport::MakeJpeg(85, 64);
    const std::string folder = MakeFolder("changed");
    const std::string path = folder + "Files.vrl";
    const struct {
        const char* what;
        std::function<void()> change;
        bool kept; // replaced or deleted: the open file still holds the very bytes
    } rows[] = {
        {"appended to", [&] { WriteFile(path, ReadFile(path) + "more"); }, false},
        {"cut short", [&] { ::truncate(path.c_str(), 40); }, false},
        {"rewritten, same size",
            [&] {
                // Past the file system's timestamp granularity.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                // The length stays the same, so it cannot give the change away; the file's times
                // can.
                std::string bytes = ReadFile(path);
                std::fill(bytes.end() - 200, bytes.end(), 'x');
                WriteFile(path, bytes);
            },
            false},
        {"replaced", [&] { platform::WriteFileAtomically(path, "another list"); }, true},
        {"deleted", [&] { std::remove(path.c_str()); }, true},
    };
    // The list is saved and loaded afresh for each row, since the change before it left the file
    // altered, replaced or gone.
    for (const auto& r : rows) {
        WallpaperList saved;
        saved.Append(TListItemInfo{"a.jpg", "/a.jpg", jpeg});
        WriteListFile(path, saved, {});
        WallpaperList list;
        bool flag = false;
        LoadListFile(path, list, flag);
        r.change();
        EXPECT_FALSE(list.At(0).Info.Thumbnail.Empty()) << r.what << ": known without reading";
        EXPECT_EQ(list.At(0).Info.Thumbnail.Read(), r.kept ? jpeg : std::vector<std::uint8_t>{}) << r.what;
    }
}

// Mode 0555 forbids creating files in the folder, while the old list itself stays writable. The
// save must then throw and leave the old content whole instead of writing over it in place.
TEST(ListFile, FailedSaveLeavesTheOldFile)
{
    const std::string folder = MakeFolder("ro");
    const std::string path = folder + "Files.vrl";
    WriteFile(path, "old list");
    WallpaperList list;
    list.Append(TListItemInfo{"a.jpg", "/a.jpg", {}});
    ::chmod(folder.c_str(), 0555);
    {
        // Root passes permission checks that stop other users; the guard makes them count for the
        // save in this block.
        const testsupport::ScopedFilePermissionsEnforced enforced;
        EXPECT_THROW(WriteListFile(path, list, {}), platform::FileWriteError);
    }
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(ReadFile(path), "old list");
    WriteListFile(path, list, {});
    // 41 is the node header of 8, the row chunk of 25 and the entry chunk's header of 8. 13 is two
    // string lengths, the flag and a thumbnail size of 0, which is there because the default
    // options save images. 5 and 6 are the two strings.
    EXPECT_EQ(ReadFile(path).size(), 16u + 41 + 13 + 5 + 6);
}

// A rename asks for write permission on the folder and not on the file it replaces. The refusal
// therefore has to come from a look at the file's own mode before the rename.
TEST(ListFile, AWriteProtectedListIsNeverReplaced)
{
    // The folder is writable, so only the file's own permission can stop
    // the rename over it; as root too, since nobody may write the file.
    const std::string path = MakeFolder("protected") + "Files.vrl";
    WriteFile(path, "old list");
    ::chmod(path.c_str(), 0444);
    WallpaperList list;
    list.Append(TListItemInfo{"a.jpg", "/a.jpg", {}});
    EXPECT_THROW(WriteListFile(path, list, {}), platform::FileWriteError);
    EXPECT_EQ(ReadFile(path), "old list");
}

} // namespace
