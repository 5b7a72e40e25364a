#include "platform/registry/AutostartEntry.h"

#include "platform/fs/AtomicFile.h"
#include "platform/system/Paths.h"
#include "platform/text/AsciiCase.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

namespace {

// Desktop-entry string values: a backslash and the control characters are
// written as escapes.
std::string EscapeString(std::string_view text)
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

// One Exec argument: double quotes around it, a backslash before the four
// characters that stay special inside them, and "%" doubled so no launcher
// takes it for a field code. String escaping comes on top (readers undo it
// first).
std::string ExecArgument(std::string_view argument)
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
    return EscapeString(quoted);
}

// The first argument of an Exec value, undoing ExecArgument (and reading the
// unquoted form other writers use).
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

std::optional<std::string> ExecValue(const std::string& entry)
{
    bool inMainGroup = false;
    std::size_t pos = 0;
    while (pos < entry.size()) {
        std::size_t end = entry.find('\n', pos);
        if (end == std::string::npos)
            end = entry.size();
        std::string_view line(entry.data() + pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.starts_with('[')) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup || !line.starts_with("Exec"))
            continue;
        line.remove_prefix(4);
        const std::size_t equals = line.find_first_not_of(" \t");
        if (equals == std::string_view::npos || line[equals] != '=')
            continue;
        line.remove_prefix(equals + 1);
        const std::size_t value = line.find_first_not_of(" \t");
        return std::string(value == std::string_view::npos ? std::string_view() : line.substr(value));
    }
    return std::nullopt;
}

} // namespace

std::string AutostartFolder()
{
    return ConfigHome() + "/autostart";
}

std::string AutostartEntryPath(std::string_view name)
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos)
        return {};
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20)
            return {};
    }
    return AutostartFolder() + "/" + std::string(name) + ".desktop";
}

bool WriteAutostartEntry(std::string_view name, std::string_view commandLine)
{
    const std::string path = AutostartEntryPath(name);
    if (path.empty() || !MakeFolders(AutostartFolder(), 0700))
        return false;
    std::string_view program = commandLine;
    if (program.size() >= 2 && program.front() == '"' && program.back() == '"')
        program = program.substr(1, program.size() - 2);
    const std::string entry = "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name="
        + EscapeString(name) + "\nExec=" + ExecArgument(program)
        // The installed icon carries the program's name in lower case.
        + "\nIcon=" + AsciiLowercase(name) + "\nTerminal=false\n";
    try {
        WriteFileAtomically(path, entry);
        return true;
    } catch (const FileWriteError&) {
        return false;
    }
}

std::optional<std::string> ReadAutostartEntry(std::string_view name)
{
    const std::string path = AutostartEntryPath(name);
    if (path.empty() || !FileExists(path))
        return std::nullopt;
    std::string entry;
    ReadWholeFile(path, entry);
    const auto exec = ExecValue(entry);
    if (!exec)
        return std::string();
    return std::string(1, '"').append(FirstExecArgument(*exec)).append("\"");
}

bool RemoveAutostartEntry(std::string_view name)
{
    const std::string path = AutostartEntryPath(name);
    if (path.empty())
        return true;
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

} // namespace platform
