// Vistrello: the wallpaper changer's program entry.

#include "common/ListFile.h"
#include "common/ProgramInfo.h"
#include "main/InstanceRequestServer.h"
#include "main/ProgramRestart.h"
#include "main/StartupController.h"
#include "main/TerminationWatch.h"
#include "main/ui/TfrmMain1.h"
#include "main/VistrelloApplication.h"
#include "main/ui/ErrorBox.h"
#include "main/logic/CommandLine.h"
#include "main/logic/RemoteControl.h"
#include "main/logic/Startup.h"
#include "platform/desktop/DesktopSession.h"
#include "platform/instance/InstanceChannel.h"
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
        VistrelloApplication app(argc, argv);
        const TerminationWatch termination;
        ShowErrorBox(QString::fromLocal8Bit(error.what()));
        return 1;
    }

    VistrelloApplication app(argc, argv);
    const TerminationWatch termination;
    // The program lives in the notification area: a hidden window is no reason to end.
    QApplication::setQuitOnLastWindowClosed(false);
    try {
        // One desktop for the program's life: backends remember the previous picture.
        const auto desktop = platform::CreateDesktop(platform::CurrentEnvironment());
        TfrmMain1 frmMain1(session.SystemFolder(), *desktop);
        StartupController controller(session, channel ? &*channel : nullptr, frmMain1);
        ConnectGuarded(&controller, &StartupController::ConfigureRequested, &frmMain1, &TfrmMain1::ConfigureRequested);
        InstanceRequestServer requests(frmMain1, controller);
        frmMain1.SetRestart([&] { RestartProgram(frmMain1, controller, channel, platform::ExecutablePath()); });
        controller.MainWindowCreated(platform::ExecutablePath());
        try {
            frmMain1.FormCreate(configureRequest);
        } catch (const ListFileError& error) {
            // The list that failed to load is shown as far as it was read and
            // never saved over its file; the program runs on, with its window
            // in view (there may be no notification area to find it in).
            ShowErrorBox(QString::fromLocal8Bit(error.what()));
            frmMain1.ShowAfterStartError();
        }
        if (termination.Requested()) {
            // The signal ended the box before the event loop ran: end as the loop would have.
            frmMain1.ApplicationEnding();
            controller.ShutDown();
            return 0;
        }
        if (IsCloseImmediatelyRun(session.SystemFolder(), session.SettingsFile())) {
            frmMain1.actSave1Execute();
            controller.ShutDown();
            return 0;
        }
        controller.StartHeartbeat();
        if (request)
            requests.ActOnStart(*request);
        const int exitCode = QApplication::exec();
        controller.ShutDown();
        return exitCode;
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromLocal8Bit(error.what()));
        try {
            session.ShutDown();
        } catch (const std::exception&) {
            // The box above already told of a failing System folder.
        }
        return 1;
    }
}
