// One picture's way through the pipeline as a whole process, for
// bench/compare-formats:
//   decode_picture wallpaper FILE SYSTEM_FOLDER   the wallpaper change's slow half:
//       decode, scale to a 1920 x 1080 screen, write SYSTEM_FOLDER/WallPaper.bmp
//   decode_picture thumbnail FILE                 a list thumbnail (an embedded one where it is enough)
//   decode_picture full FILE                      the whole picture, upright, at full size

#include "common/VslToolsWallpaper.h"
#include "platform/graphics/Codecs.h"
#include "platform/graphics/Thumbnail.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    const std::string mode = argc >= 3 ? argv[1] : "";
    try {
        if (mode == "wallpaper" && argc == 4) {
            const VslTools::WallpaperPreparation prepared
                = VslTools::PrepareWallpaper(argv[2], std::string(argv[3]) + "/", {}, {1920, 1080});
            return prepared.Outcome == VslTools::WallpaperChange::Changed ? 0 : 1;
        }
        if (mode == "thumbnail" && argc == 3)
            return platform::MakeThumbnail(argv[2]).has_value() ? 0 : 1;
        if (mode == "full" && argc == 3) {
            platform::PictureFile file(argv[2]);
            return platform::DecodeUpright(file.Decoder()).Width > 0 ? 0 : 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "decode_picture: %s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "usage: decode_picture wallpaper FILE SYSTEM_FOLDER | thumbnail FILE | full FILE\n");
    return 2;
}
