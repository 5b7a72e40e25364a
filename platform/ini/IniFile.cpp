/*
 * Reads and edits INI text as a list of lines, each a view of its text and of its line end, so
 * that joining an untouched list gives back the same bytes. IniText splits the bytes for each
 * lookup, finds the section's range and then the key inside it, while IniTable walks the lines
 * once into hash maps. IniFile loads the file for each read and hands it to a temporary IniText; a
 * write checks its batch, then applies the edits one after another inside ReplaceFileLocked's
 * callback. The views own nothing, so the string they were cut from, or the deque that holds added
 * lines, must outlive them.
 */
#include "platform/ini/IniFile.h"

#include "platform/fs/AtomicFile.h"
#include "platform/text/AsciiCase.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <cstdint>
#include <optional>
#include <set>

namespace platform {

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view s)
{
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

// Used for defaults, whose leading blanks are kept.
std::string_view TrimRight(std::string_view s)
{
    const auto last = s.find_last_not_of(kBlanks);
    return last == std::string_view::npos ? std::string_view{} : s.substr(0, last + 1);
}

bool SameName(std::string_view a, std::string_view b)
{
    return EqualsIgnoringAsciiCase(a, b);
}

// Takes off one outer pair only, and a lone quote stays. Callers trim first, so blanks inside the
// quotes survive: `" a "` reads as a with a blank on each side.
std::string_view StripQuotes(std::string_view s)
{
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

// Cuts at 2047 bytes without splitting a UTF-8 sequence.
std::string Limit(std::string_view s)
{
    if (s.size() <= kIniMaxValueLength)
        return std::string(s);
    // s[n] is the first byte to be cut. While it is a continuation byte the cut moves back, so a
    // two-byte letter at 2046 and 2047 is dropped whole and 2046 bytes remain.
    std::size_t n = kIniMaxValueLength;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return std::string(s.substr(0, n));
}

// Both views point into the split text or, for added lines, into ApplyWrite's storage.
struct Line {
    std::string_view text;
    std::string_view end; // "\r\n", "\n", "\r" or empty on a last line without one
};

// Empty input gives no lines, and a line end at the very end of the text adds no empty line after
// it.
std::vector<Line> SplitLines(std::string_view bytes)
{
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        // A plain scan: find_first_of calls memchr once per byte here.
        std::size_t brk = pos;
        while (brk < bytes.size() && bytes[brk] != '\r' && bytes[brk] != '\n')
            ++brk;
        if (brk == bytes.size()) {
            lines.push_back({bytes.substr(pos), {}});
            break;
        }
        // CR followed by LF is one line end. Taking them apart would add an empty line and break
        // the byte-for-byte join.
        const std::size_t endLen = (bytes[brk] == '\r' && brk + 1 < bytes.size() && bytes[brk + 1] == '\n') ? 2 : 1;
        lines.push_back({bytes.substr(pos, brk - pos), bytes.substr(brk, endLen)});
        pos = brk + endLen;
    }
    return lines;
}

// A section header names its section; anything else gives false. The name
// runs to the last ']'; a line with none is no header at all (it may still
// be a key line).
bool SectionName(std::string_view text, std::string_view& name)
{
    const auto t = Trim(text);
    if (t.empty() || t.front() != '[')
        return false;
    // Whatever follows the last bracket is ignored: `[Main] note` names Main, and `[a]b]` names
    // `a]b`. `[]` is a header with an empty name.
    const auto close = t.rfind(']');
    if (close == 0 || close == std::string_view::npos)
        return false;
    name = Trim(t.substr(1, close - 1));
    return true;
}

// Names and values end at a NUL byte, as the C strings the format was made for.
std::string_view UpToNul(std::string_view s)
{
    return s.substr(0, s.find('\0'));
}

// Splits at the first '=', so `a=b=c` is key a with value `b=c`. There is no comment syntax:
// `;a=1` is a key named `;a`. The value is cut at the NUL before trimming, so blanks just before
// the NUL go too. Quotes and the length limit are left to the callers.
bool KeyLine(std::string_view text, std::string_view& key, std::string_view& value)
{
    const auto eq = text.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = Trim(text.substr(0, eq));
    value = Trim(UpToNul(text.substr(eq + 1)));
    return true;
}

// [begin, end) of the lines inside the first section of that name; begin is the
// header's index. Returns false when the section is absent.
bool FindSection(const std::vector<Line>& lines, std::string_view section, std::size_t& header, std::size_t& end)
{
    section = Trim(section);
    std::string_view name;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!SectionName(lines[i].text, name) || !SameName(name, section))
            continue;
        header = i;
        // `end` stops at the next header of any name, or at the end of the lines. `name` is reused
        // as scratch here, as the match is already made.
        end = i + 1;
        while (end < lines.size() && !SectionName(lines[end].text, name))
            ++end;
        return true;
    }
    return false;
}

