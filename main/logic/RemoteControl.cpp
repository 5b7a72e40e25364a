#include "main/logic/RemoteControl.h"

#include "main/logic/CommandLine.h"
#include "main/logic/Startup.h"
#include "platform/instance/InstanceChannel.h"
#include "platform/system/ProcessEnd.h"

#include <thread>

InstanceReply AskRunningInstance(StartupSession& session, const InstanceRequest& request,
    platform::InstanceChannel* channel, ProgramStarter& starter, const RemoteTimeouts& timeouts)
{
    if (const std::string problem = CheckRequestPaths(request); !problem.empty())
        return InstanceReply {1, {}, "vistrello: " + problem + "\n"};
    if (channel == nullptr)
        return InstanceReply {1, {}, "Vistrello cannot open its private runtime folder; no request can be made.\n"};

    const std::uint64_t messageId = NewMessageId();
    const auto packets = FrameRequest(request, channel->Number(), messageId);
    const auto forward = [&](int handle) {
        const auto first = platform::SendInstancePacket(handle, packets.front(), timeouts.Send);
        // A queue that stays full still means a live listener: it will not
        // answer in time, and no other copy may claim beside it.
        if (first == platform::PostResult::Delivered)
            SendPackets(handle, {packets.begin() + 1, packets.end()}, timeouts.Send);
        return first != platform::PostResult::NobodyListens;
    };
    if (session.Handshake(forward, std::nullopt) == HandshakeOutcome::NobodyRunning) {
        if (!StartsProgramWhenAlone(request.Command))
            return InstanceReply {1, {}, std::string(kNotRunningMessage) + "\n"};
        if (!starter.Start())
            return InstanceReply {1, {}, std::string(kNotStartedMessage) + ".\n"};
        // The request waits in the new copy's channel until its window is up.
        const auto deadline = std::chrono::steady_clock::now() + timeouts.Start;
        for (;;) {
            // Asked before the handshake: a copy that ended and left no
            // instance behind will not claim any more.
            const bool ended = starter.Ended();
            if (session.Handshake(forward, std::nullopt) == HandshakeOutcome::Forwarded)
                break;
            if (ended || std::chrono::steady_clock::now() >= deadline)
                return InstanceReply {1, {}, std::string(kNotStartedMessage) + ".\n"};
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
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
