#pragma once
// Which file is at a path and how it stands, as one stat tells: equal stamps
// mean the same bytes as far as the file system can say. Used to notice a
// file changed or replaced since it was last looked at.

#include <cstdint>
#include <string>

namespace platform {

struct FileStamp {
    bool Exists = false; // a regular file is there (links followed)
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedNanoseconds = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;

    static FileStamp OfPath(const std::string& path);
    static FileStamp OfDescriptor(int fd);
};

} // namespace platform
