#include "main/logic/RequestDispatcher.h"

namespace {

InstanceReply Failure(std::string message)
{
    return {1, {}, std::move(message) + "\n"};
}

bool RefusedWhileBusy(RemoteCommand command)
{
    switch (command) {
    case RemoteCommand::Next:
    case RemoteCommand::Previous:
    case RemoteCommand::Set:
    case RemoteCommand::Add:
    case RemoteCommand::AddFolder:
    case RemoteCommand::Preferences:
        return true;
    default:
        return false;
    }
}

std::string AddedText(std::size_t added)
{
    return added == 1 ? "1 picture added\n" : std::to_string(added) + " pictures added\n";
}

} // namespace

InstanceReply DispatchRequest(const InstanceRequest& request, ProgramCommands& program, SessionCommands& session)
{
    if (RefusedWhileBusy(request.Command) && program.ChangeInProgress())
        return Failure(kBusyMessage);

    switch (request.Command) {
    case RemoteCommand::Next:
        if (program.Status().Count == 0)
            return Failure(kEmptyListMessage);
        program.Cycle();
        return {};
    case RemoteCommand::Previous:
        if (!program.CanGoBack())
            return Failure(kNoPreviousMessage);
        program.Previous();
        return {};
    case RemoteCommand::Pause:
    case RemoteCommand::Resume:
        program.SetDisableCycling(request.Command == RemoteCommand::Pause);
        return {};
    case RemoteCommand::Set:
        if (request.Arguments.size() != 1)
            return Failure("--set takes one file");
        program.SetAsWallpaper(request.Arguments.front());
        return {};
    case RemoteCommand::Add:
        return {0, AddedText(program.AddFiles(request.Arguments)), {}};
    case RemoteCommand::AddFolder:
        if (request.Arguments.size() != 1)
            return Failure("--add-folder takes one folder");
        return {0, AddedText(program.AddFolder(request.Arguments.front())), {}};
    case RemoteCommand::Show:
        session.Show();
        return {};
    case RemoteCommand::Preferences:
        session.OpenPreferences();
        return {};
    case RemoteCommand::Quit:
        session.Quit();
        return {};
    case RemoteCommand::Status:
        return {0, FormatStatus(program.Status()), {}};
    }
    return Failure("unknown request");
}

std::string FormatStatus(const InstanceStatus& status)
{
    return "wallpaper: " + status.WallpaperFile + "\n" + "count: " + std::to_string(status.Count) + "\n"
        + "cycling: " + (status.CyclingOn ? "on" : "off") + "\n" + "next-change: "
        + (status.CyclingOn ? std::to_string(status.SecondsToNextChange) : std::string("none")) + "\n";
}
