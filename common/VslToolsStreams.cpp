/*
 * Stores a string as a length followed by its bytes, and checks that length against the stream
 * when reading it back.
 */
#include "common/Stream.h"
#include "common/VslToolsStreams.h"

#include <limits>
#include <stdexcept>

namespace VslTools {

void WriteStreamString(WriteStream& stream, std::string_view text)
{
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::length_error("string too long for a stream");
    stream.WriteInt32(static_cast<std::int32_t>(text.size()));
    stream.Write(text.data(), text.size());
}

std::string ReadStreamString(ReadStream& stream)
{
    const std::int32_t length = stream.ReadInt32();
    // The sign is tested first, because a negative length cast to unsigned would turn into a huge
    // count.
    if (length < 0 || static_cast<std::uint64_t>(length) > stream.Remaining())
        throw StreamReadError();
    std::string text(static_cast<std::size_t>(length), '\0');
    stream.ReadExact(text.data(), text.size());
    return text;
}

} // namespace VslTools
