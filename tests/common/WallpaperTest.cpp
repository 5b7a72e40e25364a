/*
 * Checks the way from a picture file to the desktop's wallpaper: the decision to stretch, the
 * style, greying, the mask frame, and ChangeWallpaper, which joins them. The single functions are
 * tested on numbers and small bitmaps. The fixture runs ChangeWallpaper on real files and looks at
 * two results, the pixels in WallPaper.bmp and the calls noted by RecordingDesktop. A BMP that
 * needs no change is handed over under its own path; a picture that has to be prepared is written
 * to WallPaper.bmp before the desktop is told. Failures come back as a return value and not as an
 * exception.
 */
#include "common/VslToolsWallpaperConvert.h"

#include "platform/graphics/Codecs.h"
#include "tests/support/Pictures.h"
#include "tests/support/Privileges.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

using platform::Bitmap;
using platform::WallpaperStyle;
using testsupport::Bgr;
using testsupport::PixelAt;
using testsupport::ReadFile;
using testsupport::RecordingDesktop;
using testsupport::WriteFile;
using VslTools::WallpaperSettings;

namespace {

constexpr Settings::ScreenSize kScreen{1024, 768};

// width and height belong to the picture; screen is what it is shown on, and the settings bring
// the two size limits it is compared with.
struct StretchCase {
    const char* name;
    int width, height;
    WallpaperSettings settings;
    Settings::ScreenSize screen;
    bool stretch;
};

// Lets gtest print the case by its name in a failure message instead of dumping the struct's
// bytes.
std::ostream& operator<<(std::ostream& os, const StretchCase& c) { return os << c.name; }

class StretchDecision : public testing::TestWithParam<StretchCase> {};

TEST_P(StretchDecision, FollowsTheThreeRules)
{
    const auto& c = GetParam();
    EXPECT_EQ(VslTools::ShouldStretch(c.width, c.height, c.screen, c.settings), c.stretch);
}

// Both limits default to 1024 x 768, the size of kScreen, so a call with two arguments is about
// the flags alone.
WallpaperSettings With(bool stretchLarger, bool stretchSmaller, Settings::ScreenSize largerThan = {1024, 768},
    Settings::ScreenSize smallerThan = {1024, 768})
{
    WallpaperSettings s;
    s.StretchLarger = stretchLarger;
    s.StretchSmaller = stretchSmaller;
    s.LargerThan = largerThan;
    s.SmallerThan = smallerThan;
    return s;
}

const WallpaperSettings kDefaults{};

// 2000 x 500 is stretched by default although 500 is below 768: larger is decided before smaller.
// One side short of the smaller-than size is enough, and equal is not short: against 800 x 600, a
// picture of 800 x 600 is stretched and 800 x 599 is not. Larger must hold against both the chosen
// size and the screen: with 1280 x 1024 on a 1920 x 1080 screen, 1600 x 1000 exceeds just the size
// and is not stretched, while 1300 x 1100 exceeds both and is.
INSTANTIATE_TEST_SUITE_P(Cases, StretchDecision,
    testing::Values(StretchCase{"800x600 centred", 800, 600, kDefaults, kScreen, false},
        StretchCase{"1024x768 stretched", 1024, 768, kDefaults, kScreen, true},
        StretchCase{"1600x1200 stretched", 1600, 1200, kDefaults, kScreen, true},
        StretchCase{"2000x500 stretched by rule 1", 2000, 500, kDefaults, kScreen, true},
        StretchCase{"900x700 centred", 900, 700, kDefaults, kScreen, false},
        StretchCase{"larger off 2000x500 centred by rule 2", 2000, 500, With(false, false), kScreen, false},
        StretchCase{"larger off 1600x1200 is not stretched", 1600, 1200, With(false, false), kScreen, false},
        StretchCase{"larger off 1000x700 fits the screen: rule 3", 1000, 700, With(false, false, {1024, 768}, {800, 600}),
            kScreen, true},
        StretchCase{"smaller on 800x600 stretched", 800, 600, With(true, true), kScreen, true},
        StretchCase{"smaller on 900x700 stretched", 900, 700, With(true, true), kScreen, true},
        StretchCase{"smaller on larger off 10x10 stretched", 10, 10, With(false, true), kScreen, true},
        StretchCase{"equal to the smaller-than size is not smaller", 800, 600, With(true, false, {1024, 768}, {800, 600}),
            kScreen, true},
        StretchCase{"one pixel below in height", 800, 599, With(true, false, {1024, 768}, {800, 600}), kScreen,
            false},
        StretchCase{"larger than the screen but not than the size", 1200, 500,
            With(true, false, {1280, 1024}, {1024, 768}), kScreen, false},
        StretchCase{"large screen: not larger than it", 1600, 1000, With(true, false, {1280, 1024}, {1280, 1024}),
            Settings::ScreenSize{1920, 1080}, false},
        StretchCase{"large screen: taller than it and wider than the size", 1300, 1100,
            With(true, false, {1280, 1024}, {1280, 1024}), Settings::ScreenSize{1920, 1080}, true}),
    [](const auto& info) { return testsupport::TestCaseName(info.param.name); });

// A picture to be stretched gets Fill, or Stretch when KeepAspect is off. One that is not gets
// Centre if it fits the screen and Fit if a side is larger, as centring would cut that side off:
// 1200 x 500 on 1024 x 768 is fitted for its width alone.
TEST(WallpaperStyle, StretchesFillsFitsOrCentres)
{
    WallpaperSettings squash = kDefaults;
    squash.KeepAspect = false;
    const struct {
        const char* name;
        int width, height;
        WallpaperSettings settings;
        WallpaperStyle style;
    } cases[] = {
        {"small: centred", 800, 600, kDefaults, WallpaperStyle::Centre},
        {"large: proportions kept by default", 1600, 1200, kDefaults, WallpaperStyle::Fill},
        {"large, proportions off: stretched", 1600, 1200, squash, WallpaperStyle::Stretch},
        {"large, stretching off: fitted inside", 1600, 1200, With(false, false), WallpaperStyle::Fit},
        {"wide, stretching off: fitted inside", 2000, 500, With(false, false), WallpaperStyle::Fit},
        {"centred by rule 2 but larger than the screen: fitted", 1200, 500, With(true, false, {1280, 1024}, {1024, 768}),
            WallpaperStyle::Fit},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VslTools::ChooseStyle(c.width, c.height, kScreen, c.settings), c.style) << c.name;
}

// Bgr lists blue first, so {0, 0, 255} is red. The weights 77, 151 and 28 add up to 256, which
// keeps white at exactly 255. The shift rounds down: red gives 77 * 255 = 19635, and 19635 >> 8 is
// 76.
TEST(GreyscaleBitmap, UsesTheIntegerWeights)
{
    const struct {
        Bgr colour;
        std::uint8_t grey;
    } cases[] = {{{255, 255, 255}, 255}, {{0, 0, 255}, 76}, {{0, 255, 0}, 150}, {{255, 0, 0}, 27}, {{0, 0, 0}, 0},
        {{10, 20, 30}, 21}}; // (77*30 + 151*20 + 28*10) >> 8 = 5610 >> 8
    Bitmap picture = testsupport::MakePicture(6, 1, [&](int x, int) { return cases[x].colour; });
    VslTools::GreyscaleBitmap(picture);
    for (int x = 0; x < 6; ++x) {
        const std::uint8_t g = cases[x].grey;
        EXPECT_EQ(PixelAt(picture, x, 0), (Bgr{g, g, g})) << x;
    }

    // An indexed bitmap comes back unchanged, palette included. Its bytes are palette indexes and
    // not colours, so weighing them would yield meaningless indexes.
    Bitmap indexed = testsupport::MakeIndexedPicture(2, 1, {{0, 0, 255, 0}, {0, 255, 0, 0}}, [](int x, int) { return x; });
    const Bitmap before = indexed;
    VslTools::GreyscaleBitmap(indexed);
    EXPECT_EQ(indexed.Pixels, before.Pixels);
    EXPECT_EQ(PixelAt(indexed, 0, 0), (Bgr{0, 0, 255}));
}

Bgr Grey(int v) { return {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)}; }

