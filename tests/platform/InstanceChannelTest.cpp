/*
 * Exercises the channel through which running instances reach each other by number, over Unix
 * datagram sockets. Most tests listen and post within one process: a post waits in the socket's
 * queue until the channel takes it out, so no second thread is needed. They cover order, full
 * queues, telling short messages from longer packets, refusing other users, and clearing away
 * sockets of ended instances. Helpers bypass the posting functions to send raw bytes or to leave a
 * dead socket behind.
 */
#include "platform/instance/InstanceChannel.h"
#include "platform/system/Paths.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::InstanceChannel;
using platform::InstanceMessage;
using platform::PostInstanceMessage;
using platform::PostResult;

TEST(InstanceChannel, DeliversPostedMessagesInOrder)
{
    auto channel = InstanceChannel::Listen();
    ASSERT_TRUE(channel);
    EXPECT_GT(channel->Number(), 0);
    // The first value does not fit into 32 bits and the second message holds a negative one, so a
    // narrowed or unsigned field would show.
    const InstanceMessage first {3024, 123456789012345ull, 0};
    const InstanceMessage second {3025, 0, -7};
    EXPECT_EQ(PostInstanceMessage(channel->Number(), first), PostResult::Delivered);
    EXPECT_EQ(PostInstanceMessage(channel->Number(), second), PostResult::Delivered);
    EXPECT_EQ(channel->TakeMessages(), (std::vector<InstanceMessage> {first, second}));
    // Taking empties the queue, and an empty queue gives an empty list at once instead of waiting.
    EXPECT_TRUE(channel->TakeMessages().empty());

    // The socket sits in the private runtime folder, closed to everyone else.
    struct stat st {};
    ASSERT_EQ(::stat(platform::PrivateRuntimeFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST(InstanceChannel, PostingToNobodyFailsQuietly)
{
    // The channel closes at the end of the inner block, which leaves a number that was valid a
    // moment ago.
    int closedNumber = 0;
    {
        auto channel = InstanceChannel::Listen();
        ASSERT_TRUE(channel);
        closedNumber = channel->Number();
    }
    for (const int number : {closedNumber, 0, -1, 123})
        EXPECT_EQ(PostInstanceMessage(number, {3024, 0, 0}), PostResult::NobodyListens) << number;
}

TEST(InstanceChannel, AFullQueueRefusesInsteadOfBlocking)
{
    auto channel = InstanceChannel::Listen();
    ASSERT_TRUE(channel);
    std::size_t accepted = 0;
    // The bound ends the loop should posting never be refused. The post that ends it is not
    // counted.
    while (accepted < 100000 && PostInstanceMessage(channel->Number(), {3024, accepted, 0}) == PostResult::Delivered)
        ++accepted;
    ASSERT_LT(accepted, 100000u) << "the queue never filled";
    EXPECT_EQ(PostInstanceMessage(channel->Number(), {3024, 0, 0}), PostResult::QueueFull);
    // Exactly the accepted messages come out: a refused one leaves nothing in the queue, and an
    // accepted one is not pushed out by later posts.
    EXPECT_EQ(channel->TakeMessages().size(), accepted);
    EXPECT_EQ(PostInstanceMessage(channel->Number(), {3024, 0, 0}), PostResult::Delivered);
}

// Sends raw bytes to the channel's socket, as another user or a foreign
// program could if the folder were opened to them.
std::string SocketPath(const InstanceChannel& channel)
{
    // Must match the name under which the channel binds its socket: number 42 gives "instance-42".
    return platform::PrivateRuntimeFolder() + "/instance-" + std::to_string(channel.Number());
}

bool SendRaw(const std::string& path, const void* bytes, std::size_t size)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The structure starts zeroed and at most all but its last byte is filled, so the path stays
    // terminated. A longer path would be cut and reach no socket.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    // A Unix datagram is sent whole or not at all, so anything but the full size is a failure.
    // That includes a failed socket() call, whose -1 makes sendto fail.
    const bool sent = ::sendto(fd, bytes, size, 0, reinterpret_cast<sockaddr*>(&address), sizeof address)
        == static_cast<ssize_t>(size);
    ::close(fd);
    return sent;
}

TEST(InstanceChannel, SortsDatagramsBySizeAndDropsOtherUsers)
{
    auto channel = InstanceChannel::Listen();
    ASSERT_TRUE(channel);
    // 5 bytes are too few for either kind, 40 make a packet, and the last is one byte over the
    // limit. All three sends must succeed, so it is the receiving side that drops the first and
    // the third.
    const char shortDatagram[5] = {1, 2, 3, 4, 5};
    const std::vector<unsigned char> packet(40, 7);
    const std::vector<unsigned char> tooLong(platform::kMaxInstancePacketSize + 1, 7);
    const std::string socketPath = SocketPath(*channel);
    ASSERT_TRUE(SendRaw(socketPath, shortDatagram, sizeof shortDatagram));
    ASSERT_TRUE(SendRaw(socketPath, packet.data(), packet.size()));
    ASSERT_TRUE(SendRaw(socketPath, tooLong.data(), tooLong.size()));
    auto input = channel->TakeInput();
    EXPECT_TRUE(input.Messages.empty());
    ASSERT_EQ(input.Packets.size(), 1u);
    EXPECT_EQ(input.Packets[0].Bytes, packet);
    EXPECT_EQ(input.Packets[0].SenderPid, ::getpid());

    if (::geteuid() != 0)
        GTEST_SKIP() << "posting as another user needs root";
    // Open the folder and socket so another user can reach them at all; the
    // credentials the kernel attaches must still keep both kinds out.
    const std::string folder = platform::PrivateRuntimeFolder();
    // Reaching a socket takes search permission on every folder above it and write permission on
    // the socket itself.
    for (const auto& path : {testsupport::TestRoot(), platform::RuntimeFolder(), folder, socketPath})
        ASSERT_EQ(::chmod(path.c_str(), 0777), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // Three 64-bit fields, the form of a genuine message, so that only the sender's user can
        // be the reason to drop it.
        const uint64_t fields[3] = {3024, 0, 0};
        // The group has to change first: after setuid the process is no longer root and may not
        // change it.
        const bool sent = ::setgid(65534) == 0 && ::setuid(65534) == 0 && SendRaw(socketPath, fields, sizeof fields)
            && SendRaw(socketPath, packet.data(), packet.size());
        ::_exit(sent ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Had the child failed to send, the empty lists below would prove nothing.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user's datagrams were not sent";
    input = channel->TakeInput();
    EXPECT_TRUE(input.Messages.empty());
    EXPECT_TRUE(input.Packets.empty());
}

TEST(InstanceChannel, APacketWaitsForRoomOnlyAsLongAsAllowed)
{
    using namespace std::chrono_literals;
    auto channel = InstanceChannel::Listen();
    ASSERT_TRUE(channel);
    const std::vector<unsigned char> packet(1000, 1);
    std::size_t accepted = 0;
    while (accepted < 100000 && platform::SendInstancePacket(channel->Number(), packet, 0ms) == PostResult::Delivered)
        ++accepted;
    ASSERT_LT(accepted, 100000u) << "the queue never filled";
    // Nothing drains the queue during the 50 ms, so the wait must run out and report the full
    // queue.
    EXPECT_EQ(platform::SendInstancePacket(channel->Number(), packet, 50ms), PostResult::QueueFull);
    EXPECT_EQ(channel->TakeInput().Packets.size(), accepted);
    EXPECT_EQ(platform::SendInstancePacket(channel->Number(), packet, 50ms), PostResult::Delivered);
    // Permission to wait is for a full queue; a number without a listener must still be reported
    // as such.
    EXPECT_EQ(platform::SendInstancePacket(channel->Number() + 1, packet, 50ms), PostResult::NobodyListens);
}

// A socket file with nobody bound to it, as a killed instance leaves one.
void LeaveDeadSocket(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    // bind creates the file and closing the descriptor does not remove it. A failed ASSERT leaves
    // only this helper, not the calling test.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

TEST(InstanceChannel, ListeningSweepsOnlyTheSocketsOfEndedInstances)
{
    auto live = InstanceChannel::Listen();
    ASSERT_TRUE(live);
    const std::string folder = platform::PrivateRuntimeFolder() + "/";
    // Only this one has the right name, a whole number at its end and no listener. Each of the
    // next three misses one condition: another prefix, a letter after the digits, a plain file
    // instead of a socket.
    LeaveDeadSocket(folder + "instance-12345");
    LeaveDeadSocket(folder + "other-12345");
    LeaveDeadSocket(folder + "instance-12x");
    testsupport::WriteFile(folder + "instance-777", "not a socket");

    auto next = InstanceChannel::Listen();
    ASSERT_TRUE(next);
    EXPECT_FALSE(platform::FileExists(folder + "instance-12345"));
    for (const char* kept : {"other-12345", "instance-12x", "instance-777"})
        EXPECT_TRUE(platform::FileExists(folder + kept)) << kept;
    // The live channel's socket is named like the swept one. Delivering through it proves more
    // than finding its file would.
    EXPECT_EQ(PostInstanceMessage(live->Number(), {3024, 1, 0}), PostResult::Delivered);
    EXPECT_EQ(live->TakeMessages().size(), 1u);
}

} // namespace
