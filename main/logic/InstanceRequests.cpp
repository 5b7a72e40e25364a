/*
 * Carries requests and replies between instances as packets of limited size. FrameRequest and
 * FrameReply serialise the fields with Writer, and Frame cuts the bytes into packets that share a
 * message id. On the other side PacketAssembler joins the packets of one sender and id, then
 * passes the finished body to DecodeRequest or DecodeReply, which read it through Reader. A
 * requester sends with SendPackets and waits in AwaitReply for the reply with its own id. Each
 * decoder must read fields in exactly the order its framing function writes them.
 */
#include "main/logic/InstanceRequests.h"

#include "platform/instance/InstanceChannel.h"

#include <algorithm>
#include <cstring>
#include <poll.h>
#include <random>

namespace {

// ON-WIRE: every packet starts with this header, in host order (both ends
// run on this machine): magic, kind, message id, packet index, packet count.
// At 24 bytes plus at least one byte of body, a packet is never mistaken for
// a 24-byte instance message.
constexpr std::uint32_t kMagic = 0x56525150; // "PQRV"
// Add compares the kind, so a request packet is not taken for part of a reply, or the reverse.
constexpr std::uint32_t kRequestKind = 1;
constexpr std::uint32_t kReplyKind = 2;
constexpr std::size_t kHeaderSize = 24;
constexpr std::size_t kBodyPerPacket = platform::kMaxInstancePacketSize - kHeaderSize;

class Writer {
public:
    void U32(std::uint32_t value) { Raw(&value, sizeof value); }
    void I32(std::int32_t value) { Raw(&value, sizeof value); }
    // The length goes first and no terminator follows, so text with embedded zero bytes survives
    // the trip.
    void Text(const std::string& text)
    {
        U32(static_cast<std::uint32_t>(text.size()));
        Raw(text.data(), text.size());
    }
    std::vector<unsigned char>& Bytes() { return m_bytes; }

private:
    void Raw(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    }
    std::vector<unsigned char> m_bytes;
};

// Reads what a Writer wrote; any read past the end fails the whole decode.
class Reader {
public:
    explicit Reader(const std::vector<unsigned char>& bytes) : m_bytes(bytes) {}
    bool U32(std::uint32_t& value) { return Raw(&value, sizeof value); }
    bool I32(std::int32_t& value) { return Raw(&value, sizeof value); }
    bool Text(std::string& text)
    {
        std::uint32_t size = 0;
        // m_offset never passes the end, so the subtraction cannot wrap, whereas adding a received
        // size to the offset might. On failure the length field may already be consumed; callers
        // then give up the whole decode.
        if (!U32(size) || size > m_bytes.size() - m_offset)
            return false;
        text.assign(reinterpret_cast<const char*>(m_bytes.data()) + m_offset, size);
        m_offset += size;
        return true;
    }
    bool AtEnd() const { return m_offset == m_bytes.size(); }
    std::size_t Left() const { return m_bytes.size() - m_offset; }

private:
    bool Raw(void* data, std::size_t size)
    {
        if (size > m_bytes.size() - m_offset)
            return false;
        std::memcpy(data, m_bytes.data() + m_offset, size);
        m_offset += size;
        return true;
    }
    // Held by reference: the body must outlive the Reader.
    const std::vector<unsigned char>& m_bytes;
    std::size_t m_offset = 0;
};

// Copied to and from packets as raw bytes. The 64-bit id sits at offset 8, so the fields fill 24
// bytes without padding; reordering them could add some.
struct Header {
    std::uint32_t Magic;
    std::uint32_t Kind;
    std::uint64_t MessageId;
    std::uint32_t Index;
    std::uint32_t Count;
};
static_assert(sizeof(Header) == kHeaderSize);

// Splits the body into packets, rounding the count up. A body one byte longer than kBodyPerPacket
// gives two packets, the second of 24 + 1 = 25 bytes.
std::vector<Packet> Frame(std::uint32_t kind, std::uint64_t messageId, const std::vector<unsigned char>& body)
{
    // A body is never empty: both kinds start with fixed fields.
    const std::size_t count = (body.size() + kBodyPerPacket - 1) / kBodyPerPacket;
    std::vector<Packet> packets;
    packets.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        const Header header {kMagic, kind, messageId, static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(count)};
        const std::size_t begin = index * kBodyPerPacket;
        const std::size_t end = std::min(body.size(), begin + kBodyPerPacket);
        Packet packet(kHeaderSize + end - begin);
        std::memcpy(packet.data(), &header, kHeaderSize);
        std::memcpy(packet.data() + kHeaderSize, body.data() + begin, end - begin);
        packets.push_back(std::move(packet));
    }
    return packets;
}

