// The whole wallpaper preparation over an arbitrary picture file: decoding
// by extension, the far-larger reduction, grey, the mask frame and the
// WallPaper.bmp write, up to the desktop, which only records what it got.

#include "common/VslToolsWallpaper.h"
#include "fuzz/DeclaredPixels.h"
#include "fuzz/ScratchFolder.h"
#include "fuzz/TouchPicture.h"
#include "platform/desktop/Desktop.h"
#include "platform/fs/AtomicFile.h"
#include "platform/graphics/Codecs.h"
#include "platform/system/Paths.h"

#include <cstddef>
#include <cstdint>

namespace {

class TouchingDesktop : public platform::Desktop {
public:
    void SetWallpaper(const platform::WallpaperRequest& request) override
    {
        if (request.Picture != nullptr)
            TouchPicture(*request.Picture);
        Path = request.Path;
    }
    std::string Path;
};

// The System folder with both masks, 1024 wide and 768 high like the real ones.
const std::string& SystemFolder()
{
    static const std::string folder = [] {
        const std::string system = ScratchFolder() + "System/";
        platform::MakeFolders(system + "Images");
        const platform::Bitmap bottom = platform::Bitmap::Create(1024, 20, 24);
        platform::Bitmap right = platform::Bitmap::Create(30, 768, 24);
        for (std::size_t i = 0; i < right.Pixels.size(); i += 6) {
            right.Pixels[i] = 255; // every other pixel magenta
            right.Pixels[i + 2] = 255;
        }
        platform::WriteBmpFile(system + std::string(VslTools::kBottomMaskFileName), bottom);
        platform::WriteBmpFile(system + std::string(VslTools::kRightMaskFileName), right);
        return system;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    // The first byte picks the file's extension and the settings.
    const auto [path, bytes] = SplitPictureInput(data, size);
    if (DeclaredPixels(bytes, platform::PictureFormatOf(path)) > 1 << 20)
        return 0;
    platform::WriteFileAtomically(path, bytes, platform::Durability::Unsynced);

    VslTools::WallpaperSettings settings;
    settings.GreyScale = (data[0] & 0x04) != 0;
    settings.UseMask = (data[0] & 0x08) != 0;
    settings.StretchLarger = (data[0] & 0x10) != 0;
    settings.StretchSmaller = (data[0] & 0x20) != 0;
    TouchingDesktop desktop;
    VslTools::ChangeWallpaper(path, SystemFolder(), settings, Settings::ScreenSize {64, 48}, desktop);

    std::string written;
    const std::string wallpaper = SystemFolder() + std::string(VslTools::kWallPaperFileName);
    if (desktop.Path == wallpaper && platform::ReadWholeFile(wallpaper, written)) {
        try {
            TouchPicture(platform::DecodeBmp(written));
        } catch (const platform::PictureError&) {
            __builtin_trap(); // our own writer's output must read back
        }
    }
    return 0;
}
