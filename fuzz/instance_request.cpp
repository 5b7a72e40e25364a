// The request and reply framing over arbitrary packets, as a process of the
// same user could send them: input is a run of packets, each a 16-bit length,
// a sender byte and the packet's bytes.

#include "main/logic/InstanceRequests.h"
#include "platform/instance/InstanceChannel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    PacketAssembler requests, replies;
    std::size_t touched = 0;
    std::size_t offset = 0;
    while (size - offset >= 3) {
        const std::size_t length = data[offset] | (data[offset + 1] << 8);
        const int sender = data[offset + 2];
        offset += 3;
        const std::size_t take = std::min(length, size - offset);
        const platform::InstancePacket packet {sender, {data + offset, data + offset + take}};
        offset += take;
        if (const auto request = requests.AddRequestPacket(packet)) {
            touched += static_cast<std::size_t>(request->Request.Command) + request->MessageId;
            for (const auto& argument : request->Request.Arguments)
                for (const char c : argument)
                    touched += static_cast<unsigned char>(c);
        }
        if (const auto reply = replies.AddReplyPacket(packet)) {
            for (const char c : reply->Reply.Output + reply->Reply.Error)
                touched += static_cast<unsigned char>(c);
            touched += static_cast<std::size_t>(reply->Reply.ExitStatus);
        }
    }
    // Keeps the decoding from being optimised away.
    if (touched == SIZE_MAX)
        __builtin_trap();
    return 0;
}
