#include "main/logic/TextLookup.h"

#include "platform/ini/IniFile.h"

std::string TextLookup::LanguageFile() const
{
    return platform::FindSystemFile(m_folders, m_language + ".lng");
}

std::string TextLookup::TranslateText(std::string_view english, std::string_view window) const
{
    const std::string section = "WordList#" + std::string(window);
    const std::string_view bytes = m_language.empty() ? std::string_view() : m_file.Bytes(LanguageFile());
    // A missing key gives the English text less its trailing blanks, as the
    // INI rules give every default; a caption ending in blanks loses them then.
    std::string value = platform::IniText(bytes).ReadString(section, english, english);
    return value.empty() ? std::string(english) : value;
}
