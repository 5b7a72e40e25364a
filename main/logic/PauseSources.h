#pragma once
// Where the program learns what may hold an automatic change back: a
// full-screen program in front, the machine running on battery. Each source
// also says whether it can be known at all on this desktop and system.

#include <optional>
#include <string>

class PauseSources {
public:
    virtual ~PauseSources() = default;
    // Why it cannot be told here, in English (the preferences grey the
    // setting with it); none when it can.
    virtual std::optional<std::string> FullScreenUnknown() const = 0;
    virtual std::optional<std::string> BatteryUnknown() const = 0;
    // Asked when a change is due; false when it cannot be told.
    virtual bool FullScreenActive() = 0;
    virtual bool OnBattery() = 0;
};
