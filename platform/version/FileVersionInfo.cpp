/*
 * Gathers what can be shown about a file into one record. The type name comes from GLib's content
 * type guess and is tried for any file; the remaining fields come from the version block and need
 * ReadProgramVersionBlock to succeed. Strings and fixed information are looked up independently,
 * so a block with only one of them still fills its share.
 */
#include "platform/version/FileVersionInfo.h"

#include "platform/version/ProgramVersion.h"

#include <gio/gio.h>

#include <array>
#include <cstdio>

namespace platform {

namespace {

constexpr std::size_t kMaxTypeName = 80;

// What a file manager calls the file's type, from its name and first bytes.
std::string TypeName(const std::string& path)
{
    std::array<char, 4096> head{};
    std::size_t got = 0;
    if (std::FILE* file = std::fopen(path.c_str(), "rbe")) {
        got = std::fread(head.data(), 1, head.size(), file);
        std::fclose(file);
    } else {
        return {};
    }
    // The guess weighs the name together with the bytes read, so an empty file can still be typed
    // by its name. Both returned strings are owned here and released with g_free.
    gchar* type = g_content_type_guess(path.c_str(), reinterpret_cast<const guchar*>(head.data()), got, nullptr);
    gchar* description = type != nullptr ? g_content_type_get_description(type) : nullptr;
    std::string name = description != nullptr ? description : "";
    g_free(description);
    g_free(type);
    // The limit counts bytes of UTF-8, not characters.
    if (name.size() > kMaxTypeName) {
        name.resize(kMaxTypeName);
        // Never half a UTF-8 character.
        while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80)
            name.pop_back();
        // With the continuation bytes gone, their lead byte is what remains at the end and must go
        // too. A multi-byte character that ended exactly at the limit is dropped as well.
        if (!name.empty() && static_cast<unsigned char>(name.back()) >= 0xC0)
            name.pop_back();
    }
    return name;
}

} // namespace

// The subtype matters for types 3, 4 and 5 only. One beyond its table gives an empty text: type 4
// with subtype 3 is "Truetype Font", with subtype 4 nothing.
std::string FileKindText(std::uint32_t fileType, std::uint32_t fileSubtype)
{
    static constexpr const char* kDrivers[] = {"Unknown Driver", "Printer Driver", "Keyboard Driver", "Language Driver",
        "Display Driver", "Mouse Driver", "Network Driver", "System Driver", "InstallableDriver", "Sound Driver",
        "Communications Driver"};
    static constexpr const char* kFonts[] = {"Unknown Font", "Raster Font", "Vector Font", "Truetype Font"};
    switch (fileType) {
    case 0: return "Unknown";
    case 1: return "Application";
    case 2: return "DLL";
    case 3: return fileSubtype < std::size(kDrivers) ? kDrivers[fileSubtype] : "";
    case 4: return fileSubtype < std::size(kFonts) ? kFonts[fileSubtype] : "";
    case 5: {
        // Eight digits and the terminating zero.
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08X", fileSubtype);
        // ON-SCREEN: spelled as it always was.
        return std::string("Virtual Defice Identifier = ") + hex;
    }
    case 7: return "Static-link Library";
    default: return "";
    }
}

TFileVersionInfo ReadFileVersionInfo(const std::string& path)
{
    TFileVersionInfo info;
    // Set before the block is looked for, so the early return below still carries it.
    info.FileType = TypeName(path);
    const auto block = ReadProgramVersionBlock(path);
    if (!block)
        return info;

    if (const auto prefix = FirstTranslationPrefix(*block)) {
        // Each key is appended to the prefix to form a full path. The block ignores ASCII letter
        // case in keys, so the spelling here need not match the block's capitals.
        const std::pair<const char*, std::string*> fields[] = {{"CompanyName", &info.CompanyName},
            {"FileDescription", &info.FileDescription}, {"FileVersion", &info.FileVersion},
            {"InternalName", &info.InternalName}, {"LegalCopyRight", &info.LegalCopyRight},
            {"LegalTradeMarks", &info.LegalTradeMarks}, {"OriginalFileName", &info.OriginalFileName},
            {"ProductName", &info.ProductName}, {"ProductVersion", &info.ProductVersion}, {"Comments", &info.Comments},
            {"SpecialBuild", &info.SpecialBuild}, {"PrivateBuild", &info.PrivateBuild}};
        for (const auto& [key, field] : fields)
            *field = block->Text(*prefix + key).value_or("");
    }

    if (const auto fixed = block->Fixed()) {
        // The mask says which flag bits are meaningful; a bit set in the flags but not in the mask
        // reads as false.
        const auto flag = [&](std::uint32_t bit) { return (fixed->FileFlagsMask & fixed->FileFlags & bit) != 0; };
        info.IsDebug = flag(0x01);
        info.IsPreRelease = flag(0x02);
        info.IsPatched = flag(0x04);
        info.IsPrivateBuild = flag(0x08);
        info.IsInfoInferred = flag(0x10);
        info.IsSpecialBuild = flag(0x20);
        info.FileKind = FileKindText(fixed->FileType, fixed->FileSubtype);
    }
    return info;
}

} // namespace platform
