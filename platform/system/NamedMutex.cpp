/*
 * Takes an exclusive flock on a lock file in the runtime folder and holds it for as long as the
 * object keeps the descriptor open.
 */
#include "platform/system/NamedMutex.h"

#include "platform/system/Paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

bool NamedMutex::TryAcquire(std::string_view name)
{
    // An object that already holds a lock answers true whatever name is passed, so use one object
    // per name.
    if (m_fd >= 0)
        return true;
    // A name with a slash would reach outside the runtime folder.
    if (name.find('/') != std::string_view::npos)
        return false;
    const std::string folder = RuntimeFolder();
    if (folder.empty())
        return false;
    const std::string path = folder + "/" + std::string(name) + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

NamedMutex::~NamedMutex()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace platform