TEST(DrawMaskFrame, ClipsBothMasksAndLetsMagentaThrough)
{
    // Picture 4x3 of 1; Bottom 6x1 of 10+x (wider: its left two columns fall
    // off); Right 2x5 (taller: its top two rows fall off), magenta where
    // rx+ry is even, else 100+10rx+ry.
    Bitmap picture = testsupport::MakePicture(4, 3, [](int, int) { return Grey(1); });
    const Bitmap bottom = testsupport::MakePicture(6, 1, [](int x, int) { return Grey(10 + x); });
    const Bitmap right = testsupport::MakePicture(2, 5, [](int x, int y) {
        return (x + y) % 2 == 0 ? Bgr{255, 0, 255} : Grey(100 + 10 * x + y);
    });
    VslTools::DrawMaskFrame(picture, bottom, right);
    // Both masks are aligned to the lower right corner, and Right lies over Bottom. At (3,0) Right
    // has rx 1 and ry 2, so 100 + 10 + 2 = 112. At (2,2) rx 0 and ry 4 are even together, and the
    // magenta lets Bottom's 10 + 4 = 14 through. At (3,2) Right's 114 covers Bottom's 15.
    const int expected[3][4] = {{1, 1, 1, 112}, {1, 1, 103, 1}, {12, 13, 14, 114}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(PixelAt(picture, x, y), Grey(expected[y][x])) << x << "," << y;

    // An 8-bit Right mask is taken by its colours: a magenta palette entry is transparent.
    Bitmap plain = testsupport::MakePicture(2, 1, [](int, int) { return Grey(1); });
    const Bitmap indexedRight = testsupport::MakeIndexedPicture(
        2, 1, {{255, 0, 255, 0}, {50, 50, 50, 0}}, [](int x, int) { return x; });
    VslTools::DrawMaskFrame(plain, Bitmap::Create(1, 1, 24), indexedRight);
    EXPECT_EQ(PixelAt(plain, 0, 0), Grey(1));
    EXPECT_EQ(PixelAt(plain, 1, 0), Grey(50));
}

// Gives a test its System and Pictures folders and a desktop that notes calls. The folder names
// end in a slash, since file names are appended to them directly.
class ChangeWallpaperTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_system = testsupport::MakeFolder("System");
        m_pictures = testsupport::MakeFolder("Pictures");
        m_wallpaper = m_system + "WallPaper.bmp";
    }

    // Runs the whole change for a file in the Pictures folder on the 1024 x 768 screen. The calls
    // pile up in m_desktop during a test, so the second change is found in Calls[1] unless the
    // test clears them.
    VslTools::WallpaperChange Change(const std::string& name, const WallpaperSettings& settings = {})
    {
        return VslTools::ChangeWallpaper(m_pictures + name, m_system, settings, kScreen, m_desktop);
    }

    // Puts the masks in the Images folder under System, where ChangeWallpaper finds them. Without
    // this step a picture that needs the frame cannot be shown.
    void WriteMasks(const Bitmap& bottom, const Bitmap& right)
    {
        std::filesystem::create_directories(m_system + "Images");
        WriteFile(m_system + "Images/Bottom.bmp", platform::EncodeBmp(bottom));
        WriteFile(m_system + "Images/Right.bmp", platform::EncodeBmp(right));
    }

    std::string m_system;
    std::string m_pictures;
    std::string m_wallpaper;
    RecordingDesktop m_desktop;
};

