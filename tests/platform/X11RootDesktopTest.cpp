// The root-window backend against a real X server with two monitors side by
// side, reading the root window's pixels back.

#include "platform/desktop/DesktopSession.h"
#include "platform/desktop/X11RootDesktop.h"
#include "platform/graphics/Codecs.h"
#include "tests/support/Pictures.h"
#include "tests/support/Process.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Xvfb.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using platform::WallpaperStyle;

// Written as 0xRRGGBB, the form in which RootPixel results are compared. testsupport::Bgr lists
// the channels the other way round.
constexpr std::uint32_t kRed = 0xff0000, kBlue = 0x0000ff, kGreen = 0x00ff00, kBlack = 0;

// Each test gets its own server with a screen of 1600 x 600, split into two monitors of 800 x 600,
// so x = 800 is the first column of the right one. Tests set a wallpaper through m_desktop and
// read the result back through m_server.
class X11RootDesktopTest : public testing::Test {
protected:
    X11RootDesktopTest() : m_server(1600, 600)
    {
        m_server.SplitIntoTwoMonitors();
        m_server.UseInThisProcess();
    }

    void Apply(const platform::Bitmap& picture, WallpaperStyle style)
    {
        // The path names no file of the test: with a picture handed over, the pixels come from
        // memory. The pointer refers to the caller's bitmap, which lasts for the whole call.
        m_desktop.SetWallpaper({"/unused.bmp", style, &picture});
    }

    // Reads what the root window names at this moment. Once another program has set a wallpaper,
    // that is its pixmap and not ours.
    std::uint32_t OurPixmap() const { return m_server.RootPixmapAtom("_XROOTPMAP_ID"); }

    // Declared before m_desktop, which takes its display name from it; members are made in this
    // order.
    testsupport::XvfbServer m_server;
    platform::X11RootDesktop m_desktop {m_server.Display()};
};

struct PixelCase {
    const char* Name;
    WallpaperStyle Style;
    bool Palette;
    // Probes on the left monitor; the right one must show the same 800 pixels on.
    struct Probe {
        int X, Y;
        std::uint32_t Colour;
    } Probes[3];
};

// The picture is 400 x 200, its left half red. Stretched, the colour changes at x = 400. Centred
// on 800 x 600 it covers x 200 to 599 and y 200 to 399, so (201, 201) is just inside and (199,
// 300) just outside.
const PixelCase kPixelCases[] = {
    {"Stretch", WallpaperStyle::Stretch, false, {{100, 100, kRed}, {500, 100, kBlue}, {790, 590, kBlue}}},
    {"Centre", WallpaperStyle::Centre, false, {{250, 300, kRed}, {500, 300, kBlue}, {100, 100, kBlack}}},
    {"StretchPalette", WallpaperStyle::Stretch, true, {{5, 5, kRed}, {700, 300, kBlue}, {300, 590, kRed}}},
    {"CentrePalette", WallpaperStyle::Centre, true, {{201, 201, kRed}, {598, 398, kBlue}, {199, 300, kBlack}}},
};

TEST_F(X11RootDesktopTest, DrawsThePictureOnEachMonitor)
{
    // All cases share one server, so each must also paint over what the one before left, such as
    // the black border after a stretched picture.
    for (const PixelCase& c : kPixelCases) {
        SCOPED_TRACE(c.Name);
        const platform::Bitmap picture = c.Palette ? testsupport::TwoColourPalettePicture(400, 200, kRed, kBlue)
                                                   : testsupport::TwoColourPicture(400, 200, kRed, kBlue);
        Apply(picture, c.Style);
        for (const auto& p : c.Probes) {
            for (const int monitorX : {0, 800}) {
                EXPECT_EQ(m_server.RootPixel(monitorX + p.X, p.Y), p.Colour) << "at " << monitorX + p.X << "," << p.Y;
            }
        }
        EXPECT_NE(OurPixmap(), 0u);
        // Both properties have to name the same pixmap, since setters take that agreement as leave
        // to free it.
        EXPECT_EQ(m_server.RootPixmapAtom("ESETROOT_PMAP_ID"), OurPixmap());
    }
}

TEST_F(X11RootDesktopTest, FillKeepsTheProportionsAndCutsTheOverflow)
{
    // 400 x 200, its left quarter red, on 800 x 600 monitors: scaled 3 times
    // to 1200 x 600, 200 columns cut on each side, so red ends at x = 100
    // (stretched, it would end at 200) and nothing is left black.
    const platform::Bitmap picture = testsupport::MakePicture(
        400, 200, [](int x, int) { return x < 100 ? testsupport::Bgr {0, 0, 255} : testsupport::Bgr {255, 0, 0}; });
    Apply(picture, WallpaperStyle::Fill);
    // x = 90 and 110 lie on either side of the edge at 100, with a margin for the blending that
    // scaling may cause there.
    for (const int monitorX : {0, 800}) {
        EXPECT_EQ(m_server.RootPixel(monitorX + 0, 0), kRed);
        EXPECT_EQ(m_server.RootPixel(monitorX + 90, 599), kRed);
        EXPECT_EQ(m_server.RootPixel(monitorX + 110, 300), kBlue);
        EXPECT_EQ(m_server.RootPixel(monitorX + 799, 599), kBlue);
    }
}

TEST_F(X11RootDesktopTest, CentredPictureLargerThanTheMonitorIsCut)
{
    // 1000 wide: its middle 800 columns show, the colour change in the middle.
    Apply(testsupport::TwoColourPicture(1000, 800, kRed, kBlue), WallpaperStyle::Centre);
    // 100 columns are cut on each side, so the colour change at column 500 of the picture lands at
    // x = 400, and 399 and 400 check it to the pixel.
    EXPECT_EQ(m_server.RootPixel(0, 0), kRed);
    EXPECT_EQ(m_server.RootPixel(399, 599), kRed);
    EXPECT_EQ(m_server.RootPixel(400, 0), kBlue);
    EXPECT_EQ(m_server.RootPixel(1599, 599), kBlue);
}

