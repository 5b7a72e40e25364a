#include "main/logic/ScreensaverInstall.h"

#include "platform/fs/AtomicFile.h"
#include "platform/fs/PathParts.h"
#include "platform/shell/DesktopEntry.h"
#include "platform/system/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ScreensaverInstall {

namespace {

std::string DataHome()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/')
        return data;
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.local/share";
}

std::string FolderOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

// A temporary file beside the target, renamed over it once complete: a
// daemon running the old copy keeps its own inode ("text file busy" never
// happens), and a failure leaves no half program behind.
bool CopyProgram(const std::string& source, const std::string& target)
{
    std::string bytes;
    if (!platform::ReadWholeFile(source, bytes) || !platform::MakeFolders(FolderOf(target), 0755))
        return false;
    std::string temp = target + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = platform::WriteAllBytes(fd, bytes) && ::fchmod(fd, 0755) == 0 && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (ok && closed && ::rename(temp.c_str(), target.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

bool RemoveFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

// In the resource file a backslash is written doubled.
std::string ResourceEscaped(std::string_view command)
{
    std::string escaped;
    for (const char c : command) {
        if (c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

bool PlainInShell(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || std::string_view("/._-+,:@%=").find(c) != std::string_view::npos;
}

// The command as xscreensaver hands it to /bin/sh, written as the daemon's own
// programs are: unquoted, since its settings program looks for the first word
// as a file and greys the entry ("Not Installed") when there is none. Any
// character the shell would take apart is escaped with a backslash; such a
// path runs, though the settings program cannot find it. A line break cannot
// be written at all.
std::optional<std::string> XScreensaverCommand(const std::string& installedPath)
{
    if (installedPath.find('\n') != std::string::npos)
        return std::nullopt;
    std::string command;
    for (const char c : installedPath) {
        if (!PlainInShell(c))
            command += '\\';
        command += c;
    }
    return ResourceEscaped(command + " /s");
}

// How earlier versions wrote it, the path in single quotes: recognised so that
// Create Screensaver replaces it and removing finds it.
std::string QuotedXScreensaverCommand(const std::string& installedPath)
{
    std::string command = "'";
    for (const char c : installedPath) {
        if (c == '\'')
            command += "'\\''";
        else
            command += c;
    }
    return ResourceEscaped(command + "' /s");
}

// Where `text` runs `command` as a whole word (not the tail of a longer path).
std::size_t FindCommand(std::string_view text, std::string_view command)
{
    const auto separates = [](char c) { return c == ' ' || c == '\t' || c == '"' || c == '\\'; };
    for (std::size_t at = text.find(command); at != std::string_view::npos; at = text.find(command, at + 1)) {
        const std::size_t after = at + command.size();
        if ((at == 0 || separates(text[at - 1])) && (after == text.size() || separates(text[after])))
            return at;
    }
    return std::string_view::npos;
}

bool RunsProgram(std::string_view text, const std::string& installedPath, std::string_view command)
{
    return FindCommand(text, command) != std::string_view::npos
        || FindCommand(text, QuotedXScreensaverCommand(installedPath)) != std::string_view::npos;
}

struct Line {
    std::size_t Begin;
    std::size_t End; // past its '\n', or the end of the bytes
    std::string_view Text; // without the line end
};

std::optional<Line> NextLine(std::string_view bytes, std::size_t pos)
{
    if (pos >= bytes.size())
        return std::nullopt;
    std::size_t end = bytes.find('\n', pos);
    const std::size_t textEnd = end == std::string_view::npos ? bytes.size() : end;
    end = end == std::string_view::npos ? bytes.size() : end + 1;
    std::string_view text = bytes.substr(pos, textEnd - pos);
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    return Line{pos, end, text};
}

bool Continues(std::string_view text)
{
    return !text.empty() && text.back() == '\\';
}

bool IsProgramsHeader(std::string_view text)
{
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return false;
    text.remove_prefix(start);
    if (text.starts_with('*'))
        text.remove_prefix(1);
    return text.starts_with("programs:");
}

// The programs: header line, if any.
std::optional<Line> ProgramsHeader(std::string_view settings)
{
    bool continued = false;
    for (auto line = NextLine(settings, 0); line; line = NextLine(settings, line->End)) {
        if (!continued && IsProgramsHeader(line->Text))
            return line;
        continued = Continues(line->Text);
    }
    return std::nullopt;
}

} // namespace

std::string InstalledScreensaverPath()
{
    return DataHome() + "/Vistrello/Driftglow.scr";
}

std::string DesktopEntryPath()
{
    return DataHome() + "/applications/screensavers/vistrello-driftglow.desktop";
}

std::string XScreensaverSettingsPath()
{
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.xscreensaver";
}

bool IsInstalled()
{
    return platform::FileExists(InstalledScreensaverPath());
}

std::string DesktopEntry(const std::string& installedPath)
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Driftglow\n"
           "Comment=Shows the pictures of Vistrello's list one after another\n"
           "TryExec="
        + platform::DesktopEntryString(installedPath) + "\nExec=" + platform::DesktopEntryExecArgument(installedPath)
        + " /s\n"
          "Icon=vistrello\n"
          "NoDisplay=true\n"
          "Categories=Screensaver;\n"
          // The desktops whose daemons read this folder.
          "OnlyShowIn=MATE;XFCE;\n";
}

std::optional<std::string> WithProgramAdded(std::string_view settings, const std::string& installedPath)
{
    const auto command = XScreensaverCommand(installedPath);
    const auto header = ProgramsHeader(settings);
    if (!command || !header || !Continues(header->Text))
        return std::nullopt;
    const std::string quoted = QuotedXScreensaverCommand(installedPath);
    for (auto line = NextLine(settings, header->End); line; line = NextLine(settings, line->End)) {
        if (FindCommand(line->Text, *command) != std::string_view::npos)
            return std::string(settings);
        if (const std::size_t at = FindCommand(line->Text, quoted); at != std::string_view::npos) {
            std::string updated(settings);
            updated.replace(line->Begin + at, quoted.size(), *command);
            return updated;
        }
        if (!Continues(line->Text))
            break;
    }
    const std::string_view lineEnd = header->Text.size() + header->Begin + 2 == header->End ? "\r\n" : "\n";
    std::string added(settings.substr(0, header->End));
    if (header->End == settings.size() && !settings.ends_with('\n'))
        added += lineEnd;
    added += "\t\t\t\t  \"Driftglow\"  " + *command + " \\n\\";
    added += lineEnd;
    added += settings.substr(header->End);
    return added;
}

std::string WithProgramRemoved(std::string_view settings, const std::string& installedPath)
{
    const auto command = XScreensaverCommand(installedPath);
    const auto header = ProgramsHeader(settings);
    if (!command || !header || !Continues(header->Text))
        return std::string(settings);
    std::string kept(settings.substr(0, header->End));
    // Where the last kept line's text ends, for dropping its continuation.
    std::size_t lastKeptTextEnd = header->Begin + header->Text.size();
    std::size_t pos = header->End;
    for (auto line = NextLine(settings, pos); line; line = NextLine(settings, line->End)) {
        pos = line->End;
        const bool last = !Continues(line->Text);
        if (!RunsProgram(line->Text, installedPath, *command)) {
            lastKeptTextEnd = kept.size() + line->Text.size();
            kept += settings.substr(line->Begin, line->End - line->Begin);
        } else if (last) {
            // It ended the list: the line before it ends it now.
            kept.erase(lastKeptTextEnd - 1, 1);
        }
        if (last)
            break;
    }
    kept += settings.substr(pos);
    return kept;
}

Result Install(const std::string& source)
{
    if (!platform::IsRegularFile(source))
        return {Status::SourceMissing, source};
    const std::string installed = InstalledScreensaverPath();
    if (!CopyProgram(source, installed))
        return {Status::CopyFailed, installed};

    const std::string entry = DesktopEntryPath();
    try {
        if (!platform::MakeFolders(FolderOf(entry), 0755))
            return {Status::NotRegistered, entry};
        platform::WriteFileAtomically(entry, DesktopEntry(installed));
    } catch (const platform::FileWriteError&) {
        return {Status::NotRegistered, entry};
    }

    const std::string xscreensaver = XScreensaverSettingsPath();
    std::string settings;
    if (!platform::ReadWholeFile(xscreensaver, settings))
        return {};
    const auto added = WithProgramAdded(settings, installed);
    if (!added || *added == settings)
        return {};
    try {
        platform::WriteFileAtomically(xscreensaver, *added);
    } catch (const platform::FileWriteError&) {
        return {Status::NotRegistered, xscreensaver};
    }
    return {};
}

Result Remove()
{
    const std::string installed = InstalledScreensaverPath();
    for (const std::string& path : {installed, DesktopEntryPath()}) {
        if (!RemoveFile(path))
            return {Status::NotRemoved, path};
    }
    const std::string xscreensaver = XScreensaverSettingsPath();
    std::string settings;
    if (!platform::ReadWholeFile(xscreensaver, settings))
        return {};
    const std::string removed = WithProgramRemoved(settings, installed);
    if (removed == settings)
        return {};
    try {
        platform::WriteFileAtomically(xscreensaver, removed);
    } catch (const platform::FileWriteError&) {
        return {Status::NotRemoved, xscreensaver};
    }
    return {};
}

} // namespace ScreensaverInstall
