#pragma once
// Which list entries a wallpaper change could not use: files that are gone,
// and files that failed to decode (as a thumbnail or as a wallpaper). A
// failure is remembered with the file's stamp (which file, its size and
// time of change), so asking costs one stat and no decode, and a file replaced since
// counts as usable again.

#include "platform/fs/FileStamp.h"

#include <string>
#include <unordered_map>

class UnusablePictures {
public:
    enum class State { Usable, Missing, Undecodable };

    // The file as it was at `stamp` did not decode.
    void FailedToDecode(const std::string& path, const platform::FileStamp& stamp);
    // The file worked after all (a wallpaper change took it).
    void Decoded(const std::string& path);

    // Whether the file failed before and has not changed since (a file
    // still missing included): asking for it again would fail again. A
    // stale record is dropped.
    bool UnchangedSinceFailure(const std::string& path);
    // Whether a failure of the file is on record, without looking at it.
    bool FailedBefore(const std::string& path) const { return m_failed.contains(path); }
    State StateOf(const std::string& path) const;

private:
    std::unordered_map<std::string, platform::FileStamp> m_failed; // by full path
};