// JPEG, PNG and 8-bit BMP must end in the same grey. The JPEG check allows a difference of 2
// because compression shifts colours a little; the other two formats lose nothing and are compared
// exactly. The file names end in capitals, so the extension must be matched without regard to
// case.
TEST_F(ChangeWallpaperTest, GreyscaleTurnsEveryFormatGreyWithTheSameWeights)
{
    WallpaperSettings grey;
    grey.GreyScale = true;
    testsupport::WriteJpegFile(m_pictures + "a.JPG", testsupport::MakePicture(800, 600, [](int, int) { return Bgr{0, 0, 250}; }));
    Change("a.JPG");
    ASSERT_EQ(m_desktop.Calls.size(), 1u);
    EXPECT_EQ(m_desktop.Calls[0].Path, m_wallpaper);
    EXPECT_EQ(m_desktop.Calls[0].Style, WallpaperStyle::Centre);
    EXPECT_TRUE(m_desktop.Calls[0].HadPicture);
    // An 800 x 600 picture is centred on a bitmap of the screen's size, so the middle pixel is
    // inside the picture and not in the border.
    EXPECT_GT(PixelAt(platform::DecodeBmp(ReadFile(m_wallpaper)), 512, 384).Red, 240) << "colour without grey";

    Change("a.JPG", grey);
    ASSERT_EQ(m_desktop.Calls.size(), 2u);
    const Bitmap jpeg = platform::DecodeBmp(ReadFile(m_wallpaper));
    EXPECT_EQ(jpeg.BitsPerPixel, 24);
    const Bgr middle = PixelAt(jpeg, 512, 384);
    EXPECT_NEAR(middle.Red, 75, 2); // 77 * 250 >> 8
    EXPECT_EQ(middle.Green, middle.Red);
    EXPECT_EQ(middle.Blue, middle.Red);

    // The PNG rows hold three bytes a pixel with red first, unlike Bgr, so setting bytes 0, 3, 6
    // and so on gives pure red.
    testsupport::PngSpec png{1024, 768, 2, 8, false, std::vector<std::vector<std::uint8_t>>(768, std::vector<std::uint8_t>(3 * 1024, 0))};
    for (auto& row : png.Rows)
        for (std::size_t i = 0; i < row.size(); i += 3)
            row[i] = 200; // red
    WriteFile(m_pictures + "b.PNG", testsupport::EncodePng(png));
    Change("b.PNG", grey);
    ASSERT_EQ(m_desktop.Calls.size(), 3u);
    EXPECT_EQ(m_desktop.Calls[2].Path, m_wallpaper);
    EXPECT_EQ(PixelAt(platform::DecodeBmp(ReadFile(m_wallpaper)), 5, 5), Grey(60)); // 77 * 200 >> 8

    // An 8-bit BMP is greyed by its colours too.
    WriteFile(m_pictures + "indexed.BMP", platform::EncodeBmp(testsupport::MakeIndexedPicture(
        9, 5, {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}}, [](int x, int y) { return (x + y) % 3; })));
    Change("indexed.BMP", grey);
    ASSERT_EQ(m_desktop.Calls.size(), 4u);
    EXPECT_EQ(m_desktop.Calls[3].Path, m_wallpaper);
    const Bitmap indexed = platform::DecodeBmp(ReadFile(m_wallpaper));
    // Centred on 1024 x 768, the 9 x 5 picture has its top-left pixel at (507, 381). That pixel
    // has index 0, the red palette entry.
    EXPECT_EQ(PixelAt(indexed, (1024 - 9) / 2, (768 - 5) / 2), Grey(76)); // pure red
}

