// The HEIC and AVIF decoder, embedded thumbnails included, over arbitrary bytes.

#include "fuzz/DecodeAnyWay.h"

// Read by LeakSanitizer. The AV1 plugin of Debian 12's HEIF library keeps
// the buffer it made for a chunk the AV1 decoder refused (40 bytes for each
// such damaged AVIF): not our leak, and nothing we can free.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:dav1d_data_create\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return DecodeAnyWay(data, size, platform::PictureFormat::Heif);
}
