/*
 * Opens a picture file and returns its pixels turned as its header says.
 */
#include "platform/graphics/Codecs.h"

namespace platform {

Bitmap DecodePicture(const std::string& path, std::uint64_t maxPixels)
{
    PictureFile file(path, maxPixels);
    return DecodeUpright(file.Decoder());
}

} // namespace platform
