#pragma once
// Stand-in for posting a window message to another instance's application
// window. The running instance listens on a datagram socket in this user's
// private runtime folder; the socket is named by the instance's channel
// number, which Startup.ini stores under "Handle". Posting never blocks and
// never signals a process: a number that names no listening channel simply
// reaches nobody.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct InstanceMessage {
    std::uint32_t Message = 0;
    std::uint64_t WParam = 0;
    std::int64_t LParam = 0;
    friend bool operator==(const InstanceMessage&, const InstanceMessage&) = default;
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

    // Every message waiting now, oldest first. Messages from another user,
    // and datagrams of the wrong size, are dropped.
    std::vector<InstanceMessage> TakeMessages();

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

} // namespace platform
