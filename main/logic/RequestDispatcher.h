#pragma once
// What the running instance does with a request from the command line: each
// goes to the handler its menu command uses, and the reply says how it went.

#include "main/logic/CycleEngine.h"
#include "main/logic/InstanceRequests.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct InstanceStatus {
    std::string WallpaperFile; // empty until a picture was chosen
    std::size_t Count = 0;
    bool CyclingOn = false;
    int SecondsToNextChange = 0; // what the title's countdown shows
    std::vector<std::string> Recent; // the wallpapers lately, newest first
};

// What the program's window does for requests: the commands of its menus.
class ProgramCommands {
public:
    virtual ~ProgramCommands() = default;
    // A wallpaper change is being applied (the cycle engine's busy flag).
    virtual bool ChangeInProgress() const = 0;
    // Previous has a picture to go back to.
    virtual bool CanGoBack() const = 0;
    virtual InstanceStatus Status() const = 0;
    // Cycle, Previous and SetAsWallpaper each end with one change outcome,
    // which `listener` hears (perhaps before they return).
    virtual void OnNextChangeEnded(std::function<void(const ChangeOutcome&)> listener) = 0;
    virtual void Cycle() = 0;
    virtual void Previous() = 0;
    // As the Disable auto cycling command stores it.
    virtual void SetDisableCycling(bool disabled) = 0;
    virtual void SetAsWallpaper(const std::string& path) = 0;
    // The list operations; the number of entries added.
    virtual std::size_t AddFiles(std::vector<std::string> paths) = 0;
    virtual std::size_t AddFolder(const std::string& folder) = 0;
};

// What the running session does for requests: showing, the preferences and
// the orderly end.
class SessionCommands {
public:
    virtual ~SessionCommands() = default;
    virtual void Show() = 0;
    // Where the "/c" configure request leads.
    virtual void OpenPreferences() = 0;
    // The orderly end, as on a termination signal.
    virtual void Quit() = 0;
};

// `reply` hears the reply to send back, once: at once, or for a request that
// changes the wallpaper once the change has ended. Requests that would change
// the wallpaper or the list, or open a window over a change, are refused
// while a change is being applied (the busy rule): nothing is queued behind it.
using ReplyFunction = std::function<void(InstanceReply reply)>;
void DispatchRequest(
    const InstanceRequest& request, ProgramCommands& program, SessionCommands& session, const ReplyFunction& reply);

// One "key: value" line each, for scripts; with `recent`, a "recent:" line
// per recent wallpaper after them, newest first.
std::string FormatStatus(const InstanceStatus& status, bool recent = false);

// The reply's texts.
inline constexpr const char* kBusyMessage =
    "Vistrello is applying a wallpaper right now; nothing was done. Try again in a moment.";
inline constexpr const char* kEmptyListMessage = "The list of wallpapers is empty; nothing was done.";
inline constexpr const char* kNoPreviousMessage = "There is no previous wallpaper to go back to.";
