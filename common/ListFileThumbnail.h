#pragma once
// An entry's thumbnail, a complete JPEG file. One made in this session is
// held as its bytes; one read from a list file is only where it lies there,
// read again when its row is drawn or the list saved, so the thumbnails of
// rows never drawn cost no memory.

#include <cstdint>
#include <memory>
#include <vector>

// A list file held open for the thumbnails that lie in it. Held open, a file
// replaced or deleted since is still read as it was; one changed in place
// (another size or modification time) is no longer trusted.
class ListFileSource {
public:
    // Takes over `fd`; null (and `fd` closed) when it is not a regular file.
    static std::shared_ptr<const ListFileSource> Adopt(int fd);
    ~ListFileSource();
    ListFileSource(const ListFileSource&) = delete;
    ListFileSource& operator=(const ListFileSource&) = delete;

    // Whether the file is still the version first seen: the same device,
    // inode, size and modification time as `device` ... `modifiedNanoseconds`.
    bool Is(std::uint64_t device, std::uint64_t inode, std::int64_t size, std::int64_t modifiedNanoseconds) const;
    // Exactly `size` bytes at `offset` into `out`; false (and `out` empty)
    // when the file changed since or the bytes are not all there.
    bool Read(std::uint64_t offset, std::uint32_t size, std::vector<std::uint8_t>& out) const;

private:
    ListFileSource(int fd, std::int64_t size, std::int64_t modifiedNanoseconds, std::uint64_t device,
        std::uint64_t inode);

    int m_fd;
    std::int64_t m_size;
    std::int64_t m_modifiedNanoseconds;
    std::uint64_t m_device;
    std::uint64_t m_inode;
};

class ListThumbnail {
public:
    ListThumbnail() = default;
    // Made here (or read from memory): held as its bytes.
    ListThumbnail(std::vector<std::uint8_t> jpeg) : m_bytes(std::move(jpeg)) {}
    // Lies in a list file: read when needed.
    ListThumbnail(std::shared_ptr<const ListFileSource> file, std::uint64_t offset, std::uint32_t size)
        : m_file(std::move(file)), m_offset(offset), m_size(size)
    {
    }

    // No thumbnail at all: known without reading anything.
    bool Empty() const { return m_file ? m_size == 0 : m_bytes.empty(); }
    // Whether the bytes are on the heap rather than in a list file.
    bool InMemory() const { return !m_file; }
    // The JPEG bytes; empty when there are none, or the list file they lie
    // in changed since (the thumbnail then counts as absent).
    std::vector<std::uint8_t> Read() const;

private:
    std::vector<std::uint8_t> m_bytes;
    std::shared_ptr<const ListFileSource> m_file;
    std::uint64_t m_offset = 0;
    std::uint32_t m_size = 0;
};