// Searches [from, to); callers pass the line after the header and the section's end. `index` is
// set only when the key is found.
bool FindKey(const std::vector<Line>& lines, std::size_t from, std::size_t to, std::string_view key, std::size_t& index)
{
    key = Trim(key);
    std::string_view k, v;
    for (std::size_t i = from; i < to; ++i) {
        if (KeyLine(lines[i].text, k, v) && SameName(k, key)) {
            index = i;
            return true;
        }
    }
    return false;
}

std::string Join(const std::vector<Line>& lines)
{
    std::string out;
    for (const auto& l : lines) {
        out.append(l.text);
        out.append(l.end);
    }
    return out;
}

// The first line end found stands for the whole file in added lines; a text with none gets CRLF.
std::string_view FileLineEnd(const std::vector<Line>& lines)
{
    for (const auto& l : lines)
        if (!l.end.empty())
            return l.end;
    return "\r\n";
}

// What a missing key reads as.
std::string DefaultValue(std::string_view def)
{
    // Defaults go through the same quote and length rules as stored values, so a default of `"a"`
    // followed by blanks reads as a.
    return Limit(StripQuotes(TrimRight(def)));
}

bool HoldsLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

IniWriteError::IniWriteError(const std::string& path)
    : std::runtime_error("Unable to write to " + path)
{
}

// `value` is left untouched when the section or key is absent, and an empty value still counts as
// found.
bool IniText::FindValue(std::string_view section, std::string_view key, std::string& value) const
{
    const auto lines = SplitLines(m_bytes);
    std::size_t header, end, index;
    if (!FindSection(lines, section, header, end) || !FindKey(lines, header + 1, end, key, index))
        return false;
    std::string_view k, v;
    KeyLine(lines[index].text, k, v);
    value = Limit(StripQuotes(v));
    return true;
}

std::string IniText::ReadString(std::string_view section, std::string_view key, std::string_view def) const
{
    std::string value;
    if (FindValue(section, key, value))
        return value;
    return DefaultValue(def);
}

bool IniText::HasSection(std::string_view section) const
{
    std::size_t header, end;
    return FindSection(SplitLines(m_bytes), section, header, end);
}

// Lines without '=' are skipped, and a repeated key keeps the spelling of its first occurrence.
std::vector<std::string> IniText::SectionKeys(std::string_view section) const
{
    const auto lines = SplitLines(m_bytes);
    std::vector<std::string> keys;
    std::size_t header, end;
    if (!FindSection(lines, section, header, end))
        return keys;
    std::string_view k, v;
    for (std::size_t i = header + 1; i < end; ++i) {
        if (!KeyLine(lines[i].text, k, v))
            continue;
        bool seen = false;
        for (const auto& have : keys)
            seen = seen || SameName(have, k);
        if (!seen)
            keys.emplace_back(k);
    }
    return keys;
}

std::vector<std::pair<std::string, std::string>> IniText::SectionValues(std::string_view section) const
{
    const auto lines = SplitLines(m_bytes);
    std::vector<std::pair<std::string, std::string>> values;
    std::size_t header, end;
    if (!FindSection(lines, section, header, end))
        return values;
    // The set holds views into m_bytes, so they stay valid for the whole loop. Its insert reports
    // whether the name is new, which spares the scan over earlier names that SectionKeys makes.
    std::set<std::string_view, decltype(&LessIgnoringAsciiCase)> seen(&LessIgnoringAsciiCase);
    std::string_view k, v;
    for (std::size_t i = header + 1; i < end; ++i)
        if (KeyLine(lines[i].text, k, v) && seen.insert(k).second)
            values.emplace_back(std::string(k), Limit(StripQuotes(v)));
    return values;
}

std::vector<std::string> IniText::SectionNames() const
{
    std::vector<std::string> names;
    std::string_view name;
    for (const auto& l : SplitLines(m_bytes)) {
        if (!SectionName(l.text, name))
            continue;
        bool seen = false;
        for (const auto& have : names)
            seen = seen || SameName(have, name);
        if (!seen)
            names.emplace_back(name);
    }
    return names;
}

