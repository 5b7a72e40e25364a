#pragma once
// The pause sources of this session: the X11 window manager for full-screen
// programs, UPower for the power source. Each is looked for once, when the
// program starts.

#include "main/logic/PauseSources.h"

#include <memory>

namespace platform {
class UPowerSource;
class X11FullScreenCheck;
}

class SystemPauseSources final : public PauseSources {
public:
    SystemPauseSources();
    ~SystemPauseSources() override;

    std::optional<std::string> FullScreenUnknown() const override;
    std::optional<std::string> BatteryUnknown() const override;
    bool FullScreenActive() override;
    bool OnBattery() override;

private:
    // Before m_fullScreen: its opening writes here.
    std::string m_noFullScreen;
    std::unique_ptr<platform::X11FullScreenCheck> m_fullScreen;
    std::unique_ptr<platform::UPowerSource> m_power;
};
