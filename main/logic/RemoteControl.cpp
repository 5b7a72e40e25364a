#include "main/logic/RemoteControl.h"

#include "main/logic/CommandLine.h"
#include "main/logic/Startup.h"
#include "platform/instance/InstanceChannel.h"
#include "platform/system/ProcessEnd.h"

std::optional<InstanceReply> AskRunningInstance(StartupSession& session, const InstanceRequest& request,
    platform::InstanceChannel* channel, const RemoteTimeouts& timeouts)
{
    if (const std::string problem = CheckRequestPaths(request); !problem.empty())
        return InstanceReply {1, {}, "vistrello: " + problem + "\n"};
    if (channel == nullptr)
        return InstanceReply {1, {}, "Vistrello cannot open its private runtime folder; no request can be made.\n"};

    const std::uint64_t messageId = NewMessageId();
    const auto packets = FrameRequest(request, channel->Number(), messageId);
    const auto ownHandle = StartsProgramWhenAlone(request.Command) ? std::optional<int>(channel->Number()) : std::nullopt;
    const auto forward = [&](int handle) {
        const auto first = platform::SendInstancePacket(handle, packets.front(), timeouts.Send);
        // A queue that stays full still means a live listener: it will not
        // answer in time, and this start must not claim beside it.
        if (first == platform::PostResult::Delivered)
            SendPackets(handle, {packets.begin() + 1, packets.end()}, timeouts.Send);
        return first != platform::PostResult::NobodyListens;
    };
    switch (session.Handshake(forward, ownHandle)) {
    case HandshakeOutcome::Claimed:
        return std::nullopt;
    case HandshakeOutcome::NobodyRunning:
        return InstanceReply {1, {}, std::string(kNotRunningMessage) + "\n"};
    case HandshakeOutcome::Forwarded:
        break;
    }
    auto received = AwaitReply(*channel, messageId, timeouts.Reply);
    if (!received)
        return InstanceReply {1, {}, "Vistrello did not answer.\n"};
    // Then a start made right after this one finds nothing of the old instance.
    if (request.Command == RemoteCommand::Quit && received->Reply.ExitStatus == 0
        && !platform::WaitForProcessEnd(received->SenderPid, timeouts.End))
        return InstanceReply {1, {}, "Vistrello is ending but has not ended yet.\n"};
    return std::move(received->Reply);
}
