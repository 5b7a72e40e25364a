/*
 * The counterpart of the orderly end, run by hand: the steps that free the instance come before
 * the start of the executable.
 */
#include "main/app/ProgramRestart.h"

#include "main/app/StartupController.h"
#include "main/ui/TfrmMain1.h"
#include "platform/shell/ShellOpen.h"

void RestartProgram(TfrmMain1& window, StartupController& controller,
    std::optional<platform::InstanceChannel>& channel, const std::string& executablePath)
{
    window.ApplicationEnding();
    controller.ShutDown();
    // The controller's notifier watches the channel's descriptor, so it goes before the reset
    // below destroys the channel.
    controller.StopListening();
    channel.reset();
    platform::StartProgram(executablePath, "", "");
    controller.EndInOrder();
}