// The shortcut works as long as no pixel has to change. With GreyScale on, the picture has to be
// rewritten: it lands in WallPaper.bmp, 1024 wide instead of 1600, and its green becomes 151 * 255
// >> 8 = 150.
TEST_F(ChangeWallpaperTest, ABmpShownAsItIsHandsOverItsOwnFile)
{
    WallpaperSettings grey;
    grey.GreyScale = true;
    WriteFile(m_wallpaper, "old");
    WriteFile(m_pictures + "colour.bmp", platform::EncodeBmp(testsupport::MakePicture(1600, 1200, [](int, int) { return Bgr{0, 255, 0}; })));

    Change("colour.bmp"); // without grey: the picture's own file, WallPaper.bmp untouched
    ASSERT_EQ(m_desktop.Calls.size(), 1u);
    EXPECT_EQ(m_desktop.Calls[0].Path, m_pictures + "colour.bmp");
    EXPECT_EQ(m_desktop.Calls[0].Style, WallpaperStyle::Fill);
    EXPECT_EQ(ReadFile(m_wallpaper), "old");

    Change("colour.bmp", grey);
    ASSERT_EQ(m_desktop.Calls.size(), 2u);
    EXPECT_EQ(m_desktop.Calls[1].Path, m_wallpaper);
    const Bitmap written = platform::DecodeBmp(ReadFile(m_wallpaper));
    EXPECT_EQ(written.Width, 1024) << "scaled down to the screen";
    EXPECT_EQ(PixelAt(written, 3, 3), Grey(150));
}

