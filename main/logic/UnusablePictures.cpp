#include "main/logic/UnusablePictures.h"

#include <sys/stat.h>

FileStamp FileStamp::Of(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return {};
    return FileStamp{true, static_cast<std::int64_t>(status.st_size),
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

void UnusablePictures::FailedToDecode(const std::string& path, const FileStamp& stamp)
{
    m_failed[path] = stamp;
}

void UnusablePictures::Decoded(const std::string& path)
{
    m_failed.erase(path);
}

bool UnusablePictures::UnchangedSinceFailure(const std::string& path)
{
    const auto failed = m_failed.find(path);
    if (failed == m_failed.end())
        return false;
    if (failed->second == FileStamp::Of(path))
        return true;
    m_failed.erase(failed);
    return false;
}

UnusablePictures::State UnusablePictures::StateOf(const std::string& path) const
{
    const FileStamp now = FileStamp::Of(path);
    if (!now.Exists)
        return State::Missing;
    const auto failed = m_failed.find(path);
    return failed != m_failed.end() && failed->second == now ? State::Undecodable : State::Usable;
}
