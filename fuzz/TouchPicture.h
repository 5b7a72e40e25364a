#pragma once
// Reads every byte a decoder produced, so uninitialised or out-of-bounds
// output shows up under the sanitizers.

#include "platform/graphics/Bitmap.h"

#include <cstdint>

inline void TouchPicture(const platform::Bitmap& picture)
{
    unsigned sum = 0;
    for (std::uint8_t b : picture.Pixels)
        sum += b;
    for (const auto& entry : picture.Palette)
        sum += entry.Red + entry.Green + entry.Blue;
    if (sum == 0xFFFFFFFF)
        __builtin_trap();
}
