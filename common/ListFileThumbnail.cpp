#include "common/ListFileThumbnail.h"

#include <cerrno>
#include <cstddef>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

std::int64_t ModifiedNanoseconds(const struct stat& st)
{
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

} // namespace

std::shared_ptr<const ListFileSource> ListFileSource::Adopt(int fd)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    return std::shared_ptr<const ListFileSource>(
        new ListFileSource(fd, st.st_size, ModifiedNanoseconds(st), st.st_dev, st.st_ino));
}

ListFileSource::ListFileSource(int fd, std::int64_t size, std::int64_t modifiedNanoseconds, std::uint64_t device,
    std::uint64_t inode)
    : m_fd(fd)
    , m_size(size)
    , m_modifiedNanoseconds(modifiedNanoseconds)
    , m_device(device)
    , m_inode(inode)
{
}

ListFileSource::~ListFileSource()
{
    ::close(m_fd);
}

bool ListFileSource::Is(std::uint64_t device, std::uint64_t inode, std::int64_t size,
    std::int64_t modifiedNanoseconds) const
{
    return device == m_device && inode == m_inode && size == m_size && modifiedNanoseconds == m_modifiedNanoseconds;
}

bool ListFileSource::Read(std::uint64_t offset, std::uint32_t size, std::vector<std::uint8_t>& out) const
{
    out.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(m_fd, out.data() + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    // Checked after the read, so a change while reading counts as well.
    struct stat st {};
    if (done != size || ::fstat(m_fd, &st) != 0 || st.st_size != m_size || ModifiedNanoseconds(st) != m_modifiedNanoseconds) {
        out.clear();
        return false;
    }
    return true;
}

ListThumbnail::ListThumbnail(std::vector<std::uint8_t> jpeg)
{
    if (jpeg.empty() || jpeg.size() > kLargest)
        return;
    m_size = static_cast<std::uint32_t>(jpeg.size());
    m_store = std::make_shared<HeldBytes>(std::move(jpeg));
}

ListThumbnail::ListThumbnail(std::shared_ptr<const ListFileSource> file, std::uint64_t offset, std::uint32_t size)
{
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
