/*
 * Turns the arguments into one of three results: a usual start, a request for the running
 * instance, or a usage error. The parser looks the option up in a table, checks how many operands
 * it got and makes each one an absolute path, without touching the files themselves. Whether those
 * paths exist is a separate check on the finished request, which relies on the operand counts the
 * parser has enforced.
 */
#include "main/logic/CommandLine.h"

#include "platform/graphics/PictureFiles.h"
#include "platform/system/Paths.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <sys/stat.h>

namespace {

enum class Operands { None, One, OneOrMore };

struct OptionInfo {
    std::string_view Name;
    RemoteCommand Command;
    Operands Takes;
};

// One row per request option; the parser takes the operand rule from here. The array's size is
// written out, so a further row needs it raised to compile.
constexpr std::array<OptionInfo, 11> kOptions {{
    {"--next", RemoteCommand::Next, Operands::None},
    {"--previous", RemoteCommand::Previous, Operands::None},
    {"--pause", RemoteCommand::Pause, Operands::None},
    {"--resume", RemoteCommand::Resume, Operands::None},
    {"--set", RemoteCommand::Set, Operands::One},
    {"--add", RemoteCommand::Add, Operands::OneOrMore},
    {"--add-folder", RemoteCommand::AddFolder, Operands::One},
    {"--show", RemoteCommand::Show, Operands::None},
    {"--preferences", RemoteCommand::Preferences, Operands::None},
    {"--quit", RemoteCommand::Quit, Operands::None},
    {"--status", RemoteCommand::Status, Operands::None},
}};

// The request may be carried out by another process with a current folder of its own, so paths are
// made absolute here. From "/home/x/a", "../b.png" becomes "/home/x/b.png". The work is purely
// textual: symbolic links are not resolved, and "/" alone keeps its slash.
std::string AbsolutePath(const std::string& path, const std::string& currentFolder)
{
    namespace fs = std::filesystem;
    const fs::path given(path);
    std::string absolute = (given.is_absolute() ? given : fs::path(currentFolder) / given).lexically_normal().string();
    // "pictures/" names the folder "pictures".
    while (absolute.size() > 1 && absolute.back() == '/')
        absolute.pop_back();
    return absolute;
}

// stat follows symbolic links, so a link to a folder counts as one; a path that cannot be examined
// does not.
bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments, const std::string& currentFolder)
{
    // The first argument alone decides: whatever follows "/c", or a first word without the two
    // dashes, is not looked at.
    if (arguments.empty() || !arguments.front().starts_with("--"))
        return StartAsUsual {!arguments.empty() && arguments.front() == "/c"};

    const std::string& name = arguments.front();
    const auto option = std::find_if(kOptions.begin(), kOptions.end(), [&](const OptionInfo& o) { return o.Name == name; });
    if (option == kOptions.end())
        return UsageError {"unrecognized option '" + name + "'"};

    const std::vector<std::string> operands(arguments.begin() + 1, arguments.end());
    // Must come before the switch: the table gives --status no operands, so "--recent" would be
    // refused there. Returning here also keeps the word from being made into a path below.
    if (option->Command == RemoteCommand::Status && operands == std::vector<std::string> {"--recent"})
        return InstanceRequest {RemoteCommand::Status, {std::string(kRecentArgument)}};
    switch (option->Takes) {
    case Operands::None:
        // A second option counts as an operand, so "--next --pause" is refused here.
        if (!operands.empty())
            return UsageError {"option '" + name + "' takes no argument, and only one option is given at a time"};
        break;
    case Operands::One:
        if (operands.size() != 1)
            return UsageError {"option '" + name + "' takes exactly one argument"};
        break;
    case Operands::OneOrMore:
        if (operands.empty())
            return UsageError {"option '" + name + "' takes one or more arguments"};
        break;
    }
    InstanceRequest request {option->Command, {}};
    for (const auto& operand : operands) {
        // Comes before the next check, since front() on an empty string is undefined.
        if (operand.empty())
            return UsageError {"option '" + name + "' got an empty argument"};
        // An empty current folder means it could not be found out; absolute operands still work
        // then.
        if (operand.front() != '/' && currentFolder.empty())
            return UsageError {"cannot tell the current folder that '" + operand + "' is relative to"};
        request.Arguments.push_back(AbsolutePath(operand, currentFolder));
    }
    return request;
}

// The error_code overload does not throw for a folder that has been deleted, say; the empty result
// lets the parser refuse relative operands only.
std::string CurrentFolder()
{
    std::error_code error;
    const auto folder = std::filesystem::current_path(error);
    return error ? std::string() : folder.string();
}

std::string_view UsageText()
{
    return "Usage: vistrello [/c | OPTION]\n"
           "Without an option, starts Vistrello in the notification area, or shows\n"
           "the window of the Vistrello already running.\n"
           "  /c                open the preferences on the screensaver page (in the\n"
           "                    running Vistrello, if there is one)\n"
           "  --help            print this help and end\n"
           "  --version         print the version and end\n"
           "\n"
           "One option acts on the running Vistrello and ends:\n"
           "  --next            change to the next wallpaper\n"
           "  --previous        go back to the previous wallpaper\n"
           "  --set FILE        make the picture FILE the wallpaper\n"
           "  --pause           switch automatic cycling off\n"
           "  --resume          switch automatic cycling on\n"
           "  --add FILE...     add pictures to the list\n"
           "  --add-folder DIR  add the pictures in DIR and its subfolders\n"
           "  --show            show the window\n"
           "  --preferences     open the preferences\n"
           "  --quit            save the list and end Vistrello\n"
           "  --status          print the wallpaper, the list's count, whether cycling\n"
           "                    is on and the seconds to the next change\n"
           "  --status --recent the same, and the last wallpapers, newest first\n"
           "\n"
           "--next, --previous and --set start Vistrello when it is not running.\n"
           "Exit status: 0 done, 1 failed or not running, 2 bad arguments.\n";
}

// The usage text names these same three commands, so the two must change together.
bool StartsProgramWhenAlone(RemoteCommand command)
{
    return command == RemoteCommand::Next || command == RemoteCommand::Previous || command == RemoteCommand::Set;
}

// An empty result means the paths passed. The first bad path decides: one missing file among
// several given to --add yields an error for the whole request.
std::string CheckRequestPaths(const InstanceRequest& request)
{
    switch (request.Command) {
    case RemoteCommand::Set:
    case RemoteCommand::Add:
        for (const auto& path : request.Arguments) {
            if (!platform::IsRegularFile(path))
                return "no such file: " + path;
            if (!platform::IsPictureFileName(path))
                return "not a picture file (JPEG, PNG or BMP): " + path;
        }
        return {};
    case RemoteCommand::AddFolder:
        // front() needs at least one argument; the parser guarantees exactly one for --add-folder,
        // and a request built elsewhere must do the same.
        return IsFolder(request.Arguments.front()) ? std::string() : "no such folder: " + request.Arguments.front();
    default:
        return {};
    }
}
