#pragma once
// The bytes of a file that is read often and changes seldom (a language
// file): each ask costs one stat, and the file is read again only when that
// stat shows another file, another size or another modification time.

#include "platform/fs/FileStamp.h"

#include <string>

namespace platform {

class FileSnapshot {
public:
    // The file's bytes as of this call; empty when it is missing or is not a
    // readable regular file. The reference stays valid until the next call.
    const std::string& Bytes(const std::string& path);

private:
    bool m_read = false;
    std::string m_path;
    FileStamp m_stamp;
    std::string m_bytes;
};

} // namespace platform
