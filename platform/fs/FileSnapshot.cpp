#include "platform/fs/FileSnapshot.h"

#include "platform/fs/AtomicFile.h"

namespace platform {

const std::string& FileSnapshot::Bytes(const std::string& path)
{
    const FileStamp now = FileStamp::OfPath(path);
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
