#pragma once
// Turning a decoder's rows into the picture as it is shown: upright (its
// orientation applied) and scaled as the rows come in, so nothing larger
// than the result is ever held.

#include "platform/graphics/Fill.h"
#include "platform/graphics/PictureDecoder.h"

namespace platform {

// The picture upright at the smallest size the decoder offers whose sides
// reach `atLeast` (in the shown orientation; full size for {0, 0}): 8-bit
// grey for grey pictures, else 24-bit BGR.
Bitmap DecodeUpright(PictureDecoder& decoder, PictureSize atLeast = {});

// The picture as stored, orientation not applied, full size.
Bitmap DecodeAsStored(PictureDecoder& decoder, PictureSize atLeast = {});

struct RenderLayout {
    PictureSize Canvas;
    // Where the upright picture lands on the canvas, scaled to this size;
    // what falls outside the canvas is cut off.
    PictureArea Area;
};

// A 24-bit canvas, black where the picture does not cover it, with the
// picture upright and halftone-scaled into layout.Area. Throws PictureError.
Bitmap RenderPicture(PictureDecoder& decoder, const RenderLayout& layout);

} // namespace platform
