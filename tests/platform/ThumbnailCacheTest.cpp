/*
 * Checks the thumbnail cache shared with file managers: how a picture's path becomes an entry's
 * name, what a stored entry holds, and when an entry is used instead of the picture. Most tests
 * write a red picture and some plant a blue entry for it, so the colour of the returned thumbnail
 * tells which of the two was read. ListThumbnail runs the code under test and ExpectThumbnail
 * decodes its JPEG. The entry's text must match the picture's URI and modification time, so
 * WritePicture gives each picture the same fixed time.
 */
#include "platform/fs/AtomicFile.h"
#include "platform/fs/FileStamp.h"
#include "platform/graphics/Thumbnail.h"
#include "platform/graphics/ThumbnailCache.h"
#include "platform/system/Paths.h"
#include "platform/desktop/DesktopSession.h"

#include "tests/support/Pictures.h"
#include "tests/support/Privileges.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>

using platform::Bitmap;
using platform::PngText;
using testsupport::Bgr;

namespace {

TEST(ThumbnailCache, UrisAndEntryNamesAsTheDesktopSpellsThem)
{
    // The entry's name is the MD5 of the URI in hex, so one character escaped differently would
    // miss the entries of other programs. A null md5 means that only the spelling of the URI is
    // checked.
    const struct {
        const char* path;
        const char* uri;
        const char* md5;
    } cases[] = {
        {"/home/jens/photos/me.png", "file:///home/jens/photos/me.png", "c6ee772d9e49320e97ec29a7eb5b1697"},
        {"/home/ann/My Photos/Caf\xC3\xA9 #1.jpg", "file:///home/ann/My%20Photos/Caf%C3%A9%20%231.jpg",
            "59e09f1e966ceb9aeb3c0ec3e4c5f3f5"},
        // A byte that is not UTF-8, and characters a URI path may not hold.
        {"/tmp/\xFFx;y[1].jpg", "file:///tmp/%FFx%3By%5B1%5D.jpg", "2f1e4078068c2d359bb42bafe7d1c251"},
        {"/a/-_.!~*'()/:@&=+$,%?\"<>\\^`{|}.bmp", "file:///a/-_.!~*'()/:@&=+$,%25%3F%22%3C%3E%5C%5E%60%7B%7C%7D.bmp",
            nullptr},
    };
    ::setenv("XDG_CACHE_HOME", "/x/cache", 1);
    for (const auto& c : cases) {
        EXPECT_EQ(platform::FileUri(c.path), c.uri) << c.path;
        if (c.md5 != nullptr) {
            EXPECT_EQ(platform::SharedThumbnailPath(c.uri), std::string("/x/cache/thumbnails/normal/") + c.md5 + ".png");
        }
    }
    // Unset or relative: under HOME.
    for (const char* value : {static_cast<const char*>(nullptr), "relative/cache"}) {
        // The null row removes the variable, and the other sets a relative path, which must count
        // as unset.
        if (value != nullptr)
            ::setenv("XDG_CACHE_HOME", value, 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
        EXPECT_EQ(platform::SharedThumbnailFolder(), std::string(std::getenv("HOME")) + "/.cache/thumbnails/normal");
    }
}

// A picture file with a known modification time in the middle of a second,
// so whole seconds must be rounded down.
constexpr std::int64_t kModified = 1'700'000'123;

// Encodes by the path's ending, with PNG for all but .jpg and .bmp, and returns the path for use
// in the same expression.
std::string WritePicture(const std::string& path, const Bitmap& picture)
{
    if (path.ends_with(".jpg"))
        testsupport::WriteJpegFile(path, picture);
    else if (path.ends_with(".bmp"))
        testsupport::WriteFile(path, platform::EncodeBmp(picture));
    else
        testsupport::WriteFile(path, platform::EncodePng(picture, {}));
    // Set after writing, since a write would move the time again. At 0.6 seconds, rounding to the
    // nearest second would give 1700000124 instead of 1700000123.
    const timespec times[2] = {{kModified, 600'000'000}, {kModified, 600'000'000}};
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    return path;
}

// With a single colour, scaling cannot blend neighbours, so any pixel of the result can be
// compared with the original.
Bitmap Flat(int width, int height, Bgr colour)
{
    return testsupport::MakePicture(width, height, [colour](int, int) { return colour; });
}

// The stamp is read at the moment of the call, so it describes the file as it stands after
// WritePicture has set its time.
std::optional<std::string> ListThumbnail(const std::string& path)
{
    return platform::MakeThumbnailWithSharedCache(path, platform::FileStamp::OfPath(path));
}

std::string EntryOf(const std::string& path)
{
    return platform::SharedThumbnailPath(platform::FileUri(path));
}

void ExpectThumbnail(const std::optional<std::string>& jpeg, int width, int height, Bgr colour, const std::string& what)
{
    // ASSERT leaves only this helper, not the calling test, but it does keep the line below from
    // reading an empty optional.
    ASSERT_TRUE(jpeg.has_value()) << what;
    const Bitmap thumbnail = platform::DecodeJpeg(*jpeg);
    EXPECT_EQ(thumbnail.Width, width) << what;
    EXPECT_EQ(thumbnail.Height, height) << what;
    const Bgr centre = testsupport::PixelAt(thumbnail, width / 2, height / 2);
    // JPEG does not keep colours exactly, so each channel may be off by 8. Red and blue differ by
    // 220 and cannot be confused.
    EXPECT_NEAR(centre.Blue, colour.Blue, 8) << what;
    EXPECT_NEAR(centre.Green, colour.Green, 8) << what;
    EXPECT_NEAR(centre.Red, colour.Red, 8) << what;
}

// The order is blue, green, red, so the last number makes this one red.
constexpr Bgr kRed{0, 0, 220};
constexpr Bgr kBlue{220, 0, 0};

TEST(ThumbnailCache, ThumbnailsWeDecodeAreStoredForTheFileManager)
{
    const std::string folder = testsupport::MakeFolder("pictures");
    // Stored thumbnails fit into 128 x 128 pixels with their proportions kept: 200 x 300 is scaled
    // by 128/300 to 85.3 x 128 and stored as 85 x 128.
    const struct {
        const char* name;
        int width, height;
        const char* mime;
        int storedWidth, storedHeight;
    } cases[] = {
        {"photo.jpg", 1600, 1200, "image/jpeg", 128, 96},
        {"tall.png", 200, 300, "image/png", 85, 128},
        {"small.bmp", 50, 40, "image/bmp", 50, 40}, // never enlarged
    };
    // c refers into the array, so &c - cases is the row's index. After tall.png, with index 1, the
    // folder must hold exactly 2 files; a leftover temporary file would raise the count.
    for (const auto& c : cases) {
        const std::string path = WritePicture(folder + c.name, Flat(c.width, c.height, kRed));
        const platform::PictureSize listSize = platform::ThumbnailSize(c.width, c.height);
        ExpectThumbnail(ListThumbnail(path), listSize.Width, listSize.Height, kRed, c.name);

        const std::string entry = EntryOf(path);
        struct stat st {};
        ASSERT_EQ(::stat(entry.c_str(), &st), 0) << c.name;
        // Masked with 07777, so a set-user-ID or sticky bit would fail the comparison as well.
        EXPECT_EQ(st.st_mode & 07777, 0600u) << c.name;
        const std::string bytes = testsupport::ReadFile(entry);
        // The comparison covers order as well as content. Another test relies on Software being
        // the last chunk.
        const std::vector<PngText> expected = {{"Thumb::URI", platform::FileUri(path)},
            {"Thumb::MTime", std::to_string(kModified)},
            {"Thumb::Size", std::to_string(std::filesystem::file_size(path))}, {"Thumb::Mime", c.mime},
            {"Thumb::Image::Width", std::to_string(c.width)}, {"Thumb::Image::Height", std::to_string(c.height)},
            {"Software", "Vistrello"}};
        EXPECT_EQ(platform::ReadPngText(bytes), expected) << c.name;
        const Bitmap stored = platform::DecodePng(bytes);
        EXPECT_EQ(stored.Width, c.storedWidth) << c.name;
        EXPECT_EQ(stored.Height, c.storedHeight) << c.name;
        // Nothing else left beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(platform::SharedThumbnailFolder()), {}),
            &c - cases + 1);
    }
    for (const std::string sub : {"/thumbnails", "/thumbnails/normal"}) {
        struct stat st {};
        ASSERT_EQ(::stat((platform::CacheHome() + sub).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << sub;
    }
}

// An entry written as another program would: `text` replaces the chunks.
void WriteEntry(const std::string& path, const Bitmap& thumbnail, const std::vector<PngText>& text)
{
    // WriteFile comes before any call that would make the cache folder, so the folder has to be
    // made here first.
    ASSERT_TRUE(platform::MakeFolders(platform::SharedThumbnailFolder(), 0700));
    testsupport::WriteFile(EntryOf(path), platform::EncodePng(thumbnail, text));
}

// The order matters to callers: one keeps only the first chunk, the URI, and another the first
// two, the URI and the time. The size given is that of the 1600 x 1200 pictures used with it.
std::vector<PngText> ValidText(const std::string& path)
{
    return {{"Thumb::URI", platform::FileUri(path)}, {"Thumb::MTime", std::to_string(kModified)},
        {"Thumb::Image::Width", "1600"}, {"Thumb::Image::Height", "1200"}};
}

TEST(ThumbnailCache, AValidEntryIsScaledDownInsteadOfDecodingThePicture)
{
    const std::string path = WritePicture(testsupport::MakeFolder("pictures") + "photo.jpg", Flat(1600, 1200, kRed));
    // The entry is blue while the picture is red, so a blue result proves that the picture was not
    // decoded.
    WriteEntry(path, Flat(128, 96, kBlue), ValidText(path));
    ExpectThumbnail(ListThumbnail(path), 85, 64, kBlue, "stated size");

    // Text chunks after the pixels count as well: chunks moved whole keep
    // their checksums.
    const std::string png = platform::EncodePng(Flat(128, 96, kBlue), ValidText(path));
    std::string header, texts, rest;
    // A PNG is an 8-byte signature followed by chunks: 4 bytes of length with the highest first, 4
    // of type, the data and 4 of checksum. The length counts only the data, hence 12 more per
    // chunk.
    for (std::size_t at = 8; at < png.size();) {
        std::size_t length = 0;
        for (int i = 0; i < 4; ++i)
            length = length << 8 | static_cast<unsigned char>(png[at + i]);
        const std::string chunk = png.substr(at, 12 + length);
        (chunk.compare(4, 4, "IHDR") == 0 ? header : chunk.compare(4, 4, "tEXt") == 0 ? texts : rest) += chunk;
        at += chunk.size();
    }
    // IEND has no data and is therefore 12 bytes long. The text goes in just before it, because it
    // has to remain the last chunk.
    const std::size_t end = rest.size() - 12; // IEND
    testsupport::WriteFile(EntryOf(path), png.substr(0, 8) + header + rest.substr(0, end) + texts + rest.substr(end));
    ExpectThumbnail(ListThumbnail(path), 85, 64, kBlue, "text after the pixels");

    // Without the picture's size the entry's own decides the list's size.
    std::vector<PngText> text = ValidText(path);
    // Keeps the URI and the time and drops width and height. The square entry then gives 85 x 85,
    // where the picture's own 1600 x 1200 would give 85 x 64.
    text.resize(2);
    WriteEntry(path, Flat(100, 100, kBlue), text);
    ExpectThumbnail(ListThumbnail(path), 85, 85, kBlue, "entry's size");
}

TEST(ThumbnailCache, UnfitEntriesAreIgnoredAndReplaced)
{
    const std::string path = WritePicture(testsupport::MakeFolder("pictures") + "photo.jpg", Flat(1600, 1200, kRed));
    // Changes one value in otherwise valid text, so each row fails for a single reason. A keyword
    // that is not present changes nothing.
    const auto with = [&](const char* keyword, const char* value) {
        std::vector<PngText> text = ValidText(path);
        for (PngText& chunk : text)
            if (chunk.Keyword == keyword)
                chunk.Text = value;
        return text;
    };
    // The list needs 85 x 64 pixels here, so an entry of 64 x 48 would have to be enlarged. The
    // stale row is off by one second only, which shows that the times must be equal.
    const struct {
        const char* what;
        Bitmap thumbnail;
        std::vector<PngText> text;
    } cases[] = {
        {"stale", Flat(128, 96, kBlue), with("Thumb::MTime", std::to_string(kModified - 1).c_str())},
        {"another file's", Flat(128, 96, kBlue), with("Thumb::URI", "file:///elsewhere/photo.jpg")},
        {"without a time", Flat(128, 96, kBlue), {ValidText(path).front()}},
        {"smaller than the list's", Flat(64, 48, kBlue), ValidText(path)},
        {"oversized", Flat(600, 600, kBlue), ValidText(path)},
    };
    for (const auto& c : cases) {
        WriteEntry(path, c.thumbnail, c.text);
        ExpectThumbnail(ListThumbnail(path), 85, 64, kRed, c.what);
        const std::string entry = testsupport::ReadFile(EntryOf(path));
        // The planted text has no Software chunk, so finding it last shows that the entry was
        // written anew.
        EXPECT_EQ(platform::ReadPngText(entry).back(), (PngText{"Software", "Vistrello"})) << c.what;
    }

    // Broken files: cut short, or a flipped byte in the pixels.
    std::string valid = platform::EncodePng(Flat(128, 96, kBlue), ValidText(path));
    std::string flipped = valid;
    // The last 12 bytes are IEND and the 4 before them a checksum, so the 20th byte from the end
    // lies in the pixel data and no longer agrees with that checksum.
    flipped[flipped.size() - 20] ^= 0x55;
    for (const std::string& broken : {valid.substr(0, valid.size() / 2), flipped}) {
        testsupport::WriteFile(EntryOf(path), broken);
        ExpectThumbnail(ListThumbnail(path), 85, 64, kRed, "broken");
        EXPECT_EQ(platform::DecodePng(testsupport::ReadFile(EntryOf(path))).Width, 128);
    }
}

TEST(ThumbnailCache, FilesInsideTheCacheGetNoEntries)
{
    const std::string cacheHome = platform::CacheHome();
    ASSERT_TRUE(platform::MakeFolders(platform::SharedThumbnailFolder(), 0700));
    // The picture lies in the cache folder itself, as when a user browses there; an entry for it
    // would be a thumbnail of a thumbnail.
    const std::string cached = WritePicture(platform::SharedThumbnailFolder() + "/picture.png", Flat(300, 200, kRed));
    // However the cache folder or the picture's path is spelt.
    for (const std::string& home : {cacheHome, cacheHome + "/"}) {
        ::setenv("XDG_CACHE_HOME", home.c_str(), 1);
        // The second spelling names the same file through "/./" and "//", so comparing the start
        // of the text alone would not place it inside the cache.
        for (const std::string& path : {cached, cacheHome + "/./thumbnails//normal/picture.png"})
            ExpectThumbnail(ListThumbnail(path), 85, 57, kRed, home + " " + path);
    }
    // The one file is the picture itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(platform::SharedThumbnailFolder()), {}), 1);
}

TEST(ThumbnailCache, AnUnwritableCacheStillGivesTheListThumbnail)
{
    const std::string path = WritePicture(testsupport::MakeFolder("pictures") + "photo.jpg", Flat(1600, 1200, kRed));
    const std::string folder = platform::SharedThumbnailFolder();
    ASSERT_TRUE(platform::MakeFolders(folder, 0700));
    {
        // Root could write in spite of mode 0500. The effect ends with the block, before the next
        // way of failing is tried.
        testsupport::ScopedFilePermissionsEnforced enforced;
        ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
        ExpectThumbnail(ListThumbnail(path), 85, 64, kRed, "read-only");
        // Made writable again, so that in the next block only the size limit can stop the entry.
        ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    }
    {
        // 100 bytes are too few for an entry with its text chunks, so the write itself fails, as
        // on a full disk.
        testsupport::ScopedFileSizeLimit full(100);
        ExpectThumbnail(ListThumbnail(path), 85, 64, kRed, "full");
    }
    // Neither left an entry nor half of one.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

} // namespace
