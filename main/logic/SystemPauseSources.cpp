/*
 * Answers the pause questions from two sources opened once in the constructor. A source that could
 * not be opened stays null, and each query tests for that before using it.
 */
#include "main/logic/SystemPauseSources.h"

#include "platform/desktop/FullScreenCheck.h"
#include "platform/system/PowerSource.h"

SystemPauseSources::SystemPauseSources()
    : m_fullScreen(platform::X11FullScreenCheck::Open(m_noFullScreen))
    , m_power(platform::UPowerSource::Connect())
{
}

// Defined here because unique_ptr needs the complete platform types to delete them, and the header
// only forward-declares both.
SystemPauseSources::~SystemPauseSources() = default;

std::optional<std::string> SystemPauseSources::FullScreenUnknown() const
{
    if (!m_fullScreen)
        return m_noFullScreen;
    // A window manager started after Vistrello tells it from then on.
    return m_fullScreen->Unknown();
}

std::optional<std::string> SystemPauseSources::BatteryUnknown() const
{
    if (!m_power)
        return "This system tells nothing of its power source (there is no UPower).";
    return std::nullopt;
}

bool SystemPauseSources::FullScreenActive()
{
    return m_fullScreen && m_fullScreen->ActiveWindowFullScreen();
}

bool SystemPauseSources::OnBattery()
{
    return m_power && m_power->OnBattery();
}
