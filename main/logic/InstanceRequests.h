#pragma once
// Requests from the command line to the running instance, and their
// replies, over the instance channels (platform/instance). A request or reply
// may be larger than one datagram (--add with many files), so each is framed
// into packets that the receiver puts back together per sending process.
// Both ends are this program on this machine; the channels admit only this
// user, so the framing guards against accidents, not against a foe: it still
// never trusts a length, a count or an order.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class InstanceChannel;
struct InstancePacket;
}

// ON-WIRE: the numbers never change; a newer program keeps them.
enum class RemoteCommand : std::uint32_t {
    Next = 1,
    Previous = 2,
    Pause = 3,
    Resume = 4,
    Set = 5,
    Add = 6,
    AddFolder = 7,
    Show = 8,
    Preferences = 9,
    Quit = 10,
    Status = 11,
};

// ON-WIRE: the argument of Status that asks for the recent wallpapers too
// (`--status --recent`); a running instance that does not know it ignores it.
inline constexpr std::string_view kRecentArgument = "recent";

struct InstanceRequest {
    RemoteCommand Command = RemoteCommand::Show;
    // Absolute paths: --set, --add and --add-folder.
    std::vector<std::string> Arguments;
    friend bool operator==(const InstanceRequest&, const InstanceRequest&) = default;
};

// What the asking process prints and the status it ends with.
struct InstanceReply {
    int ExitStatus = 0;
    std::string Output; // standard output
    std::string Error; // standard error
    friend bool operator==(const InstanceReply&, const InstanceReply&) = default;
};

using Packet = std::vector<unsigned char>;

// A request travels with the channel its reply goes to; the reply carries
// the request's message id back.
std::vector<Packet> FrameRequest(const InstanceRequest& request, int replyChannel, std::uint64_t messageId);
std::vector<Packet> FrameReply(const InstanceReply& reply, std::uint64_t messageId);

struct ReceivedRequest {
    InstanceRequest Request;
    int ReplyChannel = 0;
    std::uint64_t MessageId = 0;
};

struct ReceivedReply {
    InstanceReply Reply;
    std::uint64_t MessageId = 0;
};

// Puts framed messages back together, per sending process. Packets of one
// message come in order (a datagram queue keeps each sender's order); a
// packet out of order, a malformed one or one past the size limit drops its
// message. Only a few messages are pieced together at a time: a new one
// pushes out the oldest unfinished.
class PacketAssembler {
public:
    // Complete requests and replies once their last packet is in.
    std::optional<ReceivedRequest> AddRequestPacket(const platform::InstancePacket& packet);
    std::optional<ReceivedReply> AddReplyPacket(const platform::InstancePacket& packet);

    static constexpr std::size_t kMaxMessageSize = 16 * 1024 * 1024;
    static constexpr std::size_t kMaxPending = 8;

private:
    struct Pending {
        int SenderPid = 0;
        std::uint64_t MessageId = 0;
        std::uint32_t Count = 0;
        std::uint32_t NextIndex = 0;
        std::vector<unsigned char> Body;
    };
    std::optional<std::vector<unsigned char>> Add(const platform::InstancePacket& packet, std::uint32_t kind,
        std::uint64_t& messageId);

    std::deque<Pending> m_pending;
};

// A fresh random message id.
std::uint64_t NewMessageId();

// Sends every packet to the channel numbered `number`, each waiting at most
// `timeout` for room. False when nobody listens there or the time ran out.
bool SendPackets(int number, std::span<const Packet> packets, std::chrono::milliseconds timeout);

// Waits on `channel` up to `timeout` for the reply to `messageId`; other
// traffic is dropped. nullopt when none came.
std::optional<InstanceReply> AwaitReply(platform::InstanceChannel& channel, std::uint64_t messageId,
    std::chrono::milliseconds timeout);
