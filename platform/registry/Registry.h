#pragma once
// Stand-in for the current user's registry: string values under key paths
// such as "Software\Vistrello", kept in one INI file,
// $XDG_CONFIG_HOME/Vistrello/Registry.ini, one section per key path (names
// match without regard to letter case, as registry names do). Both programs
// share it. Every read goes to the file; every write reaches it at once.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Key paths the system uses. ON-DISK: section names of Registry.ini.
inline constexpr std::string_view kVistrelloKey = "Software\\Vistrello";
inline constexpr std::string_view kDesktopKey = "Control Panel\\Desktop";

// The file behind the store.
std::string RegistryFile();

class RegistryKey {
public:
    // Opens a key. Without `create` a key that does not exist is not opened
    // (nullopt); with it the key is created (the file and its folder too).
    // nullopt also when the store cannot be created.
    static std::optional<RegistryKey> Open(std::string_view path, bool create);

    const std::string& Path() const { return m_path; }

    std::optional<std::string> ReadString(std::string_view name) const;
    bool ValueExists(std::string_view name) const;
    // Returns false when the value could not be written or deleted.
    bool WriteString(std::string_view name, std::string_view value);
    bool DeleteValue(std::string_view name);

private:
    explicit RegistryKey(std::string path) : m_path(std::move(path)) {}
    std::string m_path;
};

} // namespace platform
