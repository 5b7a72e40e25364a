#include "main/logic/TextLookup.h"

#include "platform/ini/IniFile.h"

std::string TextLookup::LanguageFile() const
{
    return m_systemFolder + m_language + ".lng";
}

std::string TextLookup::TranslateText(std::string_view english, std::string_view window) const
{
    const std::string section = "WordList#" + std::string(window);
    // The reader drops the default's trailing blanks when the key is missing,
    // as the Windows reader does; a caption ending in blanks loses them then.
    std::string value = platform::IniFile(LanguageFile()).ReadString(section, english, english);
    return value.empty() ? std::string(english) : value;
}
