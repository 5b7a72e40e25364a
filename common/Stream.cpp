/*
 * Moves bytes and little-endian integers between memory, files and callers. The typed reads all go
 * through ReadExact, which turns a short Read of the concrete stream into StreamReadError; the
 * typed writes lay out their bytes and pass them to Write. LimitedReadStream keeps no position of
 * its own, so reading through it advances the stream it wraps. FileReadStream reads at explicit
 * offsets and serves small requests from its buffer.
 */
#include "common/Stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace VslTools {

namespace {

constexpr std::size_t kReadBufferSize = 1 << 16;

template <class T>
T Little(const std::uint8_t* bytes)
{
    // Built by shifts, so the result does not depend on the machine's byte order: the bytes 01 02
    // give 0x0201.
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    return static_cast<T>(value);
}

template <class T>
void PutLittle(std::uint8_t* bytes, T value)
{
    const auto raw = static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(value));
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<std::uint8_t>(raw >> (8 * i));
}

} // namespace

void ReadStream::ReadExact(void* destination, std::size_t count)
{
    // A short read has already moved the position when this throws; a caller that wants to go on
    // must seek.
    if (Read(destination, count) != count)
        throw StreamReadError();
}

std::int32_t ReadStream::ReadInt32()
{
    std::uint8_t bytes[4];
    ReadExact(bytes, sizeof bytes);
    return Little<std::int32_t>(bytes);
}

std::uint32_t ReadStream::ReadUInt32()
{
    std::uint8_t bytes[4];
    ReadExact(bytes, sizeof bytes);
    return Little<std::uint32_t>(bytes);
}

std::uint16_t ReadStream::ReadUInt16()
{
    std::uint8_t bytes[2];
    ReadExact(bytes, sizeof bytes);
    return Little<std::uint16_t>(bytes);
}

std::uint8_t ReadStream::ReadByte()
{
    std::uint8_t byte;
    ReadExact(&byte, 1);
    return byte;
}

std::size_t MemoryReadStream::Read(void* destination, std::size_t count)
{
    // Seek accepts positions past the end, and there the subtraction below would wrap to a huge
    // count.
    if (count == 0 || m_position >= m_bytes.size())
        return 0;
    const std::size_t n = std::min<std::uint64_t>(count, m_bytes.size() - m_position);
    std::memcpy(destination, m_bytes.data() + m_position, n);
    m_position += n;
    return n;
}

std::size_t LimitedReadStream::Read(void* destination, std::size_t count)
{
    const std::uint64_t position = m_inner.Position();
    if (position >= m_end)
        return 0;
    // With the end at 100 and the inner stream at 90, a request for 25 bytes is cut to 10.
    return m_inner.Read(destination, std::min<std::uint64_t>(count, m_end - position));
}

FileReadStream::FileReadStream(const std::string& path)
{
    // O_NONBLOCK matters before the type is known: opening a FIFO for reading would otherwise wait
    // for a writer.
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0)
        throw std::system_error(errno, std::generic_category());
    struct stat st {};
    int error = 0;
    if (::fstat(m_fd, &st) != 0)
        error = errno;
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    else if (!S_ISREG(st.st_mode))
        error = ENXIO; // a FIFO or a device: reading it could block or never end
    // The destructor does not run for a constructor that throws, so the descriptor is closed here.
    if (error != 0) {
        ::close(m_fd);
        throw std::system_error(error, std::generic_category());
    }
    m_size = static_cast<std::uint64_t>(st.st_size);
}

FileReadStream::~FileReadStream()
{
    ::close(m_fd);
}

std::size_t FileReadStream::Read(void* destination, std::size_t count)
{
    auto* out = static_cast<char*>(destination);
    std::size_t done = 0;
    while (done < count) {
        // Seek only changes m_position, so a jump that lands inside the buffered range needs no
        // new read. An empty buffer never matches.
        if (m_position >= m_bufferStart && m_position < m_bufferStart + m_buffer.size()) {
            const std::size_t offset = m_position - m_bufferStart;
            const std::size_t n = std::min(count - done, m_buffer.size() - offset);
            std::memcpy(out + done, m_buffer.data() + offset, n);
            done += n;
            m_position += n;
            continue;
        }
        // Large reads (a thumbnail) skip the buffer.
        const bool direct = count - done >= kReadBufferSize;
        char* target = direct ? out + done : nullptr;
        if (!direct) {
            m_buffer.resize(kReadBufferSize);
            target = m_buffer.data();
        }
        // A request for 100000 bytes with 50000 of them buffered copies those first; the remaining
        // 50000 are below 65536, so they come through a refilled buffer.
        const std::size_t want = direct ? count - done : kReadBufferSize;
        ssize_t got;
        do
            got = ::pread(m_fd, target, want, static_cast<off_t>(m_position));
        while (got < 0 && errno == EINTR);
        if (got <= 0) {
            // The buffer was resized for a read that delivered nothing; left that way, its filler
            // bytes could pass for file contents at the old m_bufferStart.
            m_buffer.clear();
            break;
        }
        if (direct) {
            done += static_cast<std::size_t>(got);
            m_position += static_cast<std::uint64_t>(got);
        } else {
            // Shrunk to what arrived, so the range test above covers real bytes only. Neither done
            // nor m_position moves here: the next turn copies from the buffer.
            m_buffer.resize(static_cast<std::size_t>(got));
            m_bufferStart = m_position;
        }
    }
    return done;
}

void WriteStream::WriteInt32(std::int32_t value)
{
    std::uint8_t bytes[4];
    PutLittle(bytes, value);
    Write(bytes, sizeof bytes);
}

void WriteStream::WriteUInt32(std::uint32_t value)
{
    std::uint8_t bytes[4];
    PutLittle(bytes, value);
    Write(bytes, sizeof bytes);
}

void WriteStream::WriteUInt16(std::uint16_t value)
{
    std::uint8_t bytes[2];
    PutLittle(bytes, value);
    Write(bytes, sizeof bytes);
}

void WriteStream::WriteByte(std::uint8_t value)
{
    Write(&value, 1);
}

void MemoryWriteStream::Write(const void* source, std::size_t count)
{
    m_bytes.append(static_cast<const char*>(source), count);
}

void MemoryWriteStream::PatchInt32(std::size_t position, std::int32_t value)
{
    // The length stays as it was, so later writes still append at the end.
    PutLittle(reinterpret_cast<std::uint8_t*>(m_bytes.data() + position), value);
}

} // namespace VslTools
