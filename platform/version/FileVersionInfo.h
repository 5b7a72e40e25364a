#pragma once
// The version information of a file, read from its version block.

#include <cstdint>
#include <string>

namespace platform {

struct TFileVersionInfo {
    std::string FileType; // the desktop's name for the file's type, at most 80 characters
    std::string CompanyName;
    std::string FileDescription;
    std::string FileVersion;
    std::string InternalName;
    std::string LegalCopyRight;
    std::string LegalTradeMarks;
    std::string OriginalFileName;
    std::string ProductName;
    std::string ProductVersion;
    std::string Comments;
    std::string SpecialBuild;
    std::string PrivateBuild;
    std::string FileKind;
    bool IsDebug = false;
    bool IsPreRelease = false;
    bool IsSpecialBuild = false;
    bool IsPrivateBuild = false;
    bool IsPatched = false;
    bool IsInfoInferred = false;
};

// Fills the record for the file at `path`. Only a program (IsElfProgram)
// gets more than FileType; the strings come from the first translation of
// its block only; a flag is set when its bit is in both the mask and the
// flags. Whatever is missing stays empty or false.
TFileVersionInfo ReadFileVersionInfo(const std::string& path);

// The description of the fixed information's file type and subtype.
std::string FileKindText(std::uint32_t fileType, std::uint32_t fileSubtype);

} // namespace platform
