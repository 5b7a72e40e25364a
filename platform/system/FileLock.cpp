#include "platform/system/FileLock.h"

#include "platform/system/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace platform {

namespace {

// The lock file for `name`; empty for a name that is no plain file name (a
// '/' would reach outside the runtime folder, a NUL would cut the path short)
// or when there is no private runtime folder.
std::string LockPath(std::string_view name)
{
    if (name.empty() || name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
        return {};
    const std::string folder = PrivateRuntimeFolder();
    if (folder.empty())
        return {};
    return folder + "/" + std::string(name) + ".lock";
}

// Open-file-description locks: owned by the open file like flock()'s (so
// they exclude within one process too and end with the last descriptor), and
// unlike flock()'s they can be tested without being taken.
struct flock WholeFileWriteLock()
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return lock;
}

} // namespace

std::optional<FileLock> FileLock::Acquire(std::string_view name, Wait wait)
{
    const std::string path = LockPath(name);
    if (path.empty())
        return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return std::nullopt;
    struct flock lock = WholeFileWriteLock();
    const int command = wait == Wait::UntilFree ? F_OFD_SETLKW : F_OFD_SETLK;
    while (::fcntl(fd, command, &lock) != 0) {
        if (errno != EINTR) {
            ::close(fd);
            return std::nullopt;
        }
    }
    return FileLock(fd);
}

bool FileLock::IsHeld(std::string_view name)
{
    const std::string path = LockPath(name);
    if (path.empty())
        return false;
    // Never created means never held.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct flock lock = WholeFileWriteLock();
    const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

FileLock::~FileLock()
{
    // Closing the last descriptor releases the lock. The file stays: removing
    // it would let a waiter lock an inode that a newcomer no longer opens.
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace platform
