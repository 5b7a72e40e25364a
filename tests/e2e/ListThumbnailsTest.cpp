// The real vistrello on a private X server shows the pictures of its list as
// thumbnails, and the list it saves at the end holds them.

#include "common/ListFile.h"
#include "platform/graphics/Codecs.h"
#include "tests/support/MainProgramFixture.h"
#include "tests/support/Pictures.h"
#include "tests/support/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

using namespace std::chrono_literals;

// A thumbnail is the picture through JPEG twice.
constexpr int kThumbnailTolerance = 16;

class ListThumbnails : public testsupport::MainProgramFixture {};

TEST_F(ListThumbnails, TheWindowShowsThePicturesAndTheSavedListHoldsThem)
{
    const std::vector<std::uint32_t> colours{std::begin(kColours), std::end(kColours)};
    WallpaperList list;
    for (const std::string& path : testsupport::WritePlainPictures(colours, 400, 300))
        list.Append(TListItemInfo{path.substr(path.rfind('/') + 1), path, {}});
    // Saved with SaveImage on, before any thumbnail was made.
    WriteListFile(m_system + "Files.vrl", list, ListFileWriteOptions{.SaveImage = true, .NewRowHeight = 85});

    // No Settings.ini: the first start shows the window, thumbnails on.
    const pid_t vistrello = Start();
    const auto shows = [&](std::uint32_t colour) {
        const auto window = m_client.WindowTitled(kMainWindowTitle);
        if (!window)
            return false;
        const testsupport::Screenshot shot = m_client.Capture();
        int matching = 0;
        for (int y = std::max(0, window->Y); y < std::min(shot.Height, window->Y + window->Height); ++y)
            for (int x = std::max(0, window->X); x < std::min(shot.Width, window->X + window->Width); ++x)
                matching += testsupport::NearColour(shot.At(x, y), colour, kThumbnailTolerance) ? 1 : 0;
        // An 85 x 64 thumbnail, most of it.
        return matching >= 85 * 64 * 3 / 4;
    };
    for (const std::uint32_t colour : colours)
        EXPECT_TRUE(testsupport::WaitUntil([&] { return shows(colour); }, 30s)) << std::hex << colour;

    ASSERT_TRUE(EndsInOrderOnSigterm(vistrello));
    WallpaperList saved;
    bool flag = false;
    LoadListFile(m_system + "Files.vrl", saved, flag);
    EXPECT_TRUE(flag);
    ASSERT_EQ(saved.Count(), colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const auto jpeg = saved.At(i).Info.Thumbnail.Read();
        ASSERT_FALSE(jpeg.empty()) << i;
        const platform::Bitmap thumbnail
            = platform::ToBgr24(platform::DecodeJpeg({reinterpret_cast<const char*>(jpeg.data()), jpeg.size()}));
        EXPECT_EQ(thumbnail.Width, 85);
        EXPECT_EQ(thumbnail.Height, 64);
        const std::uint8_t* middle = thumbnail.Row(32) + 42 * 3;
        EXPECT_TRUE(testsupport::NearColour(
            (std::uint32_t{middle[2]} << 16) | (std::uint32_t{middle[1]} << 8) | middle[0], colours[i], kThumbnailTolerance))
            << i;
    }
}

} // namespace
