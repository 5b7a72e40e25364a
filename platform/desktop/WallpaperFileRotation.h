#pragma once
// Desktops that cache a picture by its file name ignore a change to the same
// name (and a deleted file turns them black). Each change therefore gets a
// name of its own in $XDG_CACHE_HOME/vistrello/, a hard link to the prepared
// picture or a copy of it; the previous one stays until the next change has
// taken effect, then goes, so at most one such file outlives a change.

#include "platform/desktop/DesktopSession.h"

#include <functional>
#include <string>

namespace platform {

class WallpaperFileRotation {
public:
    explicit WallpaperFileRotation(const SessionEnvironment& env);

    // Hands `show` a fresh name for `path`. When `show` returns, older names
    // are removed; when it throws, the fresh name is removed and the error
    // passes on. Throws DesktopError when no name can be made.
    void Show(const std::string& path, const std::function<void(const std::string& freshPath)>& show);

    const std::string& Folder() const { return m_folder; }

private:
    std::string MakeFreshName(const std::string& path);
    void RemoveAllBut(const std::string& keep);

    std::string m_folder;
};

} // namespace platform