// Lines before the first header and lines of a repeated section are dropped, as `current` is null
// there. The pointer survives later insertions because unordered_map does not move its elements
// when it grows.
IniTable::IniTable(std::string_view bytes)
{
    std::unordered_map<std::string, std::string>* current = nullptr;
    std::string_view name, key, value;
    for (const auto& line : SplitLines(bytes)) {
        if (SectionName(line.text, name)) {
            // A later section of a name already seen is never read.
            const auto [at, added] = m_sections.try_emplace(AsciiLowercase(name));
            current = added ? &at->second : nullptr;
        } else if (current != nullptr && KeyLine(line.text, key, value)) {
            // The check keeps the first of duplicate keys and skips preparing a value that would
            // be thrown away.
            if (const std::string folded = AsciiLowercase(key); !current->contains(folded))
                current->emplace(folded, Limit(StripQuotes(value)));
        }
    }
}

bool IniTable::FindValue(std::string_view section, std::string_view key, std::string& value) const
{
    // The name is trimmed and folded just as the stored ones were; a different folding here would
    // miss entries.
    const auto inSection = m_sections.find(AsciiLowercase(Trim(section)));
    if (inSection == m_sections.end())
        return false;
    const auto found = inSection->second.find(AsciiLowercase(Trim(key)));
    if (found == inSection->second.end())
        return false;
    value = found->second;
    return true;
}

std::string IniTable::ReadString(std::string_view section, std::string_view key, std::string_view def) const
{
    std::string value;
    if (FindValue(section, key, value))
        return value;
    return DefaultValue(def);
}

// The whole text must be a number that fits in 32 bits. `out` is written only on success, so
// callers can fall back to their default.
bool ParseIniInteger(std::string_view text, int& out)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // More than two characters are needed, so a bare `0x` stays decimal and fails below at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // Refuses a missing number and a second sign, as in `+-5` or `0x-1`.
    if (text.empty() || text.front() == '-' || text.front() == '+')
        return false;
    std::uint64_t magnitude = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // Stopping before the end means trailing text, as in `12ab`; the error code covers text with
    // no digits and overflow of 64 bits.
    if (ec != std::errc{} || ptr != text.data() + text.size())
        return false;
    std::int64_t value;
    if (base == 16) {
        // Hex spells the 32-bit pattern: 0xFFFFFFFF is -1.
        if (magnitude > 0xFFFFFFFFull)
            return false;
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
    } else {
        // Lets 2147483648 through for the sake of `-2147483648`; without a minus sign the range
        // check below refuses it.
        if (magnitude > 0x80000000ull)
            return false;
        value = static_cast<std::int64_t>(magnitude);
    }
    // The sign applies after the hex pattern is read, so `-0xFFFFFFFF` is 1. In 64 bits the
    // negation cannot overflow, and `-0x80000000` becomes 2147483648, which the next check
    // refuses.
    if (negative)
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return false;
    out = static_cast<int>(value);
    return true;
}

IniFile::IniFile(std::string path)
    : m_path(std::move(path))
{
}