std::optional<ReceivedRequest> DecodeRequest(const std::vector<unsigned char>& body, std::uint64_t messageId)
{
    Reader reader(body);
    std::uint32_t command = 0, count = 0;
    std::int32_t replyChannel = 0;
    if (!reader.U32(command) || !reader.I32(replyChannel) || !reader.U32(count))
        return std::nullopt;
    // Checked before the cast, so Command only ever holds a value from Next to Status. A command
    // numbered outside that range would be refused here.
    if (command < static_cast<std::uint32_t>(RemoteCommand::Next)
        || command > static_cast<std::uint32_t>(RemoteCommand::Status))
        return std::nullopt;
    // Each argument takes at least its length field.
    if (count > reader.Left() / sizeof(std::uint32_t))
        return std::nullopt;
    ReceivedRequest received;
    received.Request.Command = static_cast<RemoteCommand>(command);
    received.ReplyChannel = replyChannel;
    received.MessageId = messageId;
    // The check above bounds this allocation by the bytes received: with 12 bytes left, at most 3
    // arguments are accepted.
    received.Request.Arguments.resize(count);
    for (auto& argument : received.Request.Arguments) {
        if (!reader.Text(argument))
            return std::nullopt;
    }
    // Leftover bytes mean the two ends disagree about the layout, so the request is refused
    // instead of being half understood.
    if (!reader.AtEnd())
        return std::nullopt;
    return received;
}

std::optional<ReceivedReply> DecodeReply(const std::vector<unsigned char>& body, std::uint64_t messageId)
{
    Reader reader(body);
    ReceivedReply received;
    received.MessageId = messageId;
    std::int32_t status = 0;
    // Evaluation stops at the first failed read, and the order matches FrameReply: status, output,
    // error.
    if (!reader.I32(status) || !reader.Text(received.Reply.Output) || !reader.Text(received.Reply.Error)
        || !reader.AtEnd())
        return std::nullopt;
    received.Reply.ExitStatus = status;
    return received;
}

} // namespace

std::vector<Packet> FrameRequest(const InstanceRequest& request, int replyChannel, std::uint64_t messageId)
{
    Writer writer;
    writer.U32(static_cast<std::uint32_t>(request.Command));
    writer.I32(replyChannel);
    writer.U32(static_cast<std::uint32_t>(request.Arguments.size()));
    for (const auto& argument : request.Arguments)
        writer.Text(argument);
    return Frame(kRequestKind, messageId, writer.Bytes());
}

std::vector<Packet> FrameReply(const InstanceReply& reply, std::uint64_t messageId)
{
    Writer writer;
    writer.I32(reply.ExitStatus);
    writer.Text(reply.Output);
    writer.Text(reply.Error);
    return Frame(kReplyKind, messageId, writer.Bytes());
}

