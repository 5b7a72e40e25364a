/*
 * Converts the cycle's saved state to bytes and back, and reads or writes those bytes as a file.
 * Encoding appends the fields in order and closes with a checksum over everything before it.
 * Decoding checks the magic line and the checksum first, then walks the fields through a
 * bounds-checked Reader; any mismatch gives an empty state, never a partly filled one.
 */
#include "main/logic/CycleState.h"

#include "platform/fs/AtomicFile.h"

#include <zlib.h>

namespace {

constexpr std::string_view kMagic = "VistrelloCycleState 1\n";
// More would not be a state this program wrote.
constexpr std::uint32_t kMaxPathLength = 64 * 1024;

// Lowest byte first whatever the machine's own byte order: 258 is written as 02 01 00 00.
void PutU32(std::string& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void PutU64(std::string& out, std::uint64_t value)
{
    for (int shift = 0; shift < 64; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

std::uint32_t Crc(std::string_view bytes)
{
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Each read either takes a whole field or fails, leaving both the position and the caller's value
// untouched. m_at never passes the end, so the subtractions that work out what is left cannot
// wrap.
class Reader {
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}
    bool U32(std::uint32_t& value)
    {
        std::uint64_t wide = 0;
        if (!Take(4, wide))
            return false;
        value = static_cast<std::uint32_t>(wide);
        return true;
    }
    bool U64(std::uint64_t& value) { return Take(8, value); }
    bool Text(std::size_t length, std::string& text)
    {
        if (m_bytes.size() - m_at < length)
            return false;
        text.assign(m_bytes.substr(m_at, length));
        m_at += length;
        return true;
    }
    std::size_t Left() const { return m_bytes.size() - m_at; }

private:
    bool Take(int size, std::uint64_t& value)
    {
        if (m_bytes.size() - m_at < static_cast<std::size_t>(size))
            return false;
        value = 0;
        // The step through unsigned char matters: where char is signed, a byte of 0x80 or more
        // would be sign-extended and set all the higher bits of the result.
        for (int i = 0; i < size; ++i)
            value |= static_cast<std::uint64_t>(static_cast<unsigned char>(m_bytes[m_at + i])) << (8 * i);
        m_at += static_cast<std::size_t>(size);
        return true;
    }
    std::string_view m_bytes;
    std::size_t m_at = 0;
};

} // namespace

std::string EncodeCycleState(const CycleState& state)
{
    std::string out(kMagic);
    PutU32(out, static_cast<std::uint32_t>(state.Recent.size()));
    for (const std::string& path : state.Recent) {
        PutU32(out, static_cast<std::uint32_t>(path.size()));
        out += path;
    }
    PutU32(out, static_cast<std::uint32_t>(state.ShownInRound.size()));
    for (const std::uint64_t hash : state.ShownInRound)
        PutU64(out, hash);
    // The checksum is computed before PutU32 appends it, so it covers the magic line and all
    // fields but not itself.
    PutU32(out, Crc(out));
    return out;
}

CycleState DecodeCycleState(std::string_view bytes)
{
    // The minimum size keeps the subtractions of 4 below from wrapping and the checksum from
    // overlapping the magic line.
    if (bytes.size() < kMagic.size() + 4 || bytes.substr(0, kMagic.size()) != kMagic)
        return {};
    const std::string_view body = bytes.substr(0, bytes.size() - 4);
    Reader crc(bytes.substr(bytes.size() - 4));
    std::uint32_t stored = 0;
    if (!crc.U32(stored) || stored != Crc(body))
        return {};

    Reader reader(body.substr(kMagic.size()));
    CycleState state;
    std::uint32_t count = 0;
    // Each path takes at least its length field: a count past what is left is damage.
    if (!reader.U32(count) || count > reader.Left() / 4)
        return {};
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t length = 0;
        std::string path;
        if (!reader.U32(length) || length > kMaxPathLength || !reader.Text(length, path))
            return {};
        state.Recent.push_back(std::move(path));
    }
    // Checked before reserving, so a damaged count cannot ask for a huge allocation: 24 bytes left
    // allow at most 3 hashes. It also guarantees that each U64 in the loop succeeds, which is why
    // its result is not tested.
    if (!reader.U32(count) || count > reader.Left() / 8)
        return {};
    state.ShownInRound.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint64_t hash = 0;
        reader.U64(hash);
        state.ShownInRound.push_back(hash);
    }
    // The counts must account for the whole body; surplus bytes reject the state even when the
    // checksum matches.
    if (reader.Left() != 0)
        return {};
    return state;
}

CycleState ReadCycleState(const std::string& path)
{
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes))
        return {};
    return DecodeCycleState(bytes);
}

void WriteCycleState(const std::string& path, const CycleState& state)
{
    // Rewritten at every change: a crash loses at most the last one.
    platform::WriteFileAtomically(path, EncodeCycleState(state), platform::Durability::Unsynced);
}
