#pragma once
// INI files: Settings.ini, Startup.ini, the language files and the registry
// store. Files written by any version of either program, on any system, read
// the same, so these reading rules never change:
//  - section and key names match without regard to letter case;
//  - blanks and tabs around names and values do not count, inner ones do,
//    in the file and in the names a caller passes alike;
//  - a section header starts with "[" and its name runs to the last "]"; a
//    line with no "]" opens no section;
//  - a NUL byte ends a value (and a name or value passed to a write);
//  - one matching pair of double or single quotes around a value is removed;
//  - a value is read up to 2047 characters;
//  - a missing key gives the default (its trailing blanks dropped), a key
//    present with an empty value reads as empty;
//  - a line without "=" is no key; of duplicate sections or keys the first counts;
//  - CRLF, LF and CR line ends all read.
// Nothing is cached: every read goes to the file and every write reaches it at
// once, so several IniFile objects on one file see each other's writes.
// A write locks the folder against other writers, reads the file afresh,
// changes the lines its edits name and replaces the file atomically
// (temporary file, rename), keeping every other line and the file's line
// ends byte for byte.

#include "platform/fs/AtomicFile.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

// Raised by every failed write; the message is "Unable to write to <full path>".
class IniWriteError : public std::runtime_error {
public:
    explicit IniWriteError(const std::string& path);
};

inline constexpr std::size_t kIniMaxValueLength = 2047;

// The reading rules over bytes already in memory; IniFile reads the file and
// hands it here. Exposed for the fuzzer and for readers of whole sections.
class IniText {
public:
    explicit IniText(std::string_view bytes) : m_bytes(bytes) {}

    // nullptr-free lookup: returns false when the key is absent.
    bool FindValue(std::string_view section, std::string_view key, std::string& value) const;
    // The value, or for a missing key the default as the rules give it.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    bool HasSection(std::string_view section) const;
    // Key names of a section in file order, first occurrence of each.
    std::vector<std::string> SectionKeys(std::string_view section) const;
    // Names and values of a section in one pass, first occurrence of each
    // name, values as FindValue gives them: for readers of many keys.
    std::vector<std::pair<std::string, std::string>> SectionValues(std::string_view section) const;
    std::vector<std::string> SectionNames() const;

private:
    std::string_view m_bytes;
};

// The same reading rules over bytes parsed once, for a file read many times
// between changes (a language file): a lookup then costs no pass over the
// bytes. Keeps copies of what it needs.
class IniTable {
public:
    IniTable() = default;
    explicit IniTable(std::string_view bytes);

    // As IniText's.
    bool FindValue(std::string_view section, std::string_view key, std::string& value) const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;

private:
    // Section and key names in ASCII lower case; values as read. Only the
    // first section of a name, and the first key of a name in it.
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> m_sections;
};

// Edits gathered for one write to a file: IniFile::Write applies them in
// the order they were added. Building a batch touches no file.
class IniBatch {
public:
    IniBatch& WriteString(std::string_view section, std::string_view key, std::string_view value);
    IniBatch& WriteInteger(std::string_view section, std::string_view key, int value);
    IniBatch& WriteBool(std::string_view section, std::string_view key, bool value);
    IniBatch& DeleteKey(std::string_view section, std::string_view key);

private:
    friend class IniFile;
    struct Edit {
        std::string Section;
        std::string Key;
        std::optional<std::string> Value; // none: delete the key
    };
    std::vector<Edit> m_edits;
};

class IniFile {
public:
    explicit IniFile(std::string path);

    const std::string& FileName() const { return m_path; }

    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    // Decimal, or hexadecimal after "0x"/"0X"; anything else (leading digits
    // followed by more text too) gives the default.
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    // An integer; any value other than 0 is true.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    std::vector<std::string> ReadSection(std::string_view section) const;

    // Applies the batch's edits in order, each changing the file as the
    // single write of that name would, with one lock, one read and one
    // replacement for all of them: a reader sees all the edits or none.
    // Raises IniWriteError, with the file untouched, when the file cannot be
    // written or any name or value holds a line break (it would inject keys
    // or sections). An empty batch touches nothing.
    void Write(const IniBatch& batch, Durability durability = Durability::Synced);

    // Each is a batch of one edit.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    void DeleteKey(std::string_view section, std::string_view key);

private:
    std::string ReadAll() const;
    std::string m_path;
};

// Strict integer forms shared by the INI class and the settings store.
// Accepts an optional sign and decimal digits, or "0x"/"0X" and hex digits.
bool ParseIniInteger(std::string_view text, int& out);

} // namespace platform