// Adds one packet to its message and returns the body once the last packet is in; until then, and
// for a refused packet, it returns nothing and leaves messageId alone. Packets of one message must
// arrive in index order, but different messages may interleave.
std::optional<std::vector<unsigned char>> PacketAssembler::Add(const platform::InstancePacket& packet,
    std::uint32_t kind, std::uint64_t& messageId)
{
    if (packet.Bytes.size() <= kHeaderSize)
        return std::nullopt;
    Header header {};
    std::memcpy(&header, packet.Bytes.data(), kHeaderSize);
    // The largest accepted count leaves room for a partly filled last packet.
    if (header.Magic != kMagic || header.Kind != kind || header.Count == 0 || header.Index >= header.Count
        || header.Count > kMaxMessageSize / kBodyPerPacket + 1)
        return std::nullopt;

    // The id alone is not enough: two processes could pick the same one, and their packets must
    // not be mixed.
    auto it = std::find_if(m_pending.begin(), m_pending.end(), [&](const Pending& pending) {
        return pending.SenderPid == packet.SenderPid && pending.MessageId == header.MessageId;
    });
    // A repeated, skipped or recounted packet discards what was gathered. With packets 0 and 1 in,
    // NextIndex is 2: another 1 drops the message, while a 0 drops it and starts it afresh below.
    if (it != m_pending.end() && (header.Index != it->NextIndex || header.Count != it->Count)) {
        m_pending.erase(it);
        it = m_pending.end();
    }
    if (it == m_pending.end()) {
        // Only a first packet starts a message.
        if (header.Index != 0)
            return std::nullopt;
        // New messages go to the back, so the front one is the oldest. Dropping it keeps senders
        // that never finish from filling the list.
        if (m_pending.size() >= kMaxPending)
            m_pending.pop_front();
        m_pending.push_back({packet.SenderPid, header.MessageId, header.Count, 0, {}});
        it = std::prev(m_pending.end());
    }
    it->Body.insert(it->Body.end(), packet.Bytes.begin() + kHeaderSize, packet.Bytes.end());
    ++it->NextIndex;
    // Still needed after the count check, because the allowed number of full packets can add up to
    // more than kMaxMessageSize.
    if (it->Body.size() > kMaxMessageSize) {
        m_pending.erase(it);
        return std::nullopt;
    }
    if (it->NextIndex < it->Count)
        return std::nullopt;
    // The id and body are taken out before the erase, which ends the life of the entry they belong
    // to.
    messageId = it->MessageId;
    std::vector<unsigned char> body = std::move(it->Body);
    m_pending.erase(it);
    return body;
}

std::optional<ReceivedRequest> PacketAssembler::AddRequestPacket(const platform::InstancePacket& packet)
{
    std::uint64_t messageId = 0;
    const auto body = Add(packet, kRequestKind, messageId);
    // By now the message has left the pending list, so a body that fails to decode is dropped, not
    // retried.
    return body ? DecodeRequest(*body, messageId) : std::nullopt;
}

std::optional<ReceivedReply> PacketAssembler::AddReplyPacket(const platform::InstancePacket& packet)
{
    std::uint64_t messageId = 0;
    const auto body = Add(packet, kReplyKind, messageId);
    auto received = body ? DecodeReply(*body, messageId) : std::nullopt;
    // Any packet of the message would give the same pid, since Add joins only packets from one
    // sender.
    if (received)
        received->SenderPid = packet.SenderPid;
    return received;
}

std::uint64_t NewMessageId()
{
    // Static, so it is seeded once per process and later calls continue the same sequence.
    static std::mt19937_64 generator {std::random_device {}()};
    return generator();
}

// Sends in index order, as PacketAssembler requires, and stops at the first packet not delivered;
// the receiver may then hold an incomplete message. The timeout is given in full to each send, not
// shared among them.
bool SendPackets(int number, std::span<const Packet> packets, std::chrono::milliseconds timeout)
{
    for (const auto& packet : packets) {
        if (platform::SendInstancePacket(number, packet, timeout) != platform::PostResult::Delivered)
            return false;
    }
    return true;
}

std::optional<ReceivedReply> AwaitReply(platform::InstanceChannel& channel, std::uint64_t messageId,
    std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    // A steady clock keeps the wait unaffected by changes to the system time.
    const auto deadline = Clock::now() + timeout;
    PacketAssembler assembler;
    for (;;) {
        for (const auto& packet : channel.TakeInput().Packets) {
            // A reply with another id, such as a late answer to an earlier request, is dropped and
            // the wait goes on.
            if (auto received = assembler.AddReplyPacket(packet); received && received->MessageId == messageId)
                return received;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Tested after the input is read, so even a zero timeout looks at what has already
        // arrived. Less than a whole millisecond left counts as none.
        if (left.count() <= 0)
            return std::nullopt;
        // The result of poll is not needed: after data, a timeout or an interrupting signal, the
        // loop reads the input and checks the deadline again.
        pollfd readable {channel.FileDescriptor(), POLLIN, 0};
        ::poll(&readable, 1, static_cast<int>(left.count()));
    }
}
