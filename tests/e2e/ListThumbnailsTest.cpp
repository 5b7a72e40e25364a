// The real vistrello on a private X server shows the pictures of its list as
// thumbnails, and the list it saves at the end holds them.

#include "common/ListFile.h"
#include "platform/graphics/Codecs.h"
#include "platform/system/Paths.h"
#include "tests/support/Pictures.h"
#include "tests/support/Process.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/XClient.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <filesystem>

namespace {

using namespace std::chrono_literals;

bool Near(std::uint32_t actual, std::uint32_t expected)
{
    for (const int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((actual >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) > 16)
            return false;
    }
    return true;
}

TEST(ListThumbnails, TheWindowShowsThePicturesAndTheSavedListHoldsThem)
{
    testsupport::XvfbServer x;
    const auto [program, system] = testsupport::CopyMainProgram();

    const std::array<std::uint32_t, 3> colours{0xC02020u, 0x20C040u, 0x3050E0u};
    WallpaperList list;
    const std::string pictures = testsupport::MakeFolder("pictures");
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const std::string path = pictures + "photo" + std::to_string(i) + ".jpg";
        testsupport::WriteJpegFile(path, testsupport::TwoColourPicture(400, 300, colours[i], colours[i]));
        list.Append(TListItemInfo{"photo" + std::to_string(i) + ".jpg", path, {}});
    }
    // Saved with SaveImage on, before any thumbnail was made.
    WriteListFile(system + "Files.vrl", list, ListFileWriteOptions{.SaveImage = true, .NewRowHeight = 85});

    // No Settings.ini: the first start shows the window, thumbnails on.
    std::vector<std::string> environment = x.Environment();
    environment.emplace_back("XDG_CURRENT_DESKTOP=");
    environment.emplace_back("WAYLAND_DISPLAY=");
    const pid_t vistrello = testsupport::StartProcess({program}, environment);

    testsupport::XClient client(x);
    const auto shows = [&](std::uint32_t colour) {
        for (const auto& window : client.TopLevelWindows()) {
            if (window.Title.rfind("Vistrello", 0) != 0)
                continue;
            const testsupport::Screenshot shot = client.Capture();
            int matching = 0;
            for (int y = std::max(0, window.Y); y < std::min(shot.Height, window.Y + window.Height); ++y)
                for (int xx = std::max(0, window.X); xx < std::min(shot.Width, window.X + window.Width); ++xx)
                    matching += Near(shot.At(xx, y), colour) ? 1 : 0;
            // An 85 x 64 thumbnail, most of it.
            return matching >= 85 * 64 * 3 / 4;
        }
        return false;
    };
    for (const std::uint32_t colour : colours)
        EXPECT_TRUE(testsupport::WaitUntil([&] { return shows(colour); }, 30s)) << std::hex << colour;

    ASSERT_EQ(::kill(vistrello, SIGTERM), 0);
    ASSERT_EQ(testsupport::WaitForExit(vistrello, 15s), 0);
    WallpaperList saved;
    bool flag = false;
    LoadListFile(system + "Files.vrl", saved, flag);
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
        EXPECT_TRUE(Near((std::uint32_t{middle[2]} << 16) | (std::uint32_t{middle[1]} << 8) | middle[0], colours[i])) << i;
    }
}

} // namespace