// Reports no error itself. If `bytes` stays empty there are no sections, so the reads built on it
// give their defaults.
std::string IniFile::ReadAll() const
{
    std::string bytes;
    ReadWholeFile(m_path, bytes);
    return bytes;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const
{
    // IniText only views the string ReadAll returns, which lives until the end of this expression.
    // Keeping the IniText in a variable would leave it pointing at freed memory.
    return IniText(ReadAll()).ReadString(section, key, def);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) const
{
    std::string text;
    int value;
    // A value that is present but is no valid integer, an empty one included, gives the default
    // too.
    if (IniText(ReadAll()).FindValue(section, key, text) && ParseIniInteger(text, value))
        return value;
    return def;
}

// Words such as `true` are not integers, so they give the default.
bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::SectionExists(std::string_view section) const
{
    return IniText(ReadAll()).HasSection(section);
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const
{
    std::string ignored;
    return IniText(ReadAll()).FindValue(section, key, ignored);
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const
{
    return IniText(ReadAll()).SectionKeys(section);
}

// Stores copies, so the caller's strings need not outlive the call. Names are trimmed here but the
// value is not; its outer blanks reach the file and are dropped on reading. Nothing is refused
// until IniFile::Write.
IniBatch& IniBatch::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    m_edits.push_back({std::string(Trim(UpToNul(section))), std::string(Trim(UpToNul(key))), std::string(UpToNul(value))});
    return *this;
}

IniBatch& IniBatch::WriteInteger(std::string_view section, std::string_view key, int value)
{
    return WriteString(section, key, std::to_string(value));
}

IniBatch& IniBatch::WriteBool(std::string_view section, std::string_view key, bool value)
{
    return WriteString(section, key, value ? "1" : "0");
}

IniBatch& IniBatch::DeleteKey(std::string_view section, std::string_view key)
{
    // The missing value is what marks the edit as a deletion.
    m_edits.push_back({std::string(Trim(UpToNul(section))), std::string(Trim(UpToNul(key))), std::nullopt});
    return *this;
}

namespace {

// False for a name or value that would inject keys or sections, or a key no
// reader could find again.
bool Writable(std::string_view section, std::string_view key, std::string_view value)
{
    std::string_view probe;
    // An '=' in a key would move the split: key `a=b` with value 1 would read back as a holding
    // `b=1`. The last test builds the finished line, since key `[x` with value `1]` gives `[x=1]`,
    // which is a section header.
    return !HoldsLineBreak(section) && !HoldsLineBreak(key) && !HoldsLineBreak(value)
        && section.find(']') == std::string_view::npos && key.find('=') == std::string_view::npos
        && !key.empty() && !SectionName(std::string(key).append("=").append(value), probe);
}

// One edit over split lines. Added lines keep their text in `storage`
// (a deque: growing it never moves the texts lines point into).
void ApplyWrite(std::vector<Line>& lines, std::deque<std::string>& storage, std::string_view section,
    std::string_view key, std::string_view value)
{
    // Taken before any change, so the added lines follow the file's own style. It is a view into
    // the old text or a literal, not into the list.
    const std::string_view eol = FileLineEnd(lines);
    std::size_t header, end, index;
    if (!FindSection(lines, section, header, end)) {
        // A last line without an end would run together with the new header.
        if (!lines.empty() && lines.back().end.empty())
            lines.back().end = eol;
        storage.push_back(std::string(1, '[').append(section).append("]"));
        lines.push_back({storage.back(), eol});
        storage.push_back(std::string(key) + "=" + std::string(value));
        lines.push_back({storage.back(), eol});
        return;
    }
    if (FindKey(lines, header + 1, end, key, index)) {
        std::string_view k, v;
        KeyLine(lines[index].text, k, v);
        // Keeps the file's spelling of the key and the line's own end, but drops blanks around the
        // name and the '=': writing 7 over `Width = 5` gives `Width=7`.
        storage.push_back(std::string(k) + "=" + std::string(value));
        lines[index].text = storage.back();
        return;
    }
    // After the section's last line that is not blank, so the blank line
    // before the next section stays where it is.
    std::size_t after = header;
    // With only blank lines in the section `after` stays at the header, and the key goes right
    // below it.
    for (std::size_t i = header + 1; i < end; ++i)
        if (!Trim(lines[i].text).empty())
            after = i;
    // Happens when the section closes a file that has no final line end; the new key would
    // otherwise join that line.
    if (lines[after].end.empty())
        lines[after].end = eol;
    storage.push_back(std::string(key) + "=" + std::string(value));
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after) + 1, Line{storage.back(), eol});
}

// Does nothing when the section or key is absent. The header stays even if the section is left
// without keys.
void ApplyDelete(std::vector<Line>& lines, std::string_view section, std::string_view key)
{
    std::size_t header, end, index;
    if (FindSection(lines, section, header, end) && FindKey(lines, header + 1, end, key, index))
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
}

} // namespace

void IniFile::Write(const IniBatch& batch, Durability durability)
{
    // All edits are checked before the file is touched, so one bad edit rejects the whole batch.
    // Deletions add no text and need no check.
    for (const auto& edit : batch.m_edits)
        if (edit.Value && !Writable(edit.Section, edit.Key, *edit.Value))
            throw IniWriteError(m_path);
    if (batch.m_edits.empty())
        return;
    try {
        ReplaceFileLocked(m_path, [&](const std::string& old) {
            std::string text = old;
            // Each edit sees the text the previous one left, split afresh, so
            // a batch gives the bytes the same writes one by one would give.
            for (const auto& edit : batch.m_edits) {
                // The lines view `text`, and added ones view `storage`. Join therefore builds a
                // separate string before `text` is replaced, and both start anew with the next
                // edit.
                auto lines = SplitLines(text);
                std::deque<std::string> storage;
                if (edit.Value)
                    ApplyWrite(lines, storage, edit.Section, edit.Key, *edit.Value);
                else
                    ApplyDelete(lines, edit.Section, edit.Key);
                text = Join(lines);
            }
            return text;
        }, durability);
    } catch (const FileWriteError&) {
        // Callers see one error type for a refused edit and for a failed file write; other
        // exceptions pass through unchanged.
        throw IniWriteError(m_path);
    }
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    // The temporary batch lives until Write returns, so the reference that the chained call gives
    // back is valid here.
    Write(IniBatch().WriteString(section, key, value));
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value)
{
    Write(IniBatch().WriteInteger(section, key, value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    Write(IniBatch().WriteBool(section, key, value));
}

void IniFile::DeleteKey(std::string_view section, std::string_view key)
{
    // Deleting an absent key is no error: the lines join back to the same bytes.
    Write(IniBatch().DeleteKey(section, key));
}

} // namespace platform
