#include "main/logic/StartAtLogin.h"

#include "platform/registry/AutostartEntry.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace StartAtLogin {

namespace {

// ON-DISK: the autostart entry's file name, Vistrello.desktop.
constexpr std::string_view kEntryName = "Vistrello";

} // namespace

bool IsSet()
{
    return platform::ReadAutostartEntry(kEntryName).has_value();
}

std::string Toggle(const std::string& executablePath)
{
    const bool removing = IsSet();
    if (removing ? platform::RemoveAutostartEntry(kEntryName)
                 : platform::WriteAutostartEntry(kEntryName, executablePath))
        return {};
    const int reason = errno;
    // The folder when it is what failed (it cannot be made, or is no folder).
    const std::string folder = platform::AutostartFolder();
    std::error_code ignored;
    const std::string failed = !removing && !std::filesystem::is_directory(folder, ignored)
        ? folder
        : platform::AutostartEntryPath(kEntryName);
    return failed + " (" + std::strerror(reason) + ")";
}

} // namespace StartAtLogin