// At a width of 1024 the 500 rows shrink to 256, which leaves (768 - 256) / 2 = 256 rows for each
// bar and rows 256 to 511 for the picture. A red edge of 200 and a blue one of 200 average to 100
// of each with no green; the checks leave room for JPEG losses.
TEST_F(ChangeWallpaperTest, BarsTakeTheColourOfThePicturesEdgesOrBlack)
{
    // 2000 x 500 with stretching off: fitted inside as 1024 x 256, bars above
    // and below. Its top edge is one colour, its bottom edge another, the
    // middle a third: the bars are the top and bottom edges' average.
    testsupport::WriteJpegFile(m_pictures + "wide.jpg", testsupport::MakePicture(2000, 500, [](int, int y) {
        return y < 100 ? Bgr{0, 0, 200} : y >= 400 ? Bgr{200, 0, 0} : Bgr{0, 200, 0};
    }));
    WallpaperSettings fit = With(false, false);
    Change("wide.jpg", fit);
    ASSERT_EQ(m_desktop.Calls.size(), 1u);
    EXPECT_EQ(m_desktop.Calls[0].Style, WallpaperStyle::Fit);
    const Bitmap written = platform::DecodeBmp(ReadFile(m_wallpaper));
    ASSERT_EQ(written.Width, 1024);
    ASSERT_EQ(written.Height, 768);
    const Bgr bar = PixelAt(written, 10, 10);
    EXPECT_NEAR(bar.Red, 100, 4);
    EXPECT_NEAR(bar.Blue, 100, 4);
    EXPECT_LT(bar.Green, 8);
    EXPECT_EQ(PixelAt(written, 1000, 760), bar);
    const std::uint32_t background = m_desktop.Calls[0].Background;
    // The background is packed as 0xRRGGBB and must be the very colour of the bars in the file, so
    // that both match on the desktop.
    EXPECT_EQ(background, std::uint32_t(bar.Red) << 16 | std::uint32_t(bar.Green) << 8 | bar.Blue);
    EXPECT_GT(PixelAt(written, 512, 384).Green, 190) << "the picture in the middle";
    // Row 260 is the fifth row of the fitted picture and comes from about row 8 of the original,
    // well inside its 100 red rows.
    EXPECT_GT(PixelAt(written, 512, 260).Red, 190) << "its top edge just below the bar";

    fit.BlackBars = true;
    Change("wide.jpg", fit);
    ASSERT_EQ(m_desktop.Calls.size(), 2u);
    EXPECT_EQ(m_desktop.Calls[1].Background, 0u);
    EXPECT_EQ(PixelAt(platform::DecodeBmp(ReadFile(m_wallpaper)), 10, 10), (Bgr{0, 0, 0}));

    // A picture that fills the screen has no bars to colour.
    WallpaperSettings stretch;
    // The default settings stretch this picture for its width. Background stays 0 here although
    // BlackBars is off, because no bar colour is worked out.
    Change("wide.jpg", stretch);
    ASSERT_EQ(m_desktop.Calls.size(), 3u);
    EXPECT_EQ(m_desktop.Calls[2].Style, WallpaperStyle::Fill);
    EXPECT_EQ(m_desktop.Calls[2].Background, 0u);
}

// The turn swaps width and height, so it has to be applied before the picture's size is compared
// with the screen and the limits.
TEST_F(ChangeWallpaperTest, APhoneInPortraitShowsUpright)
{
    // Stored 600 x 300 as the sensor saw it, red on its left half; EXIF 6
    // turns it a quarter to the right: 300 x 600, red on top.
    const Bitmap stored = testsupport::MakePicture(600, 300, [](int x, int) { return x < 300 ? Bgr{0, 0, 220} : Bgr{220, 0, 0}; });
    WriteFile(m_pictures + "phone.jpg", testsupport::WithExifOrientation(platform::EncodeJpeg(stored, 95), 6));
    Change("phone.jpg");
    ASSERT_EQ(m_desktop.Calls.size(), 1u);
    EXPECT_EQ(m_desktop.Calls[0].Style, WallpaperStyle::Centre) << "decided on the upright 300 x 600";
    const Bitmap written = platform::DecodeBmp(ReadFile(m_wallpaper));
    // Upright and centred, the picture covers rows 84 to 683, so rows 184 and 584 lie in its upper
    // and lower half. Left unturned it would cover rows 234 to 533, and both probes would miss it.
    EXPECT_GT(PixelAt(written, 512, 384 - 200).Red, 190);
    EXPECT_GT(PixelAt(written, 512, 384 + 200).Blue, 190);
}

