// Vistrello: the wallpaper changer's program entry. Everything up to the
// decision to run is Qt-free, so a start that only asks the running instance
// (`--next`, `--status`, a second plain start) never loads the window
// libraries; those live in the window module, loaded once this start runs.

#include "common/ProgramInfo.h"
#include "main/entry/WindowModule.h"
#include "main/logic/CommandLine.h"
#include "main/logic/RemoteControl.h"
#include "main/logic/Startup.h"
#include "platform/system/BackgroundProcess.h"
#include "platform/system/Paths.h"
#include "platform/system/TickCount.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <variant>

namespace {

// A request that starts the program starts this executable with "--start"
// in the background.
class StartThisProgram final : public ProgramStarter {
public:
    bool Start() override
    {
        m_started = platform::BackgroundProcess::Start({platform::ExecutablePath(), "--start"});
        return m_started.has_value();
    }
    bool Ended() override { return !m_started || m_started->Ended(); }

private:
    std::optional<platform::BackgroundProcess> m_started;
};

} // namespace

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
    StartupSession session(PrepareSystemFolder(platform::ExecutableFolder()), platform::TickCount);
    // Listening before the claim: the moment "Handle" names this channel, a
    // later start's request reaches it.
    auto channel = platform::InstanceChannel::Listen();
    if (const auto* request = std::get_if<InstanceRequest>(&commandLine)) {
        try {
            StartThisProgram starter;
            const InstanceReply reply = AskRunningInstance(session, *request, channel ? &*channel : nullptr, starter);
            std::fputs(reply.Output.c_str(), stdout);
            std::fputs(reply.Error.c_str(), stderr);
            return reply.ExitStatus;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "vistrello: %s\n", error.what());
            return 1;
        }
    }
    const StartAsUsual usual = std::get<StartAsUsual>(commandLine);
    try {
        // A second start ends here, before it touches the display.
        const int ownHandle = channel ? channel->Number() : 0;
        if ((usual.Quietly ? session.HandshakeQuietly(ownHandle) : session.Handshake(usual.ConfigureRequest, ownHandle))
            == HandshakeOutcome::Forwarded)
            return 0;
    } catch (const std::exception& error) {
        return ShowStartError(argc, argv, error.what());
    }
    WindowStart start {argc, argv, session, channel, usual.ConfigureRequest};
    return RunWindowProgram(start);
}