TEST_F(X11RootDesktopTest, ChangesInARowFreeEachPreviousPixmapAndLeaveNoClientsBehind)
{
    const platform::Bitmap picture = testsupport::TwoColourPicture(64, 64, kRed, kBlue);
    Apply(picture, WallpaperStyle::Stretch);
    // Counted after the first change, because a pixmap that outlives its connection can still
    // count as a client. Later changes have to replace that one, not add to it.
    const int clientsAfterFirst = m_server.ClientCount();
    std::uint32_t previous = OurPixmap();
    // Starts with Centre, as the picture before the loop was stretched, so each round really
    // changes the style.
    for (int i = 0; i < 5; ++i) {
        Apply(picture, i % 2 ? WallpaperStyle::Stretch : WallpaperStyle::Centre);
        EXPECT_FALSE(m_server.DrawableExists(previous));
        previous = OurPixmap();
        EXPECT_TRUE(m_server.DrawableExists(previous));
    }
    EXPECT_EQ(m_server.ClientCount(), clientsAfterFirst);
}

TEST_F(X11RootDesktopTest, TakesTurnsWithAnotherSetter)
{
    const std::string green = testsupport::MakeFolder("pictures") + "green.ppm";
    std::string ppm = "P6\n4 4\n255\n";
    // 16 pixels for the 4 x 4 picture. The length 3 is given because the first byte is zero, and a
    // plain C string would end there.
    for (int i = 0; i < 16; ++i)
        ppm += std::string("\x00\xff\x00", 3);
    testsupport::WriteFile(green, ppm);

    const platform::Bitmap picture = testsupport::TwoColourPicture(400, 200, kRed, kBlue);
    Apply(picture, WallpaperStyle::Stretch);
    const std::uint32_t ours = OurPixmap();

    // feh plays the other setter, as a process of its own; --no-fehbg keeps it from writing its
    // start script into the home folder.
    ASSERT_EQ(testsupport::RunProcess({"feh", "--no-fehbg", "--bg-scale", green}), 0);
    EXPECT_EQ(m_server.RootPixel(100, 100), kGreen);
    EXPECT_FALSE(m_server.DrawableExists(ours)) << "the other setter frees our retained pixmap";
    const std::uint32_t theirs = OurPixmap();
    // Without this, the last check could look at our own old pixmap instead of the other setter's.
    ASSERT_NE(theirs, ours);

    // We are still here, and change it again; the other setter's pixmap goes.
    Apply(picture, WallpaperStyle::Stretch);
    EXPECT_EQ(m_server.RootPixel(100, 100), kRed);
    EXPECT_FALSE(m_server.DrawableExists(theirs));
}

TEST_F(X11RootDesktopTest, PixmapNamedOnlyByOneAtomIsLeftAlone)
{
    // A live program announced its pixmap in _XROOTPMAP_ID only: it stays.
    const platform::Bitmap picture = testsupport::TwoColourPicture(8, 8, kRed, kBlue);
    Apply(picture, WallpaperStyle::Stretch);
    const std::uint32_t first = OurPixmap();
    // Removes one of the two names and leaves the pixmap itself alone, which is how a program that
    // sets only _XROOTPMAP_ID would look.
    ASSERT_EQ(testsupport::RunProcess({"xprop", "-display", m_server.Display(), "-root", "-remove", "ESETROOT_PMAP_ID"}), 0);
    Apply(picture, WallpaperStyle::Stretch);
    // Freeing it would end the connection of the client that owns it, so a single name is not
    // enough.
    EXPECT_TRUE(m_server.DrawableExists(first));
}

TEST_F(X11RootDesktopTest, DecodesTheFileWhenNoPictureIsHandedOver)
{
    const std::string path = testsupport::MakeFolder("pictures") + "two.bmp";
    platform::WriteBmpFile(path, testsupport::TwoColourPicture(8, 8, kRed, kBlue));
    // With a null picture the path counts, and the file is read from disk.
    m_desktop.SetWallpaper({path, WallpaperStyle::Stretch, nullptr});
    EXPECT_EQ(m_server.RootPixel(100, 300), kRed);
    // x = 1500 is column 700 of the right monitor, in the blue half of the stretched picture.
    EXPECT_EQ(m_server.RootPixel(1500, 300), kBlue);
}

TEST_F(X11RootDesktopTest, FailsWithoutAReadablePictureOrAServer)
{
    // The server is up here, so only the missing file can cause the exception.
    EXPECT_THROW(m_desktop.SetWallpaper({"/some.bmp", WallpaperStyle::Stretch, nullptr}), platform::DesktopError);
    const platform::Bitmap picture = testsupport::TwoColourPicture(8, 8, kRed, kBlue);
    // Making the object must not throw even though no server answers at this display; the failure
    // belongs to SetWallpaper. The picture is a good one, so the connection is the only cause.
    platform::X11RootDesktop nowhere(":987");
    EXPECT_THROW(nowhere.SetWallpaper({"/some.bmp", WallpaperStyle::Stretch, &picture}), platform::DesktopError);
}

TEST_F(X11RootDesktopTest, ListsConnectedOutputsByConnector)
{
    // Splitting the screen adds a monitor but no output, so one name is expected and not two.
    EXPECT_EQ(platform::ConnectedOutputNames(m_server.Display()), std::vector<std::string> {"screen"});
    // Unlike SetWallpaper, the query answers a missing server with an empty list and does not
    // throw.
    EXPECT_TRUE(platform::ConnectedOutputNames(":987").empty());
}

} // namespace
