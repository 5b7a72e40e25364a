#include "platform/instance/RuntimeLock.h"

#include "platform/system/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

std::optional<RuntimeLock> RuntimeLock::Acquire(std::string_view name, Wait wait)
{
    const std::string folder = PrivateRuntimeFolder();
    if (folder.empty())
        return std::nullopt;
    const std::string path = folder + "/" + std::string(name);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return std::nullopt;
    const int operation = wait == Wait::UntilFree ? LOCK_EX : LOCK_EX | LOCK_NB;
    while (::flock(fd, operation) != 0) {
        if (errno != EINTR) {
            ::close(fd);
            return std::nullopt;
        }
    }
    return RuntimeLock(fd);
}

RuntimeLock::~RuntimeLock()
{
    // Closing the last descriptor releases the lock. The file stays: removing
    // it would let a waiter lock an inode that a newcomer no longer opens.
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace platform
