/*
 * Passes fixed-size messages and larger byte packets between instances as Unix datagrams, one
 * socket file per listener. The channel number is the whole address: listener and sender both turn
 * it into a path through ChannelAddress. Listen sweeps out dead socket files and binds a random
 * number, each send goes out through a short-lived socket of its own, and TakeInput drains the
 * queue. Length alone tells the two kinds apart: exactly kWireSize bytes is a message, more is a
 * packet.
 */
#include "platform/instance/InstanceChannel.h"

#include "platform/system/Paths.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <random>
#include <stdexcept>
#include <string_view>
#include <sys/time.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// Wire form: message, wParam, lParam, each 64-bit in host order; both ends
// are this program on this machine.
constexpr std::size_t kWireSize = 24;

// ON-DISK: a channel's socket is "instance-<number>" in the private runtime folder.
constexpr std::string_view kChannelPrefix = "instance-";

// nullopt stands for a number below 1, no runtime folder or a path too long for a socket address.
// pathOut is written only on success.
std::optional<sockaddr_un> ChannelAddress(int number, std::string* pathOut = nullptr)
{
    if (number <= 0)
        return std::nullopt;
    const std::string folder = PrivateRuntimeFolder();
    if (folder.empty())
        return std::nullopt;
    const std::string path = folder + "/" + std::string(kChannelPrefix) + std::to_string(number);
    sockaddr_un address {};
    // The terminating zero must fit too, so a path exactly as long as sun_path is already refused.
    if (path.size() >= sizeof address.sun_path)
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (pathOut != nullptr)
        *pathOut = path;
    return address;
}

std::array<unsigned char, kWireSize> Encode(const InstanceMessage& message)
{
    std::array<unsigned char, kWireSize> wire {};
    // Three 64-bit fields leave no padding on the wire. An LParam of -1 travels as all one bits,
    // and the cast in Decode turns it back into -1.
    const std::uint64_t fields[3] = {message.Message, message.WParam, static_cast<std::uint64_t>(message.LParam)};
    std::memcpy(wire.data(), fields, kWireSize);
    return wire;
}

// Reads kWireSize bytes unchecked, so the caller must have tested the length. The copy spares the
// byte buffer any alignment demand.
InstanceMessage Decode(const unsigned char* wire)
{
    std::uint64_t fields[3];
    std::memcpy(fields, wire, kWireSize);
    return {static_cast<std::uint32_t>(fields[0]), fields[1], static_cast<std::int64_t>(fields[2])};
}

// Sockets crashed or killed instances left behind. Connecting is what tells
// a dead one: the file is there but nobody is bound to it. A live listener's
// socket accepts the connection, and nothing can bind a path while its file
// exists, so what was refused stays unused until it is removed.
void RemoveDeadChannels(const std::string& folder)
{
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return;
    // Connecting a datagram socket sends nothing and may be repeated, so one probe serves every
    // entry. Without a probe the loop body never runs and nothing is removed.
    const int probe = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    while (const dirent* entry = probe >= 0 ? ::readdir(listing) : nullptr) {
        const std::string_view name = entry->d_name;
        // At least one digit and nothing but digits must follow the prefix: "instance-42" goes on,
        // "instance-" and "instance-4x" are left alone.
        if (!name.starts_with(kChannelPrefix) || name.size() == kChannelPrefix.size()
            || name.find_first_not_of("0123456789", kChannelPrefix.size()) != std::string_view::npos)
            continue;
        const std::string path = folder + "/" + entry->d_name;
        struct stat st {};
        sockaddr_un address {};
        // lstat looks at the entry itself, so a symbolic link to a socket is skipped.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()
            || path.size() >= sizeof address.sun_path)
            continue;
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        // Only a refusal proves that nobody is bound; after any other error the file stays.
        if (::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 && errno == ECONNREFUSED)
            ::unlink(path.c_str());
    }
    if (probe >= 0)
        ::close(probe);
    ::closedir(listing);
}

int RandomChannelNumber()
{
    // Seeded once per process; later calls continue the same sequence. The range starts at 1
    // because ChannelAddress refuses zero and negative numbers.
    static std::mt19937 generator {std::random_device {}()};
    return std::uniform_int_distribution<int>(1, 0x7fffffff)(generator);
}

} // namespace

std::optional<InstanceChannel> InstanceChannel::Listen()
{
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    // Set before bind, while no sender can reach the socket yet, since TakeInput drops a datagram
    // that carries no credentials.
    const int on = 1;
    // The kernel then attaches the sender's real credentials to each datagram.
    if (::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    if (const std::string folder = PrivateRuntimeFolder(); !folder.empty())
        RemoveDeadChannels(folder);
    for (int attempt = 0; attempt < 32; ++attempt) {
        const int number = RandomChannelNumber();
        std::string path;
        const auto address = ChannelAddress(number, &path);
        // The number is positive here, so what failed is the folder or the path length.
        if (!address)
            break;
        // A socket file left by a crashed instance makes bind fail with
        // EADDRINUSE; another number is as good.
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) {
            ::chmod(path.c_str(), 0600);
            return InstanceChannel(fd, number, path);
        }
        if (errno != EADDRINUSE)
            break;
    }
    ::close(fd);
    return std::nullopt;
}

