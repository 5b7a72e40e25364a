#include "common/ListFileThumbnail.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

std::vector<std::uint8_t> ListThumbnail::Read() const
{
    if (!m_file)
        return m_bytes;
    std::vector<std::uint8_t> bytes;
    m_file->Read(m_offset, m_size, bytes);
    return bytes;
}
