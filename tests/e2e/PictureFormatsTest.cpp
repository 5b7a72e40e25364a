// The real vistrello on a private X server with a folder holding a picture of
// every format it reads, each made by the format's own tool: Add Folder
// takes them all, each gets a thumbnail and becomes the wallpaper on the
// root window, and a phone photo taken upright (stored on its side with
// EXIF orientation 6) shows upright in the list, the preview and on the root.

#include "common/ListFile.h"
#include "platform/graphics/Codecs.h"
#include "tests/support/MainProgramFixture.h"
#include "tests/support/Pictures.h"
#include "tests/support/Process.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

using namespace std::chrono_literals;
using testsupport::NearColour;

constexpr std::uint32_t kAlt = 0xFFE9;
constexpr std::uint32_t kEscape = 0xFF1B;
constexpr std::uint32_t kHome = 0xFF50;
constexpr std::uint32_t kDown = 0xFF54;
constexpr std::uint32_t kF2 = 0xFFBF;
// Lossy formats, a thumbnail's JPEG and a palette of 256 colours shift plain colours a little.
constexpr int kTolerance = 20;
// With the name of the picture it shows.
constexpr const char* kPreviewTitle = "Preview( - .+)?";

struct MadePicture {
    const char* File;
    const char* Command; // run in the folder, from plain.ppm / plain.png / plain.rgb
    std::uint32_t Colour;
};

// Each format's own tool makes it; colours far apart so each one's thumbnail
// and wallpaper are told apart.
const MadePicture kMadePictures[] = {
    {"plain.webp", "cwebp -quiet -q 95 webp.png -o plain.webp", 0x2060C0},
    {"plain.heic", "heif-enc -q 95 heic.png -o plain.heic", 0xC0C020},
    {"plain.avif", "heif-enc -A -q 95 avif.png -o plain.avif", 0x20C0C0},
    {"plain.jxl", "cjxl -q 95 jxl.png plain.jxl 2>/dev/null", 0xC020C0},
    {"plain.tif", "ppm2tiff tif.ppm plain.tif", 0x808020},
    {"plain.gif", "gif2rgb -s 160 120 < gif.rgb > plain.gif", 0x208080},
};
constexpr std::uint32_t kPngColour = 0xE08020, kBmpColour = 0x6020A0;
// The phone photo: upright, its top half one colour and its bottom half another.
constexpr std::uint32_t kPhoneTop = 0xD02020, kPhoneBottom = 0x2040D0;

platform::Bitmap Plain(std::uint32_t colour, int width = 160, int height = 120)
{
    const testsupport::Bgr bgr{std::uint8_t(colour), std::uint8_t(colour >> 8), std::uint8_t(colour >> 16)};
    return testsupport::MakePicture(width, height, [&](int, int) { return bgr; });
}

std::uint32_t ColourAt(const platform::Bitmap& picture, int x, int y)
{
    const testsupport::Bgr c = testsupport::PixelAt(picture, x, y);
    return (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
}

class PictureFormats : public testsupport::MainProgramFixture {
protected:
    // The folder of pictures, in home, which the folder browser opens with
    // selected; the paths in the order Add Folder lists them.
    void MakePictures()
    {
        m_home = std::string(std::getenv("HOME")) + "/";
        // Stored 240 x 160 on its side: turned a quarter clockwise, its left
        // half is the top of the photo as taken.
        const platform::Bitmap stored = testsupport::MakePicture(240, 160, [](int x, int) {
            const std::uint32_t c = x < 120 ? kPhoneTop : kPhoneBottom;
            return testsupport::Bgr{std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16)};
        });
        testsupport::WriteFile(m_home + "phone.jpg", testsupport::WithExifOrientation(platform::EncodeJpeg(stored, 95), 6));
        testsupport::WriteFile(m_home + "plain.png", testsupport::EncodePng(testsupport::PngOf(Plain(kPngColour))));
        testsupport::WriteFile(m_home + "plain.bmp", platform::EncodeBmp(Plain(kBmpColour)));

        // The sources the tools read, left in a folder of their own so Add
        // Folder does not take them.
        const std::string sources = testsupport::MakeFolder("sources");
        for (const MadePicture& made : kMadePictures) {
            const std::string kind = std::string(made.File).substr(6); // after "plain."
            const platform::Bitmap picture = Plain(made.Colour);
            testsupport::WriteFile(sources + kind + ".png", testsupport::EncodePng(testsupport::PngOf(picture)));
            std::string rgb;
            for (int y = 0; y < picture.Height; ++y)
                for (int x = 0; x < picture.Width; ++x)
                    rgb += {char(made.Colour >> 16), char(made.Colour >> 8), char(made.Colour)};
            testsupport::WriteFile(sources + kind + ".ppm", "P6\n160 120\n255\n" + rgb);
            testsupport::WriteFile(sources + kind + ".rgb", rgb);
            std::string errors;
            ASSERT_EQ(testsupport::RunProcess({"/bin/sh", "-c", std::string("cd \"$1\" && ") + made.Command, "sh", sources},
                          {}, nullptr, &errors),
                0)
                << made.Command << ": " << errors;
            std::filesystem::rename(sources + made.File, m_home + made.File);
        }
    }

    std::string m_home;
};

