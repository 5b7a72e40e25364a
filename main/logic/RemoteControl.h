#pragma once
// The asking side of a request from the command line: find the running
// instance through the handshake, hand it the request and wait for its reply
// on a channel of this process's own. A request that starts the program
// starts it in the background and asks it as it would any running one, so
// the command returns once the request is done and never holds a terminal.

#include "main/logic/InstanceRequests.h"

#include <chrono>

class StartupSession;

namespace platform {
class InstanceChannel;
}

inline constexpr const char* kNotRunningMessage = "Vistrello is not running";
inline constexpr const char* kNotStartedMessage = "Vistrello could not be started";

struct RemoteTimeouts {
    // For room in the running instance's queue, per packet.
    std::chrono::milliseconds Send {5000};
    // For the reply: a large folder takes a while to add.
    std::chrono::milliseconds Reply {60000};
    // For a program started by the request to take the claim.
    std::chrono::milliseconds Start {30000};
    // After the reply to --quit, for the process to end.
    std::chrono::milliseconds End {30000};
};

// How a request that starts the program (StartsProgramWhenAlone) does it.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // Starts a copy of the program in the background that runs unless one
    // runs already; false when none could be started.
    virtual bool Start() = 0;
    // Whether that copy has ended already (another one took the claim, or it failed).
    virtual bool Ended() = 0;
};

// The reply to print and end with; also when the request's paths fail
// CheckRequestPaths (before anything is sent or started), when no instance
// runs, and when none could be started. The reply to --quit comes once the
// instance's process has ended. `channel` is null when there is no
// private runtime folder.
InstanceReply AskRunningInstance(StartupSession& session, const InstanceRequest& request,
    platform::InstanceChannel* channel, ProgramStarter& starter, const RemoteTimeouts& timeouts = {});
