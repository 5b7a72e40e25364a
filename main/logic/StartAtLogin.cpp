#include "main/logic/StartAtLogin.h"

#include "platform/registry/Registry.h"

namespace StartAtLogin {

namespace {

// ON-DISK: the Run value's name, also the autostart entry's file name.
constexpr std::string_view kValueName = "Vistrello";

} // namespace

std::optional<bool> IsSet()
{
    const auto run = platform::RegistryKey::Open(platform::kRunKey, false);
    if (!run)
        return std::nullopt;
    return run->ValueExists(kValueName);
}

bool Toggle(const std::string& executablePath)
{
    auto run = platform::RegistryKey::Open(platform::kRunKey, false);
    if (!run)
        return true;
    if (run->ValueExists(kValueName))
        return run->DeleteValue(kValueName);
    return run->WriteString(kValueName, "\"" + executablePath + "\"");
}

} // namespace StartAtLogin
