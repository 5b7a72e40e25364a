/*
 * One stat or fstat result becomes a comparable stamp; a failed call and anything but a regular
 * file both give the default stamp, so a missing file and a folder compare equal.
 */
#include "platform/fs/FileStamp.h"

#include <sys/stat.h>

namespace platform {

namespace {

FileStamp FromStatus(const struct stat& status)
{
    if (!S_ISREG(status.st_mode))
        return {};
    return {true, static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
        static_cast<std::int64_t>(status.st_size),
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

} // namespace

FileStamp FileStamp::OfPath(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? FromStatus(status) : FileStamp{};
}

FileStamp FileStamp::OfDescriptor(int fd)
{
    struct stat status {};
    // A negative descriptor counts as no file, without a system call.
    return fd >= 0 && ::fstat(fd, &status) == 0 ? FromStatus(status) : FileStamp{};
}

} // namespace platform
