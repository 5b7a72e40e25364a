#pragma once
// The asking side of a request from the command line: find the running
// instance through the handshake, hand it the request and wait for its reply
// on a channel of this process's own.

#include "main/logic/InstanceRequests.h"

#include <chrono>
#include <optional>

class StartupSession;

namespace platform {
class InstanceChannel;
}

inline constexpr const char* kNotRunningMessage = "Vistrello is not running";

struct RemoteTimeouts {
    // For room in the running instance's queue, per packet.
    std::chrono::milliseconds Send {5000};
    // For the reply: a large folder takes a while to add.
    std::chrono::milliseconds Reply {60000};
    // After the reply to --quit, for the process to end.
    std::chrono::milliseconds End {30000};
};

// The reply to print and end with (also when the request's paths fail
// CheckRequestPaths, before anything is sent), or nullopt when no instance runs and this
// start has claimed (StartsProgramWhenAlone): the program then starts as
// usual, with `channel` as its own, and acts on the request itself. The
// reply to --quit comes once the instance's process has ended.
// `channel` is null when there is no private runtime folder.
std::optional<InstanceReply> AskRunningInstance(StartupSession& session, const InstanceRequest& request,
    platform::InstanceChannel* channel, const RemoteTimeouts& timeouts = {});
