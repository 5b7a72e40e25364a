/*
 * Converts between plain text and the two layers of escaping in a desktop entry, and finds a key's
 * raw value. Writing quotes the argument first and escapes the result as a string; reading undoes
 * the string escapes first and the quoting second. DesktopEntryValue hands out values still
 * escaped, the form FirstExecArgument expects.
 */
#include "platform/shell/DesktopEntry.h"

namespace platform {

namespace {

// An unknown escape yields its second character alone, and a lone backslash at the very end is
// kept.
std::string UnescapeString(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        default: out += text[i];
        }
    }
    return out;
}

} // namespace

std::string DesktopEntryString(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// The backslashes added by quoting are themselves doubled by the string layer: a$b becomes "a\$b"
// and then "a\\$b" in the file. A percent sign is doubled once, so 50% becomes "50%%".
std::string DesktopEntryExecArgument(std::string_view argument)
{
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
        if (c == '%')
            quoted += '%';
    }
    quoted += '"';
    return DesktopEntryString(quoted);
}

std::string FirstExecArgument(std::string_view execValue)
{
    const std::string command = UnescapeString(execValue);
    std::string argument;
    std::size_t i = command.find_first_not_of(" \t");
    if (i == std::string::npos)
        return argument;
    const bool quoted = command[i] == '"';
    if (quoted)
        ++i;
    // Both forms drop a backslash and keep the character after it, so an escaped quote does not
    // end the argument. For "%%" one sign is added and the index moves to the second, which the
    // loop's own step then passes over.
    for (; i < command.size(); ++i) {
        const char c = command[i];
        if (quoted && c == '"')
            break;
        if (!quoted && (c == ' ' || c == '\t'))
            break;
        if (c == '\\' && i + 1 < command.size())
            argument += command[++i];
        else if (c == '%' && i + 1 < command.size() && command[i + 1] == '%')
            argument += command[i++];
        else
            argument += c;
    }
    return argument;
}

std::optional<std::string> DesktopEntryValue(std::string_view entry, std::string_view key)
{
    bool inMainGroup = false;
    std::size_t pos = 0;
    while (pos < entry.size()) {
        std::size_t end = entry.find('\n', pos);
        if (end == std::string_view::npos)
            end = entry.size();
        std::string_view line = entry.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.starts_with('[')) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        // A prefix match is not enough: for the key "Exec" a line "ExecFoo=x" also gets past here,
        // and the test for "=" after optional blanks rejects it.
        if (!inMainGroup || !line.starts_with(key))
            continue;
        line.remove_prefix(key.size());
        const std::size_t equals = line.find_first_not_of(" \t");
        if (equals == std::string_view::npos || line[equals] != '=')
            continue;
        line.remove_prefix(equals + 1);
        const std::size_t value = line.find_first_not_of(" \t");
        // The first match wins; a key with nothing after "=" gives an empty string, not nullopt.
        return std::string(value == std::string_view::npos ? std::string_view() : line.substr(value));
    }
    return std::nullopt;
}

} // namespace platform
