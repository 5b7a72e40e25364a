#pragma once
// An entry's thumbnail, a complete JPEG file. One made in this session is
// held as its bytes; one read from a list file is only where it lies there,
// read again when its row is drawn or the list saved, so the thumbnails of
// rows never drawn cost no memory.

#include "platform/fs/FileStamp.h"

#include <cstdint>
#include <memory>
#include <vector>

// Where thumbnails' bytes are kept.
class ThumbnailStore {
public:
    virtual ~ThumbnailStore() = default;
    // Exactly `size` bytes at `offset` into `out`; false (and `out` empty)
    // when they are not all there (any more).
    virtual bool Read(std::uint64_t offset, std::uint32_t size, std::vector<std::uint8_t>& out) const = 0;
    virtual bool InMemory() const = 0;
};

// A list file held open for the thumbnails that lie in it. Held open, a file
// replaced or deleted since is still read as it was; one changed in place
// (another size or modification time) is no longer trusted.
class ListFileSource : public ThumbnailStore {
public:
    // Takes over `fd`; null (and `fd` closed) when it is not a regular file.
    static std::shared_ptr<const ListFileSource> Adopt(int fd);
    ~ListFileSource() override;
    ListFileSource(const ListFileSource&) = delete;
    ListFileSource& operator=(const ListFileSource&) = delete;

    // Whether this is the file as `stamp` found it.
    bool Is(const platform::FileStamp& stamp) const { return stamp == m_stamp; }
    bool Read(std::uint64_t offset, std::uint32_t size, std::vector<std::uint8_t>& out) const override;
    bool InMemory() const override { return false; }

private:
    ListFileSource(int fd, const platform::FileStamp& stamp) : m_fd(fd), m_stamp(stamp) {}

    int m_fd;
    platform::FileStamp m_stamp;
};

// As small as the byte vector it replaced: every entry of a long list has one.
// A "thumbnail" of 16 MB or more (no thumbnail of 85 x 85 comes near) counts
// as none.
class ListThumbnail {
public:
    static constexpr std::uint32_t kLargest = (1u << 24) - 1;

    ListThumbnail() = default;
    // Made here (or read from memory): held as its bytes.
    ListThumbnail(std::vector<std::uint8_t> jpeg);
    // Lies in a list file: read when needed. Only where InFile(offset).
    ListThumbnail(std::shared_ptr<const ListFileSource> file, std::uint64_t offset, std::uint32_t size);
    // Whether a place in a list file can be kept; beyond a terabyte into the
    // file, the thumbnail is held as its bytes.
    static bool InFile(std::uint64_t offset) { return offset < (1ull << 40); }

    // No thumbnail at all: known without reading anything.
    bool Empty() const { return !m_store; }
    // Whether the bytes are on the heap rather than in a list file.
    bool InMemory() const { return !m_store || m_store->InMemory(); }
    // The JPEG bytes; empty when there are none, or the list file they lie
    // in changed since (the thumbnail then counts as absent).
    std::vector<std::uint8_t> Read() const;
    // The same bytes in the same place: a copy of this one, not one made anew.
    bool SameAs(const ListThumbnail& other) const
    {
        return m_store == other.m_store && m_offset == other.m_offset && m_size == other.m_size;
    }

private:
    std::shared_ptr<const ThumbnailStore> m_store;
    std::uint64_t m_offset : 40 = 0;
    std::uint64_t m_size : 24 = 0;
};
