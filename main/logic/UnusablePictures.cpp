/*
 * Keeps one stamp per failed path and compares it with the file's present stamp to tell whether
 * the failure still holds. A later failure of the same path overwrites the earlier stamp.
 */
#include "main/logic/UnusablePictures.h"

using platform::FileStamp;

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
    if (failed->second == FileStamp::OfPath(path))
        return true;
    m_failed.erase(failed);
    return false;
}

UnusablePictures::State UnusablePictures::StateOf(const std::string& path) const
{
    const FileStamp now = FileStamp::OfPath(path);
    // Tested first, so a vanished file is Missing even with a failure on record.
    if (!now.Exists)
        return State::Missing;
    const auto failed = m_failed.find(path);
    return failed != m_failed.end() && failed->second == now ? State::Undecodable : State::Usable;
}
