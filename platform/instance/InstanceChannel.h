#pragma once
// Stand-in for posting a window message to another instance's application
// window. The running instance listens on a datagram socket in this user's
// private runtime folder; the socket is named by the instance's channel
// number, which Startup.ini stores under "Handle". Posting never blocks and
// never signals a process: a number that names no listening channel simply
// reaches nobody.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct InstanceMessage {
    std::uint32_t Message = 0;
    std::uint64_t WParam = 0;
    std::int64_t LParam = 0;
    friend bool operator==(const InstanceMessage&, const InstanceMessage&) = default;
};

// Any datagram longer than a message, up to kMaxInstancePacketSize bytes: one
// piece of a request or reply whose framing the programs define. The sender's
// process id is the kernel's word, as is its user (always this one).
struct InstancePacket {
    int SenderPid = 0;
    std::vector<unsigned char> Bytes;
};
inline constexpr std::size_t kMaxInstancePacketSize = 32 * 1024;

struct InstanceInput {
    std::vector<InstanceMessage> Messages;
    std::vector<InstancePacket> Packets;
};

class InstanceChannel {
public:
    // Listens on a channel with a fresh positive number. nullopt when there
    // is no private runtime folder or no socket can be made there.
    static std::optional<InstanceChannel> Listen();

    InstanceChannel(InstanceChannel&& other) noexcept;
    InstanceChannel& operator=(InstanceChannel&&) = delete;
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;
    // Stops listening and removes the socket: later posts reach nobody.
    ~InstanceChannel();

    int Number() const { return m_number; }
    // Non-blocking; readable while messages wait. Owned by the channel.
    int FileDescriptor() const { return m_fd; }

    // Every message and packet waiting now, each kind oldest first.
    // Datagrams from another user, shorter than a message or longer than a
    // packet, are dropped.
    InstanceInput TakeInput();
    // The messages only; packets waiting now are dropped.
    std::vector<InstanceMessage> TakeMessages() { return TakeInput().Messages; }

private:
    InstanceChannel(int fd, int number, std::string path) : m_fd(fd), m_number(number), m_path(std::move(path)) {}
    int m_fd;
    int m_number;
    std::string m_path;
};

enum class PostResult {
    Delivered,
    // A listener is there, but too many messages wait already; this one is
    // dropped.
    QueueFull,
    NobodyListens,
};

// Posts to the channel numbered `number`. Never blocks.
PostResult PostInstanceMessage(int number, const InstanceMessage& message);

// Sends one packet (longer than a message, at most kMaxInstancePacketSize
// bytes) to the channel numbered `number`, waiting at most `timeout` for room
// in its queue; a zero timeout never waits. QueueFull when the time ran out.
PostResult SendInstancePacket(int number, std::span<const unsigned char> bytes, std::chrono::milliseconds timeout);

} // namespace platform
