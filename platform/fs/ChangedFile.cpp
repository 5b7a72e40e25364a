#include "platform/fs/ChangedFile.h"

#include "platform/fs/AtomicFile.h"
#include "platform/system/DebugLog.h"

#include <cstdint>

namespace platform {

std::optional<std::string> ChangedFile::ReadIfChanged(const std::string& path, std::size_t maxSize)
{
    const FileStamp now = FileStamp::OfPath(path);
    if (m_read && path == m_path && now == m_stamp)
        return std::nullopt;
    // A change between the stat and the read shows in the next stat.
    std::string bytes;
    if (now.Exists && static_cast<std::uint64_t>(now.Size) > maxSize)
        DebugLog(path + " is not read: larger than " + std::to_string(maxSize) + " bytes");
    else if (now.Exists)
        ReadWholeFile(path, bytes);
    m_read = true;
    m_path = path;
    m_stamp = now;
    return bytes;
}

} // namespace platform