// The destructor tests for -1, so the emptied source neither closes the descriptor nor removes the
// socket file that the new owner still listens on.
InstanceChannel::InstanceChannel(InstanceChannel&& other) noexcept
    : m_fd(other.m_fd), m_number(other.m_number), m_path(std::move(other.m_path))
{
    other.m_fd = -1;
    other.m_path.clear();
}

// The file goes while the socket is still bound. Were the socket closed first, another instance
// could sweep the path and bind it anew, and the unlink would then remove that instance's file.
InstanceChannel::~InstanceChannel()
{
    if (m_fd < 0)
        return;
    ::unlink(m_path.c_str());
    ::close(m_fd);
}

// Reads until recvmsg fails, normally because the queue is empty; any error but EINTR ends the
// loop and returns what was gathered so far. The order between a message and a packet is not kept.
InstanceInput InstanceChannel::TakeInput()
{
    InstanceInput input;
    // One byte more than the largest packet, so a longer datagram shows.
    std::vector<unsigned char> buffer(kMaxInstancePacketSize + 1);
    for (;;) {
        iovec io {buffer.data(), buffer.size()};
        // The CMSG macros read this buffer as cmsghdr structures, hence the alignment. The header
        // is rebuilt on each round because recvmsg overwrites its lengths and flags.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        msghdr header {};
        header.msg_iov = &io;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(m_fd, &header, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return input;
        }
        std::optional<ucred> sender;
        for (cmsghdr* c = CMSG_FIRSTHDR(&header); c != nullptr; c = CMSG_NXTHDR(&header, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
                ucred credentials {};
                std::memcpy(&credentials, CMSG_DATA(c), sizeof credentials);
                sender = credentials;
            }
        }
        // Zero is an empty datagram, not an end of input; it matches neither size test below and
        // is dropped.
        const auto size = static_cast<std::size_t>(n);
        // A datagram of 32769 bytes just fills the buffer without MSG_TRUNC and fails the size
        // tests below; a longer one sets the flag and is dropped here.
        if (!sender || sender->uid != ::getuid() || (header.msg_flags & MSG_TRUNC) != 0)
            continue;
        if (size == kWireSize)
            input.Messages.push_back(Decode(buffer.data()));
        else if (size > kWireSize && size <= kMaxInstancePacketSize)
            input.Packets.push_back({sender->pid, {buffer.begin(), buffer.begin() + n}});
    }
}

namespace {

// Every failure except a full queue is reported as NobodyListens, a missing folder or a failed
// socket call included.
PostResult SendDatagram(int number, const void* bytes, std::size_t size, std::chrono::milliseconds timeout)
{
    const auto address = ChannelAddress(number);
    if (!address)
        return PostResult::NobodyListens;
    const bool wait = timeout.count() > 0;
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | (wait ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0)
        return PostResult::NobodyListens;
    // 1500 ms becomes 1 s and 500000 µs. A limit of zero would mean waiting without end, but this
    // branch needs at least 1 ms.
    if (wait) {
        // A full queue makes a blocking send wait for room, up to this long.
        const timeval limit {static_cast<time_t>(timeout.count() / 1000),
            static_cast<suseconds_t>(timeout.count() % 1000 * 1000)};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    }
    ssize_t sent;
    do {
        sent = ::sendto(fd, bytes, size, MSG_NOSIGNAL | (wait ? 0 : MSG_DONTWAIT),
            reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
    } while (sent < 0 && errno == EINTR);
    // Saved first, because close may change errno.
    const int error = errno;
    ::close(fd);
    if (sent == static_cast<ssize_t>(size))
        return PostResult::Delivered;
    // A blocking send whose time ran out reports EAGAIN just as a non-blocking one does, so both
    // mean a full queue.
    return error == EAGAIN || error == EWOULDBLOCK ? PostResult::QueueFull : PostResult::NobodyListens;
}

} // namespace

PostResult PostInstanceMessage(int number, const InstanceMessage& message)
{
    const auto wire = Encode(message);
    return SendDatagram(number, wire.data(), wire.size(), std::chrono::milliseconds(0));
}

PostResult SendInstancePacket(int number, std::span<const unsigned char> bytes, std::chrono::milliseconds timeout)
{
    // A packet of 24 bytes would be decoded as a message at the other end, so the shortest one
    // allowed has 25.
    if (bytes.size() <= kWireSize || bytes.size() > kMaxInstancePacketSize)
        throw std::length_error("instance packet of a wrong size");
    return SendDatagram(number, bytes.data(), bytes.size(), timeout);
}

} // namespace platform
