#include "main/logic/StartAtLogin.h"

#include "platform/registry/AutostartEntry.h"

namespace StartAtLogin {

namespace {

// ON-DISK: the autostart entry's file name, Vistrello.desktop.
constexpr std::string_view kEntryName = "Vistrello";

} // namespace

bool IsSet()
{
    return platform::ReadAutostartEntry(kEntryName).has_value();
}

bool Toggle(const std::string& executablePath)
{
    if (IsSet())
        return platform::RemoveAutostartEntry(kEntryName);
    return platform::WriteAutostartEntry(kEntryName, executablePath);
}

} // namespace StartAtLogin
