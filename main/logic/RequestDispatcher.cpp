/*
 * Turns one request into calls on the running program and hands the answer to a reply callback.
 * DispatchRequest first refuses certain commands while a wallpaper change is under way, then acts
 * on the command. Next, Previous and Set leave their reply with OnNextChangeEnded, so it comes
 * with the outcome of the change; the other commands are answered before DispatchRequest returns.
 * A failure carries status 1 and a line of error text.
 */
#include "main/logic/RequestDispatcher.h"

#include <algorithm>

namespace {

InstanceReply Failure(std::string message)
{
    return {1, {}, std::move(message) + "\n"};
}

bool RefusedWhileBusy(RemoteCommand command)
{
    // Pausing, resuming, showing the window, quitting and asking for the status stay possible
    // during a change. A command added later falls under the default and is let through unless it
    // is listed here.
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

namespace {

// What a request that changes the wallpaper tells once its change has ended.
InstanceReply ChangeReply(const ChangeOutcome& outcome)
{
    // Nothing handed over: the picture asked for is already shown.
    if (outcome.Path.empty() || outcome.Applied())
        return {};
    using VslTools::WallpaperChange;
    // Reached only when a path was handed over and not applied; results without a case of their
    // own are reported as the desktop's refusal.
    switch (outcome.Result) {
    case WallpaperChange::NoPictureFile:
        return Failure(outcome.Path + ": no such picture file; the wallpaper stays as it was.");
    case WallpaperChange::NotDecoded:
        return Failure(outcome.Path + " cannot be read as a picture; the wallpaper stays as it was.");
    default:
        return Failure("The desktop did not take " + outcome.Path + "; the wallpaper stays as it was.");
    }
}

// Starts a change and replies once it has ended.
void ReplyWhenChanged(ProgramCommands& program, const ReplyFunction& reply, const std::function<void()>& start)
{
    // Registered before the start, so that a change ending inside start() is answered too. The
    // reply is captured by value because the callback may run after DispatchRequest has returned.
    program.OnNextChangeEnded([reply](const ChangeOutcome& outcome) { reply(ChangeReply(outcome)); });
    // Called before returning, so the callers' lambdas may hold references to their locals.
    start();
}

} // namespace

void DispatchRequest(
    const InstanceRequest& request, ProgramCommands& program, SessionCommands& session, const ReplyFunction& reply)
{
    if (RefusedWhileBusy(request.Command) && program.ChangeInProgress())
        return reply(Failure(kBusyMessage));

    switch (request.Command) {
    case RemoteCommand::Next:
        // Refused before a reply is registered, since it might otherwise wait for a change that
        // does not come.
        if (program.Status().Count == 0)
            return reply(Failure(kEmptyListMessage));
        return ReplyWhenChanged(program, reply, [&] { program.Cycle(); });
    case RemoteCommand::Previous:
        if (!program.CanGoBack())
            return reply(Failure(kNoPreviousMessage));
        return ReplyWhenChanged(program, reply, [&] { program.Previous(); });
    case RemoteCommand::Pause:
    case RemoteCommand::Resume:
        program.SetDisableCycling(request.Command == RemoteCommand::Pause);
        return reply({});
    case RemoteCommand::Set:
        // The count must be checked before front(), which is undefined on an empty list.
        if (request.Arguments.size() != 1)
            return reply(Failure("--set takes one file"));
        return ReplyWhenChanged(program, reply, [&] { program.SetAsWallpaper(request.Arguments.front()); });
    case RemoteCommand::Add:
        return reply({0, AddedText(program.AddFiles(request.Arguments)), {}});
    case RemoteCommand::AddFolder:
        if (request.Arguments.size() != 1)
            return reply(Failure("--add-folder takes one folder"));
        return reply({0, AddedText(program.AddFolder(request.Arguments.front())), {}});
    case RemoteCommand::Show:
        session.Show();
        return reply({});
    case RemoteCommand::Preferences:
        session.OpenPreferences();
        return reply({});
    case RemoteCommand::Quit:
        // The reply is sent after this call, so Quit has to return for the asker to get its
        // answer.
        session.Quit();
        return reply({});
    case RemoteCommand::Status:
        return reply({0,
            FormatStatus(program.Status(),
                std::find(request.Arguments.begin(), request.Arguments.end(), kRecentArgument)
                    != request.Arguments.end()),
            {}});
    }
    // Each case above returns, so this answers only a command value that has none.
    reply(Failure("unknown request"));
}

std::string FormatStatus(const InstanceStatus& status, bool recent)
{
    // With cycling on and 90 seconds left the last line here is "next-change: 90"; with cycling
    // off it is "next-change: none".
    std::string text = "wallpaper: " + status.WallpaperFile + "\n" + "count: " + std::to_string(status.Count) + "\n"
        + "cycling: " + (status.CyclingOn ? "on" : "off") + "\n" + "next-change: "
        + (status.CyclingOn ? std::to_string(status.SecondsToNextChange) : std::string("none")) + "\n";
    // These lines come last, one for each path, so an empty history adds nothing.
    if (recent) {
        for (const std::string& path : status.Recent)
            text += "recent: " + path + "\n";
    }
    return text;
}
