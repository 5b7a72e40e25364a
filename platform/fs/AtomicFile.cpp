#include "platform/fs/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

std::string ResolveLink(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr)
        return path; // dangling: replacing the link itself is the best we can do
    return resolved;
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void WriteAll(int fd, std::string_view bytes, const std::string& path)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileWriteError("write failed: " + path);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void ReplaceResolved(const std::string& target, std::string_view bytes)
{
    static std::atomic<unsigned> counter{0};
    const auto slash = target.rfind('/');
    const std::string folder = FolderOf(target);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "/." + base + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        throw FileWriteError("cannot create a file beside " + target);
    Fd file(fd);
    try {
        struct stat st {};
        if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            ::fchmod(file.get(), st.st_mode & 07777);
        WriteAll(file.get(), bytes, target);
        if (::fdatasync(file.get()) != 0 || ::close(file.release()) != 0)
            throw FileWriteError("write failed: " + target);
        if (::rename(temp.c_str(), target.c_str()) != 0)
            throw FileWriteError("rename failed: " + target);
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
}

} // namespace

bool ReadWholeFile(const std::string& path, std::string& out)
{
    out.clear();
    Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0)
        return false;
    struct stat st {};
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (st.st_size > 0)
        out.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            out.clear();
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

void WriteFileAtomically(const std::string& path, std::string_view bytes)
{
    ReplaceResolved(ResolveLink(path), bytes);
}

void ReplaceFileLocked(const std::string& path, const std::function<std::string(const std::string&)>& change)
{
    const std::string target = ResolveLink(path);
    // The lock sits on the folder: the file itself is replaced by each write,
    // so a lock on it would guard an inode nobody opens any more.
    Fd folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        throw FileWriteError("folder missing: " + target);
    while (::flock(folder.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            throw FileWriteError("cannot lock: " + target);
    }
    std::string old;
    struct stat st {};
    // An existing file we cannot read must not be replaced by our one change.
    if (!ReadWholeFile(target, old) && ::stat(target.c_str(), &st) == 0)
        throw FileWriteError("cannot read: " + target);
    ReplaceResolved(target, change(old));
}

} // namespace platform
