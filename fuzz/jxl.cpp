// The JPEG XL decoder, its DC image included, over arbitrary bytes.

#include "fuzz/DecodeAnyWay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return DecodeAnyWay(data, size, platform::PictureFormat::Jxl);
}
