/*
 * Maps registry-style keys and string values onto the sections and keys of one INI file. A
 * RegistryKey holds just its path, and each read or write builds a new IniFile, so two objects for
 * the same key share state through the file alone. The marker that Open writes into a new key is
 * hidden from reads and refused for writes and deletes.
 */
#include "platform/registry/Registry.h"

#include "platform/ini/IniFile.h"
#include "platform/system/Paths.h"

namespace platform {

namespace {

// Marks a key that exists even while it holds no value: an INI section
// without keys would vanish from a reader's view of "does the key exist".
constexpr std::string_view kKeyMarker = "@";

} // namespace

std::string RegistryFile()
{
    return ConfigHome() + "/Vistrello/Registry.ini";
}

std::optional<RegistryKey> RegistryKey::Open(std::string_view path, bool create)
{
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
    IniFile store(RegistryFile());
    // Existence is asked first because the "" default below would make a missing value look like
    // an empty one.
    if (name == kKeyMarker || !store.ValueExists(m_path, name))
        return std::nullopt;
    return store.ReadString(m_path, name, "");
}

bool RegistryKey::ValueExists(std::string_view name) const
{
    return name != kKeyMarker && IniFile(RegistryFile()).ValueExists(m_path, name);
}

bool RegistryKey::WriteString(std::string_view name, std::string_view value)
{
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
    // Deleting the marker could make a key without values vanish.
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