// With UseMask on, a JPEG of exactly 1024 x 768 gets the frame, and a single row less is enough to
// leave it out. When the frame is due, missing masks make the change fail; the picture is not
// shown without it.
TEST_F(ChangeWallpaperTest, MaskFrameOnlyFor1024x768JpegsWithUseMask)
{
    WallpaperSettings mask;
    mask.UseMask = true;
    auto blue = [](int, int) { return Bgr{200, 0, 0}; };
    testsupport::WriteJpegFile(m_pictures + "exact.jpg", testsupport::MakePicture(1024, 768, blue));
    testsupport::WriteJpegFile(m_pictures + "short.jpg", testsupport::MakePicture(1024, 767, blue));

    // No masks on disk: the 1024 x 767 picture never needs them, the exact one fails untouched.
    WriteFile(m_wallpaper, "old");
    Change("exact.jpg", mask);
    EXPECT_TRUE(m_desktop.Calls.empty());
    EXPECT_EQ(ReadFile(m_wallpaper), "old");
    Change("short.jpg", mask);
    ASSERT_EQ(m_desktop.Calls.size(), 1u);
    EXPECT_GT(PixelAt(platform::DecodeBmp(ReadFile(m_wallpaper)), 1023, 766).Blue, 190);

    // Bottom: an 8-bit strip across the bottom; Right: a 24-bit column whose left half is magenta.
    const Bitmap bottom = testsupport::MakeIndexedPicture(1024, 20, {{0, 255, 0, 0}}, [](int, int) { return 0; });
    const Bitmap right = testsupport::MakePicture(30, 768, [](int x, int) { return x < 15 ? Bgr{255, 0, 255} : Bgr{0, 0, 255}; });
    WriteMasks(bottom, right);
    Change("exact.jpg", mask);
    ASSERT_EQ(m_desktop.Calls.size(), 2u);
    const Bitmap framed = platform::DecodeBmp(ReadFile(m_wallpaper));
    EXPECT_EQ(PixelAt(framed, 0, 767), (Bgr{0, 255, 0}));    // Bottom, opaque
    EXPECT_EQ(PixelAt(framed, 1023, 0), (Bgr{0, 0, 255}));   // Right, opaque part
    EXPECT_EQ(PixelAt(framed, 1000, 767), (Bgr{0, 255, 0})); // Right's magenta shows Bottom
    EXPECT_GT(PixelAt(framed, 1000, 10).Blue, 190);          // ... and the picture above it
    // The same red under Right's magenta as far away from it shows that no magenta was mixed into
    // the picture.
    EXPECT_EQ(PixelAt(framed, 1000, 10).Red, PixelAt(framed, 500, 10).Red);

    // A change starts again from the picture file, so nothing of the frame written before may
    // remain in the bottom row.
    Change("exact.jpg"); // use mask off
    ASSERT_EQ(m_desktop.Calls.size(), 3u);
    EXPECT_GT(PixelAt(platform::DecodeBmp(ReadFile(m_wallpaper)), 0, 767).Blue, 190);
    // The masks are on disk by now, so the green strip would cover row 766 if the size were not
    // looked at.
    Change("short.jpg", mask);
    EXPECT_GT(PixelAt(platform::DecodeBmp(ReadFile(m_wallpaper)), 0, 766).Blue, 190);
}

TEST_F(ChangeWallpaperTest, AFarLargerPictureIsPreparedAtTheScreensSize)
{
    // Scaled as it is decoded: memory and WallPaper.bmp stay bounded by the
    // screen rather than by what a file declares.
    constexpr Settings::ScreenSize screen{320, 240};
    // Red top-left quarter, blue elsewhere: the same picture at any scale.
    const auto quarters = [](int width, int height) {
        return testsupport::MakePicture(width, height, [=](int x, int y) {
            return 2 * x < width && 2 * y < height ? Bgr{0, 0, 250} : Bgr{250, 0, 0};
        });
    };
    // 2600 x 1950 and 600 x 450 are both 4:3 like the screen. Filling and fitting therefore both
    // end at 320 x 240 without bars, and the same corner probes hold for each row of the table.
    testsupport::WriteJpegFile(m_pictures + "large.jpg", quarters(2600, 1950));
    testsupport::WriteJpegFile(m_pictures + "near.jpg", quarters(600, 450));
    WriteFile(m_pictures + "large.png", testsupport::EncodePng(testsupport::PngOf(quarters(2600, 1950))));
    // near.jpg is larger than this small screen but below the size under which pictures are not
    // stretched, so it ends as Fit with the default settings. large.jpg gets there because
    // stretching is turned off.
    const struct {
        const char* name;
        const char* file;
        WallpaperSettings settings;
        WallpaperStyle style;
    } rows[] = {
        {"stretched", "large.jpg", {}, WallpaperStyle::Fill},
        {"stretched PNG", "large.png", {}, WallpaperStyle::Fill},
        {"not stretched: fitted inside", "large.jpg", With(false, false), WallpaperStyle::Fit},
        {"centred by rule 2 but larger than the screen", "near.jpg", {}, WallpaperStyle::Fit},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        m_desktop.Calls.clear();
        // Called directly, since Change passes kScreen.
        VslTools::ChangeWallpaper(m_pictures + r.file, m_system, r.settings, screen, m_desktop);
        ASSERT_EQ(m_desktop.Calls.size(), 1u);
        EXPECT_EQ(m_desktop.Calls[0].Style, r.style);
        const Bitmap written = platform::DecodeBmp(ReadFile(m_wallpaper));
        ASSERT_EQ(written.Width, 320);
        ASSERT_EQ(written.Height, 240);
        EXPECT_GT(PixelAt(written, 2, 2).Red, 200);
        EXPECT_GT(PixelAt(written, 317, 237).Blue, 200);
    }
}

