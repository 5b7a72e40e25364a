#include "platform/registry/Registry.h"

#include "platform/ini/IniFile.h"
#include "platform/registry/AutostartEntry.h"
#include "platform/system/Paths.h"
#include "platform/text/AsciiCase.h"

namespace platform {

namespace {

// Marks a key that exists even while it holds no value: an INI section
// without keys would vanish from a reader's view of "does the key exist".
constexpr std::string_view kKeyMarker = "@";

// The Run key's values live in the autostart folder, not in Registry.ini.
// The key itself always exists, as it does on every Windows account: a fresh
// account merely has no autostart folder yet.
bool IsRunKey(std::string_view path)
{
    return EqualsIgnoringAsciiCase(path, kRunKey);
}

} // namespace

std::string RegistryFile()
{
    return ConfigHome() + "/Vistrello/Registry.ini";
}

std::optional<RegistryKey> RegistryKey::Open(std::string_view path, bool create)
{
    if (IsRunKey(path))
        return RegistryKey(std::string(path));
    IniFile store(RegistryFile());
    if (store.SectionExists(path))
        return RegistryKey(std::string(path));
    if (!create)
        return std::nullopt;
    if (!MakeFolders(ConfigHome() + "/Vistrello", 0700))
        return std::nullopt;
    try {
        store.WriteString(path, kKeyMarker, "");
    } catch (const IniWriteError&) {
        return std::nullopt;
    }
    return RegistryKey(std::string(path));
}

std::optional<std::string> RegistryKey::ReadString(std::string_view name) const
{
    if (IsRunKey(m_path))
        return ReadAutostartEntry(name);
    IniFile store(RegistryFile());
    if (name == kKeyMarker || !store.ValueExists(m_path, name))
        return std::nullopt;
    return store.ReadString(m_path, name, "");
}

bool RegistryKey::ValueExists(std::string_view name) const
{
    if (IsRunKey(m_path))
        return ReadAutostartEntry(name).has_value();
    return name != kKeyMarker && IniFile(RegistryFile()).ValueExists(m_path, name);
}

bool RegistryKey::WriteString(std::string_view name, std::string_view value)
{
    if (IsRunKey(m_path))
        return WriteAutostartEntry(name, value);
    if (name == kKeyMarker)
        return false;
    try {
        IniFile(RegistryFile()).WriteString(m_path, name, value);
        return true;
    } catch (const IniWriteError&) {
        return false;
    }
}

bool RegistryKey::DeleteValue(std::string_view name)
{
    if (IsRunKey(m_path))
        return RemoveAutostartEntry(name);
    if (name == kKeyMarker)
        return false;
    try {
        IniFile(RegistryFile()).DeleteKey(m_path, name);
        return true;
    } catch (const IniWriteError&) {
        return false;
    }
}

} // namespace platform
