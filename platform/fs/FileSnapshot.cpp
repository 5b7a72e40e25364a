#include "platform/fs/FileSnapshot.h"

#include "platform/fs/AtomicFile.h"

#include <sys/stat.h>

namespace platform {

const std::string& FileSnapshot::Bytes(const std::string& path)
{
    Stamp now;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        now = {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    if (m_read && path == m_path && now == m_stamp)
        return m_bytes;
    // A change between the stat and the read shows in the next stat.
    m_bytes.clear();
    if (now.Exists)
        ReadWholeFile(path, m_bytes);
    m_read = true;
    m_path = path;
    m_stamp = now;
    return m_bytes;
}

} // namespace platform
