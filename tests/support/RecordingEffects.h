#pragma once
// Settings effects that record what the settings store asked of the window,
// one line a call, in order.

#include "main/logic/MainSettings.h"

#include <string>
#include <vector>

namespace testsupport {

struct RecordingEffects : SettingsEffects {
    std::vector<std::string> calls;
    void DisableCyclingApplied(bool d) override { calls.push_back(std::string("cycling-disabled=") + (d ? "1" : "0")); }
    void ShowTrayApplied(bool s) override { calls.push_back(std::string("tray=") + (s ? "1" : "0")); }
    void IntervalApplied(int s) override { calls.push_back("interval=" + std::to_string(s)); }
    void StartDelayRequested() override { calls.push_back("start-delay"); }
};

} // namespace testsupport
