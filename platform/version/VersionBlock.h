#pragma once
// Version blocks in the layout of the Windows version resource
// (VS_VERSIONINFO: nested blocks of length, value length, type, UTF-16 key,
// value and children, each aligned to 4 bytes), so the version information
// of our executables reads as it always did. Our build writes one into each
// executable (ELF section kVersionSection); the readers take outside bytes
// and trust no length in them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// ON-DISK: the ELF section holding the block.
inline constexpr std::string_view kVersionSection = ".vistrello.version";

// VS_FIXEDFILEINFO, field for field.
struct FixedFileInfo {
    std::uint32_t Signature = 0xFEEF04BD;
    std::uint32_t StrucVersion = 0x00010000;
    std::uint32_t FileVersionMS = 0;
    std::uint32_t FileVersionLS = 0;
    std::uint32_t ProductVersionMS = 0;
    std::uint32_t ProductVersionLS = 0;
    std::uint32_t FileFlagsMask = 0;
    std::uint32_t FileFlags = 0;
    std::uint32_t FileOS = 0;
    std::uint32_t FileType = 0;
    std::uint32_t FileSubtype = 0;
    std::uint32_t FileDateMS = 0;
    std::uint32_t FileDateLS = 0;
};

struct StringTable {
    std::string Key; // language and code page as 8 hexadecimal digits, "040904b0"
    std::vector<std::pair<std::string, std::string>> Strings; // name, value (UTF-8)
};

struct VersionBlockContent {
    std::optional<FixedFileInfo> Fixed;
    // Each entry: language in the low 16 bits, code page in the high 16.
    std::vector<std::uint32_t> Translations;
    std::vector<StringTable> Tables;
};

std::string BuildVersionBlock(const VersionBlockContent& content);

// A parsed block, queried with VerQueryValue's paths.
class VersionBlock {
public:
    // nullopt when `bytes` do not start with a well-formed VS_VERSION_INFO block.
    static std::optional<VersionBlock> Parse(std::string_view bytes);

    // The root's fixed information ("\"), when present and signed.
    std::optional<FixedFileInfo> Fixed() const;
    // "\VarFileInfo\Translation".
    std::optional<std::vector<std::uint32_t>> Translations() const;
    // A text value such as "\StringFileInfo\040904b0\FileVersion", up to its
    // terminating zero, as UTF-8.
    std::optional<std::string> Text(std::string_view path) const;

    struct Node {
        std::string Key;
        bool IsText = false;
        std::string Value; // raw bytes
        std::vector<Node> Children;
    };

private:
    const Node* Find(std::string_view path) const;
    Node m_root;
};

} // namespace platform