// Cropping cuts the picture but does not scale it up. 300 columns at 4:3 need 225 rows, so 187
// rows go at the top and 188 at the bottom, and the file is written as 300 x 225. Enlarging it to
// the screen is left to the desktop through the Fill style.
TEST_F(ChangeWallpaperTest, KeepAspectCropsAStretchedPictureToTheScreensProportions)
{
    // 300 x 600 portrait in three bands; on the 4:3 screen only the middle
    // 300 x 225 (rows 187 to 411) stays: all green.
    const auto bands = [](int, int y) { return y < 150 ? Bgr{0, 0, 250} : y < 450 ? Bgr{0, 250, 0} : Bgr{250, 0, 0}; };
    const Bitmap portrait = testsupport::MakePicture(300, 600, bands);
    testsupport::WriteJpegFile(m_pictures + "tall.jpg", portrait);
    testsupport::PngSpec png{300, 600};
    for (int y = 0; y < 600; ++y) {
        png.Rows.emplace_back();
        for (int x = 0; x < 300; ++x) {
            // The PNG row wants red, green, blue while Bgr holds them the other way round, so the
            // three bytes are named one by one.
            const Bgr c = bands(x, y);
            png.Rows.back().insert(png.Rows.back().end(), {c.Red, c.Green, c.Blue});
        }
    }
    WriteFile(m_pictures + "tall.png", testsupport::EncodePng(png));
    WriteFile(m_pictures + "tall.bmp", platform::EncodeBmp(portrait));

    WallpaperSettings stretched; // rule 3: every picture is stretched
    stretched.StretchSmaller = true;
    stretched.KeepAspect = false;
    WallpaperSettings kept = stretched;
    kept.KeepAspect = true;
    WallpaperSettings keptGrey = kept;
    keptGrey.GreyScale = true;
    WallpaperSettings keptCentred; // rule 2 centres it: nothing to crop
    keptCentred.KeepAspect = true;
    // sameTopAndBottom tells a cropped picture from a whole one. Uncut, the top is red and the
    // bottom blue; cropped, both ends are green; centred, both ends are bars of one colour.
    const struct {
        const char* name;
        const char* file;
        WallpaperSettings settings;
        WallpaperStyle style;
        int width, height;
        bool sameTopAndBottom; // the middle band, or bars, at both ends
    } rows[] = {
        {"JPEG stretched as before", "tall.jpg", stretched, WallpaperStyle::Stretch, 300, 600, false},
        {"JPEG with proportions", "tall.jpg", kept, WallpaperStyle::Fill, 300, 225, true},
        {"PNG with proportions", "tall.png", kept, WallpaperStyle::Fill, 300, 225, true},
        {"grey BMP with proportions", "tall.bmp", keptGrey, WallpaperStyle::Fill, 300, 225, true},
        {"centred on the screen, not cropped", "tall.png", keptCentred, WallpaperStyle::Centre, 1024, 768, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Emptied for each row, so that Calls[0] is the call of this very change.
        m_desktop.Calls.clear();
        Change(r.file, r.settings);
        ASSERT_EQ(m_desktop.Calls.size(), 1u);
        EXPECT_EQ(m_desktop.Calls[0].Path, m_wallpaper);
        EXPECT_EQ(m_desktop.Calls[0].Style, r.style);
        EXPECT_EQ(m_desktop.Calls[0].Width, r.width) << "the desktop gets the picture as written";
        const Bitmap written = platform::DecodeBmp(ReadFile(m_wallpaper));
        EXPECT_EQ(written.Width, r.width);
        EXPECT_EQ(written.Height, r.height);
        const Bgr top = PixelAt(written, 0, 0), bottom = PixelAt(written, 0, written.Height - 1);
        // JPEG compression shifts colours slightly, so values within 12 count as equal; the red
        // and blue ends differ by about 250.
        const auto near = [](int a, int b) { return std::abs(a - b) <= 12; };
        EXPECT_EQ(near(top.Red, bottom.Red) && near(top.Green, bottom.Green) && near(top.Blue, bottom.Blue),
            r.sameTopAndBottom);
    }

    // A BMP shown from its own file is left whole; the desktop fills the screen with it.
    m_desktop.Calls.clear();
    Change("tall.bmp", kept);
    ASSERT_EQ(m_desktop.Calls.size(), 1u);
    EXPECT_EQ(m_desktop.Calls[0].Path, m_pictures + "tall.bmp");
    EXPECT_EQ(m_desktop.Calls[0].Style, WallpaperStyle::Fill);
}

// There are three outcomes for three stages: no ordinary file to read, content that does not
// decode, and a finished picture that could not be written or set. In the first two cases
// WallPaper.bmp is not even created.
TEST_F(ChangeWallpaperTest, FailuresAreSilentAndLeaveTheDesktopAlone)
{
    WallpaperSettings grey;
    grey.GreyScale = true;
    // The name says BMP but the content begins like a GIF, and the picture is refused.
    WriteFile(m_pictures + "anim.bmp", "GIF89a\x01\x00\x01\x00\x80\x00\x00;");
    WriteFile(m_pictures + "broken.jpg", "\xFF\xD8\xFF not really");
    // Nobody writes to this pipe, so opening it like an ordinary file would wait for ever.
    ASSERT_EQ(::mkfifo((m_pictures + "pipe.jpg").c_str(), 0600), 0);
    using Outcome = VslTools::WallpaperChange;
    const std::pair<const char*, Outcome> failures[] = {{"missing.jpg", Outcome::NoPictureFile},
        {"anim.bmp", Outcome::NotDecoded}, {"broken.jpg", Outcome::NotDecoded}, {"pipe.jpg", Outcome::NoPictureFile}};
    for (const auto& [name, outcome] : failures) {
        EXPECT_EQ(Change(name, grey), outcome) << name;
        EXPECT_TRUE(m_desktop.Calls.empty()) << name;
        EXPECT_FALSE(std::filesystem::exists(m_wallpaper)) << name;
    }

    // A System folder that refuses the write: no wallpaper change, old file kept.
    testsupport::WriteJpegFile(m_pictures + "ok.jpg", testsupport::MakePicture(16, 16, [](int, int) { return Bgr{}; }));
    // WallPaper.bmp exists and may be written; the folder is what refuses. The save fails all the
    // same, so it does not write over the old file in place.
    WriteFile(m_wallpaper, "old");
    ::chmod(m_system.c_str(), 0555);
    {
        // Matters when the tests run as root, which the folder's mode alone would not stop.
        testsupport::ScopedFilePermissionsEnforced enforced;
        EXPECT_EQ(Change("ok.jpg"), Outcome::NotApplied) << "the picture itself is fine";
    }
    ::chmod(m_system.c_str(), 0755);
    EXPECT_TRUE(m_desktop.Calls.empty());
    EXPECT_EQ(ReadFile(m_wallpaper), "old");

    // A desktop that refuses: swallowed; the written WallPaper.bmp stays.
    m_desktop.Fail = true;
    // The file is written before the desktop is asked. A refusal therefore leaves the new picture
    // in WallPaper.bmp, and the result is NotApplied as for a failed write.
    EXPECT_EQ(Change("ok.jpg"), Outcome::NotApplied);
    EXPECT_EQ(platform::DecodeBmp(ReadFile(m_wallpaper)).Width, 1024) << "16 x 16 centred on the screen";
}

TEST_F(ChangeWallpaperTest, ASilentFailureLeavesOneLineOnStderrOnlyWhenDebugging)
{
    // The variable is read once per process: each case runs in a fresh one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WriteFile(m_pictures + "broken.jpg", "\xFF\xD8\xFF not really");
    // In threadsafe style a death test starts the program anew and runs this test again up to the
    // statement, so the child makes folders as well. _Exit runs no destructors and no exit
    // handlers; without the RemoveTestFolders call those folders would be left behind.
    const auto changeAndEnd = [this] {
        Change("broken.jpg");
        testsupport::RemoveTestFolders();
        std::_Exit(0);
    };
    ::setenv("VISTRELLO_DEBUG", "1", 1);
    // The pattern allows exactly one line: [^\n] cannot cross a line end, and the \n must be the
    // last character. The line has to name the picture and give a reason after the second colon.
    EXPECT_EXIT(changeAndEnd(), testing::ExitedWithCode(0),
        "^[^\n]*: wallpaper not changed to [^\n]*/broken\\.jpg: [^\n]+\n$");
    ::setenv("VISTRELLO_DEBUG", "0", 1);
    // The value "0" counts as off although the variable is set, so stderr must stay empty.
    EXPECT_EXIT(changeAndEnd(), testing::ExitedWithCode(0), "^$");
    ::unsetenv("VISTRELLO_DEBUG");
}

} // namespace