TEST_F(PictureFormats, AFolderOfEveryFormatIsAddedShownAndSetAsTheWallpaperUpright)
{
    ASSERT_NO_FATAL_FAILURE(MakePictures());
    // No Settings.ini: the first start shows the window, thumbnails on and saved in the list.
    const pid_t vistrello = Start();
    ASSERT_TRUE(ChooseMenuCommand('e', 'f')) << "Edit > Add Folder";
    const auto browser = m_client.WaitForWindowTitled("Browse for a folder");
    ASSERT_TRUE(browser);
    m_client.Focus(browser->Id);
    m_client.PressKeys({kAlt, 'a'});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Run({"--status"}).Output.find("\ncount: 9\n") != std::string::npos; }))
        << Run({"--status"}).Output;
    m_client.PressKey(kEscape);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !m_client.WindowTitled("Browse for a folder"); }));

    // Down the list a row at a time, as a user looks through it: each row's
    // thumbnail shows in the window.
    const auto window = m_client.WaitForWindowTitled(kMainWindowTitle);
    ASSERT_TRUE(window);
    const auto inWindow = [&](const std::function<bool(const testsupport::Screenshot&, int x, int y)>& seen) {
        const auto now = m_client.WindowTitled(kMainWindowTitle);
        if (!now)
            return false;
        const testsupport::Screenshot shot = m_client.Capture();
        for (int y = std::max(0, now->Y); y < std::min(shot.Height, now->Y + now->Height); ++y)
            for (int x = std::max(0, now->X); x < std::min(shot.Width, now->X + now->Width); ++x)
                if (seen(shot, x, y))
                    return true;
        return false;
    };
    // The phone photo's thumbnail: its top colour right above its bottom one.
    const auto phoneUpright = [&](const testsupport::Screenshot& shot, int x, int y) {
        return y + 24 < shot.Height && NearColour(shot.At(x, y), kPhoneTop, kTolerance)
            && NearColour(shot.At(x, y + 24), kPhoneBottom, kTolerance);
    };
    EXPECT_TRUE(testsupport::WaitUntil([&] { return inWindow(phoneUpright); }, 30s))
        << "the phone photo's thumbnail shows upright";
    // A click on the first row selects it; Down moves on.
    m_client.MovePointer(window->X + 40, window->Y + 100);
    m_client.ClickButton(1);
    const std::vector<std::uint32_t> following{kPngColour, kBmpColour, kMadePictures[0].Colour, kMadePictures[1].Colour,
        kMadePictures[2].Colour, kMadePictures[3].Colour, kMadePictures[4].Colour, kMadePictures[5].Colour};
    for (const std::uint32_t colour : following) {
        m_client.PressKey(kDown);
        EXPECT_TRUE(testsupport::WaitUntil([&] {
            return inWindow([&](const testsupport::Screenshot& shot, int x, int y) {
                // Most of a thumbnail's row.
                if (x + 40 >= shot.Width || !NearColour(shot.At(x, y), colour, kTolerance))
                    return false;
                for (int i = 1; i <= 40; ++i)
                    if (!NearColour(shot.At(x + i, y), colour, kTolerance))
                        return false;
                return true;
            });
        }, 30s)) << std::hex << colour;
    }

    // Back to the phone photo and its preview (F2), upright.
    m_client.PressKey(kHome);
    m_client.PressKey(kF2);
    ASSERT_TRUE(m_client.WaitForWindowTitled(kPreviewTitle)) << "F2 opens the preview";
    const auto upright = [&](const testsupport::MappedWindow& area) {
        // Down the middle: the top colour above, the bottom colour below, each over a fair stretch.
        const testsupport::Screenshot shot = m_client.Capture();
        int top = 0, bottom = 0;
        const int x = std::clamp(area.X + area.Width / 2, 0, shot.Width - 1);
        for (int y = std::max(area.Y, 0); y < std::min(area.Y + area.Height, shot.Height); ++y) {
            const bool upper = y < area.Y + area.Height / 2;
            top += upper && NearColour(shot.At(x, y), kPhoneTop, kTolerance) ? 1 : 0;
            bottom += !upper && NearColour(shot.At(x, y), kPhoneBottom, kTolerance) ? 1 : 0;
        }
        return top >= 40 && bottom >= 40;
    };
    EXPECT_TRUE(testsupport::WaitUntil([&] { return upright(*m_client.WindowTitled(kPreviewTitle)); }, 15s))
        << "the preview shows the phone photo upright";

    // The windows moved out of the way of the screen's middle: the preview to
    // the left edge, the main window nearly off the right one.
    m_client.MoveWindow(m_client.WindowTitled(kPreviewTitle)->Id, 0, 0);
    m_client.MoveWindow(m_client.WindowTitled(kMainWindowTitle)->Id, m_x.Width() - 40, 0);
    // Every picture becomes the wallpaper on the root.
    const auto set = [&](const std::string& file) {
        const testsupport::CommandResult result = Run({"--set", m_home + file});
        EXPECT_EQ(result.Status, 0) << file << ": " << result.Output << result.Error;
    };
    for (const MadePicture& made : kMadePictures) {
        set(made.File);
        EXPECT_TRUE(RootShows(made.Colour)) << made.File << ": " << std::hex << ShownColour();
    }
    set("plain.png");
    EXPECT_TRUE(RootShows(kPngColour)) << std::hex << ShownColour();
    set("plain.bmp");
    EXPECT_TRUE(RootShows(kBmpColour)) << std::hex << ShownColour();
    set("phone.jpg");
    EXPECT_TRUE(testsupport::WaitUntil([&] { return upright({0, 0, 0, m_x.Width(), m_x.Height(), "", false}); }))
        << "the root shows the phone photo upright";

    ASSERT_TRUE(EndsInOrderOnSigterm(vistrello));

    // The list saved at the end holds each picture's thumbnail, the phone
    // photo's upright.
    WallpaperList saved;
    bool withThumbnails = false;
    LoadListFile(m_system + "Files.vrl", saved, withThumbnails);
    ASSERT_EQ(saved.Count(), 9u);
    for (std::size_t i = 0; i < saved.Count(); ++i) {
        const std::string& path = saved.At(i).Info.FullPath;
        SCOPED_TRACE(path);
        const auto jpeg = saved.At(i).Info.Thumbnail.Read();
        ASSERT_FALSE(jpeg.empty());
        const platform::Bitmap thumbnail
            = platform::ToBgr24(platform::DecodeJpeg({reinterpret_cast<const char*>(jpeg.data()), jpeg.size()}));
        const int middle = thumbnail.Width / 2;
        if (path.ends_with("phone.jpg")) {
            EXPECT_LT(thumbnail.Width, thumbnail.Height) << "portrait";
            EXPECT_TRUE(NearColour(ColourAt(thumbnail, middle, thumbnail.Height / 4), kPhoneTop, kTolerance));
            EXPECT_TRUE(NearColour(ColourAt(thumbnail, middle, thumbnail.Height * 3 / 4), kPhoneBottom, kTolerance));
            continue;
        }
        std::uint32_t expected = path.ends_with(".png") ? kPngColour : kBmpColour;
        for (const MadePicture& made : kMadePictures)
            if (path.ends_with(made.File))
                expected = made.Colour;
        EXPECT_TRUE(NearColour(ColourAt(thumbnail, middle, thumbnail.Height / 2), expected, kTolerance))
            << std::hex << ColourAt(thumbnail, middle, thumbnail.Height / 2);
    }
}

} // namespace
