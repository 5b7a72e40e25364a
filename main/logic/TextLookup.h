#pragma once
// TranslateText: every user-visible text of the main program passes through
// here. The English text is both the key and the fallback, looked up in the
// language file (language + ".lng", the System folder's own copy before the
// installed one). An edited file takes
// effect at the next lookup: each lookup checks the file with one stat and
// reads and parses it again only when it changed. A file larger than any
// translation (kMaxLanguageFileSize) is not read: its language shows in
// English. With no language current no file is
// looked at. A value that is not UTF-8 comes from a file written on Windows
// and is read as Windows-1252. Used from one thread.

#include "platform/fs/ChangedFile.h"
#include "platform/ini/IniFile.h"
#include "platform/system/SystemFolder.h"

#include <cstddef>
#include <string>
#include <string_view>

// Window names: the section read is "WordList#" + window name.
inline constexpr std::string_view kMainForm = "MainForm";
inline constexpr std::string_view kPrefForm = "PrefForm";
inline constexpr std::string_view kPreviewForm = "PreviewForm";
inline constexpr std::string_view kBrowseForm = "BrowseForm";
inline constexpr std::string_view kHelpForm = "HelpForm";
inline constexpr std::string_view kAboutForm = "AboutForm";

// ON-DISK: an optional section of a language file naming its locale ("de",
// "pt_BR"), so the toolkit's own texts follow the language. Readers that do
// not know it skip it.
inline constexpr std::string_view kLanguageSection = "Language";
inline constexpr std::string_view kLocaleKey = "Locale";

// A hundred times the largest translation: a file this large is no
// translation, and parsing it would hold up the window at start.
inline constexpr std::size_t kMaxLanguageFileSize = 1 << 20;

class TextLookup {
public:
    explicit TextLookup(std::string systemFolder) : m_folders(platform::SystemFoldersFor(std::move(systemFolder))) {}

    // Empty until a language has been applied: no file then, so English is shown.
    void SetLanguage(std::string language) { m_language = std::move(language); }
    const std::string& Language() const { return m_language; }
    const platform::SystemFolders& Folders() const { return m_folders; }
    std::string LanguageFile() const;

    std::string TranslateText(std::string_view english, std::string_view window) const;
    // The current language file's locale; empty when it names none.
    std::string Locale() const;

private:
    // The current language file's table, parsed again only when the file changed.
    const platform::IniTable& Table() const;

    platform::SystemFolders m_folders;
    std::string m_language;
    mutable platform::ChangedFile m_file;
    mutable platform::IniTable m_table;
};
