#pragma once
// Byte streams for the list file: positioned reads over a file or memory, and
// writes into memory (a node is built whole, its chunk sizes filled in, then
// handed to the file).

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace VslTools {

inline constexpr std::string_view kStreamReadError = "Stream read error";

// A read that found fewer bytes than it needed.
class StreamReadError : public std::runtime_error {
public:
    StreamReadError() : std::runtime_error(std::string(kStreamReadError)) {}
};

class ReadStream {
public:
    virtual ~ReadStream() = default;
    // Up to `count` bytes; fewer only at the end.
    virtual std::size_t Read(void* destination, std::size_t count) = 0;
    virtual std::uint64_t Position() const = 0;
    virtual std::uint64_t Size() const = 0;
    // Any position up to Size(); beyond it reads give nothing.
    virtual void Seek(std::uint64_t position) = 0;

    std::uint64_t Remaining() const { return Position() < Size() ? Size() - Position() : 0; }
    // Exactly `count` bytes, else StreamReadError.
    void ReadExact(void* destination, std::size_t count);
    std::int32_t ReadInt32();
    std::uint32_t ReadUInt32();
    std::uint16_t ReadUInt16();
    std::uint8_t ReadByte();
};

class MemoryReadStream : public ReadStream {
public:
    explicit MemoryReadStream(std::string_view bytes) : m_bytes(bytes) {}
    std::size_t Read(void* destination, std::size_t count) override;
    std::uint64_t Position() const override { return m_position; }
    std::uint64_t Size() const override { return m_bytes.size(); }
    void Seek(std::uint64_t position) override { m_position = position; }

private:
    std::string_view m_bytes;
    std::uint64_t m_position = 0;
};

// A window of another stream that ends early: what a chunk may read.
class LimitedReadStream : public ReadStream {
public:
    LimitedReadStream(ReadStream& inner, std::uint64_t end) : m_inner(inner), m_end(end) {}
    std::size_t Read(void* destination, std::size_t count) override;
    std::uint64_t Position() const override { return m_inner.Position(); }
    std::uint64_t Size() const override { return m_end; }
    void Seek(std::uint64_t position) override { m_inner.Seek(position); }

private:
    ReadStream& m_inner;
    std::uint64_t m_end;
};

// A regular file read through a buffer of its own. Opening never blocks: a
// FIFO, a device or a folder is refused.
class FileReadStream : public ReadStream {
public:
    // Throws std::system_error (errno) when the file cannot be opened or is
    // not a regular file.
    explicit FileReadStream(const std::string& path);
    ~FileReadStream() override;
    FileReadStream(const FileReadStream&) = delete;
    FileReadStream& operator=(const FileReadStream&) = delete;

    std::size_t Read(void* destination, std::size_t count) override;
    std::uint64_t Position() const override { return m_position; }
    std::uint64_t Size() const override { return m_size; }
    void Seek(std::uint64_t position) override { m_position = position; }
    // The open file, for what must read it again later (the list's thumbnails).
    int Descriptor() const { return m_fd; }

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
    std::uint64_t m_position = 0;
    std::string m_buffer;
    std::uint64_t m_bufferStart = 0; // file offset of m_buffer[0]
};

class WriteStream {
public:
    virtual ~WriteStream() = default;
    virtual void Write(const void* source, std::size_t count) = 0;

    void WriteInt32(std::int32_t value);
    void WriteUInt32(std::uint32_t value);
    void WriteUInt16(std::uint16_t value);
    void WriteByte(std::uint8_t value);
};

class MemoryWriteStream : public WriteStream {
public:
    void Write(const void* source, std::size_t count) override;
    std::size_t Position() const { return m_bytes.size(); }
    // Overwrites four bytes already written: a chunk size filled in afterwards.
    void PatchInt32(std::size_t position, std::int32_t value);
    void Truncate(std::size_t size) { m_bytes.resize(size); }
    void Clear() { m_bytes.clear(); }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

} // namespace VslTools
