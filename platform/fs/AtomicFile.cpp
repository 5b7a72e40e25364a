#include "platform/fs/AtomicFile.h"

#include "platform/fs/PathParts.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <cstdlib>
#include <string_view>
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

private:
    int m_fd;
};

std::string ResolveLink(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    // Another user's link in a folder open to them would turn the write onto
    // a file of their choosing.
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        throw FileWriteError("link of another user: " + path, ELOOP);
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr)
        return path; // dangling: replacing the link itself is the best we can do
    return resolved;
}

// The folder to open for a lock: "." for a bare file name.
std::string FolderOf(const std::string& path)
{
    const std::string_view folder = FolderPart(path);
    return folder.empty() ? std::string(".") : std::string(folder);
}

void WriteAll(int fd, std::string_view bytes, const std::string& path)
{
    if (!WriteAllBytes(fd, bytes)) {
        const int error = errno;
        throw FileWriteError("write failed: " + path, error);
    }
}

void ReplaceResolved(const std::string& target, std::string_view bytes, Durability durability)
{
    AtomicFileWriter writer(target, durability);
    writer.Write(bytes);
    writer.Commit();
}

// As the file's permission says, for root too: a file nobody may write is
// protected even from those whose privileges would override it.
bool MayWrite(const std::string& path, mode_t mode)
{
    return (mode & 0222) != 0 && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

constexpr std::size_t kWriteBufferSize = 1 << 16;

// ".<name>.tmp-<pid>-<counter>", as the writer below names its temporary files.
constexpr std::string_view kTempMarker = ".tmp-";

std::string TempPrefix(const std::string& target)
{
    return std::string(FolderPart(target)).append(".").append(NamePart(target)).append(kTempMarker);
}

bool AllDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The writing process's id from a temporary file's name; 0 for any other name.
pid_t TempWriter(std::string_view name)
{
    const auto marker = name.rfind(kTempMarker);
    if (name.size() < 2 || name[0] != '.' || marker == std::string_view::npos || marker < 2)
        return 0;
    const std::string_view numbers = name.substr(marker + kTempMarker.size());
    const auto dash = numbers.find('-');
    if (dash == std::string_view::npos || !AllDigits(numbers.substr(0, dash)) || !AllDigits(numbers.substr(dash + 1))
        || dash > 9)
        return 0;
    return static_cast<pid_t>(std::stol(std::string(numbers.substr(0, dash))));
}

} // namespace

bool WriteAllBytes(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = ENOSPC;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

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

AtomicFileWriter::AtomicFileWriter(const std::string& path, Durability durability)
    : m_target(ResolveLink(path))
    , m_durability(durability)
{
    struct stat st {};
    const bool replacing = ::stat(m_target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    // The rename needs only the folder's permission: without this check a
    // file its owner protected would be replaced all the same.
    if (replacing && !MayWrite(m_target, st.st_mode))
        throw FileWriteError("write-protected: " + m_target, EACCES);
    static std::atomic<unsigned> counter{0};
    const std::string prefix = TempPrefix(m_target);
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_temp = prefix + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        m_fd = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        const int error = errno;
        throw FileWriteError("cannot create a file beside " + m_target, error);
    }
    if (replacing)
        ::fchmod(m_fd, st.st_mode & 07777);
    m_buffer.reserve(kWriteBufferSize);
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_temp.c_str());
    }
}

void AtomicFileWriter::Write(std::string_view bytes)
{
    if (m_fd < 0)
        throw FileWriteError("write after commit: " + m_target, EBADF);
    if (m_buffer.size() + bytes.size() > kWriteBufferSize)
        Flush();
    if (bytes.size() >= kWriteBufferSize)
        WriteAll(m_fd, bytes, m_target);
    else
        m_buffer.append(bytes);
}

void AtomicFileWriter::Flush()
{
    WriteAll(m_fd, m_buffer, m_target);
    m_buffer.clear();
}

FileStamp AtomicFileWriter::Commit()
{
    if (m_fd < 0)
        throw FileWriteError("write after commit: " + m_target, EBADF);
    Flush();
    const int fd = m_fd;
    m_fd = -1;
    const FileStamp stamp = FileStamp::OfDescriptor(fd);
    // Synced: the data is on disk before the rename makes it the file, or a
    // crash could leave an empty file where the old one was.
    int error = 0;
    if (m_durability == Durability::Synced && ::fdatasync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && !stamp.Exists)
        error = EIO;
    if (error == 0 && ::rename(m_temp.c_str(), m_target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(m_temp.c_str());
        throw FileWriteError("write failed: " + m_target, error);
    }
    return stamp;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes, Durability durability)
{
    ReplaceResolved(ResolveLink(path), bytes, durability);
}

void RemoveStaleTemporaries(const std::string& folder)
{
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return;
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    const time_t aMinuteAgo = ::time(nullptr) - 60;
    while (const dirent* entry = ::readdir(listing)) {
        const pid_t writer = TempWriter(entry->d_name);
        if (writer <= 0 || ::kill(writer, 0) == 0 || errno != ESRCH)
            continue;
        const std::string path = prefix + entry->d_name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
            && st.st_mtime < aMinuteAgo)
            ::unlink(path.c_str());
    }
    ::closedir(listing);
}

void ReplaceFileLocked(const std::string& path, const std::function<std::string(const std::string&)>& change,
    Durability durability)
{
    const std::string target = ResolveLink(path);
    // The lock sits on the folder: the file itself is replaced by each write,
    // so a lock on it would guard an inode nobody opens any more.
    Fd folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) {
        const int error = errno;
        throw FileWriteError("folder missing: " + target, error);
    }
    while (::flock(folder.get(), LOCK_EX) != 0) {
        if (const int error = errno; error != EINTR)
            throw FileWriteError("cannot lock: " + target, error);
    }
    std::string old;
    struct stat st {};
    // An existing file we cannot read must not be replaced by our one change.
    if (!ReadWholeFile(target, old)) {
        const int error = errno;
        if (::stat(target.c_str(), &st) == 0)
            throw FileWriteError("cannot read: " + target, error);
    }
    ReplaceResolved(target, change(old), durability);
}

} // namespace platform
