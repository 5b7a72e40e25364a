#pragma once
// A file that is read often and changes seldom (a language file): each look
// costs one stat, and the file is read again only when that stat shows
// another path, another file, another size or another modification time.

#include "platform/fs/FileStamp.h"

#include <cstddef>
#include <optional>
#include <string>

namespace platform {

class ChangedFile {
public:
    // The bytes of the file at `path` when it is not the file read last
    // (empty when it is missing, is not a readable regular file or holds
    // more than `maxSize` bytes: such a file is not read at all, and the
    // debug log says so); nullopt when it is, so what was made of its bytes
    // still holds.
    std::optional<std::string> ReadIfChanged(const std::string& path, std::size_t maxSize);

private:
    bool m_read = false;
    std::string m_path;
    FileStamp m_stamp;
};

} // namespace platform
