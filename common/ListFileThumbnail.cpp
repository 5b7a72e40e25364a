/*
 * Keeps a thumbnail either as bytes on the heap or as an offset and size in an open list file,
 * behind one Read call. Adopt records the file's stamp along with the descriptor, and each later
 * read from that file compares the stamp again before its bytes count. A ListThumbnail whose
 * constructor turns its input down is left without a store, which is the state Empty reports.
 */
#include "common/ListFileThumbnail.h"

#include <cerrno>
#include <cstddef>
#include <unistd.h>

namespace {

// Leaves the range to its caller: ListThumbnail asks for offset 0 and the size of the vector it
// moved in here.
class HeldBytes : public ThumbnailStore {
public:
    explicit HeldBytes(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    bool Read(std::uint64_t offset, std::uint32_t size, std::vector<std::uint8_t>& out) const override
    {
        out.assign(m_bytes.begin() + static_cast<std::ptrdiff_t>(offset),
            m_bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
        return true;
    }
    bool InMemory() const override { return true; }

private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace

std::shared_ptr<const ListFileSource> ListFileSource::Adopt(int fd)
{
    const platform::FileStamp stamp = platform::FileStamp::OfDescriptor(fd);
    if (!stamp.Exists) {
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    return std::shared_ptr<const ListFileSource>(new ListFileSource(fd, stamp));
}

ListFileSource::~ListFileSource()
{
    ::close(m_fd);
}

bool ListFileSource::Read(std::uint64_t offset, std::uint32_t size, std::vector<std::uint8_t>& out) const
{
    out.resize(size);
    std::size_t done = 0;
    // pread may deliver less than asked, so each turn continues at offset + done. It leaves the
    // descriptor's own file position alone.
    while (done < size) {
        const ssize_t n = ::pread(m_fd, out.data() + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    // Checked after the read, so a change while reading counts as well.
    if (done != size || platform::FileStamp::OfDescriptor(m_fd) != m_stamp) {
        out.clear();
        return false;
    }
    return true;
}

ListThumbnail::ListThumbnail(std::vector<std::uint8_t> jpeg)
{
    if (jpeg.empty() || jpeg.size() > kLargest)
        return;
    // Taken before the move below, which gives the vector's contents away.
    m_size = static_cast<std::uint32_t>(jpeg.size());
    m_store = std::make_shared<HeldBytes>(std::move(jpeg));
}

ListThumbnail::ListThumbnail(std::shared_ptr<const ListFileSource> file, std::uint64_t offset, std::uint32_t size)
{
    // The offset field has 40 bits, so a larger offset would lose its upper bits and point
    // elsewhere in the file.
    if (!file || size == 0 || size > kLargest || !InFile(offset))
        return;
    m_store = std::move(file);
    m_offset = offset;
    m_size = size;
}

std::vector<std::uint8_t> ListThumbnail::Read() const
{
    std::vector<std::uint8_t> bytes;
    if (m_store)
        m_store->Read(m_offset, static_cast<std::uint32_t>(m_size), bytes);
    return bytes;
}
