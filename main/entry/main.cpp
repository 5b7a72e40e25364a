// Vistrello: the wallpaper changer's program entry. Everything up to the
// decision to run is Qt-free, so a start that only asks the running instance
// (`--next`, `--status`, a second plain start) never loads the window
// libraries; those live in the window module, loaded once this start runs.

#include "common/ProgramInfo.h"
#include "main/entry/WindowModule.h"
#include "main/logic/CommandLine.h"
#include "main/logic/RemoteControl.h"
#include "main/logic/Startup.h"
#include "platform/system/Paths.h"
#include "platform/system/TickCount.h"

#include <cstdio>
#include <exception>
#include <variant>

int main(int argc, char** argv)
{
    if (const auto answer = ProgramInfo::Answer(argc, argv, "Vistrello", UsageText())) {
        std::fputs(answer->c_str(), stdout);
        return 0;
    }
    const CommandLine commandLine = ParseCommandLine({argv + 1, argv + argc}, CurrentFolder());
    if (const auto* usage = std::get_if<UsageError>(&commandLine)) {
        std::fprintf(stderr, "vistrello: %s\n%.*s", usage->Message.c_str(), static_cast<int>(UsageText().size()),
            UsageText().data());
        return kUsageExitStatus;
    }
    const auto* request = std::get_if<InstanceRequest>(&commandLine);
    const bool configureRequest = !request && std::get<StartAsUsual>(commandLine).ConfigureRequest;

    StartupSession session(PrepareSystemFolder(platform::ExecutableFolder()), platform::TickCount);
    // Listening before the claim: the moment "Handle" names this channel, a
    // later start's request reaches it.
    auto channel = platform::InstanceChannel::Listen();
    try {
        // A second start ends here, before it touches the display.
        if (request) {
            if (const auto reply = AskRunningInstance(session, *request, channel ? &*channel : nullptr)) {
                std::fputs(reply->Output.c_str(), stdout);
                std::fputs(reply->Error.c_str(), stderr);
                return reply->ExitStatus;
            }
        } else if (session.Handshake(configureRequest, channel ? channel->Number() : 0) == HandshakeOutcome::Forwarded)
            return 0;
    } catch (const std::exception& error) {
        return ShowStartError(argc, argv, error.what());
    }
    WindowStart start {argc, argv, session, channel, request, configureRequest};
    return RunWindowProgram(start);
}
