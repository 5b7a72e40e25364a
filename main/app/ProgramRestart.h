#pragma once
// The program starting itself again after a language change. The new
// instance must find nothing to hand over to and nothing unsaved: the list is
// saved and the window ends in order, the shutdown writes mark no instance
// running, the instance channel is closed, and only then is the new program
// started; this one ends last.

#include "platform/instance/InstanceChannel.h"

#include <optional>
#include <string>

class StartupController;
class TfrmMain1;

void RestartProgram(TfrmMain1& window, StartupController& controller,
    std::optional<platform::InstanceChannel>& channel, const std::string& executablePath);
