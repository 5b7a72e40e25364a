/*
 * Decides whether a show can begin and which picture comes next. FormCreate checks the folder and
 * the default list file, loads list and settings through ReadListAndSettings, and then checks the
 * number of entries. NextPicture works on that loaded state and carries the position and current
 * entry from one tick to the next.
 */
#include "screensaver/logic/SaverSession.h"

#include "common/ListFile.h"
#include "common/Settings.h"
#include "platform/system/Paths.h"

#include <chrono>
#include <filesystem>
#include <random>

namespace Saver {

using Settings::Reader;

namespace {

bool IsFolder(const std::string& path)
{
    std::error_code error;
    // The error_code overload reports a missing or unreachable path as false instead of throwing.
    return std::filesystem::is_directory(path, error);
}

} // namespace

InvalidIntegerError::InvalidIntegerError(const std::string& text)
    : std::runtime_error("'" + text + "' is not a valid integer value")
{
}

std::size_t ClockSeededDraw(std::size_t count)
{
    // `count` must be at least 1, since count - 1 would wrap around at 0. NextPicture returns
    // before drawing when the list is empty.
    std::mt19937_64 generator(static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(generator);
}

std::optional<std::string> SaverSession::FormCreate(const RegistryValues& registry)
{
    const std::string& folder = registry.SystemFolder;
    m_settings.emplace(folder + std::string(Settings::kFileName));
    // ReadRegistryValues turns a missing folder into "/", which does exist, so the folder test
    // alone would let it through.
    if (folder == "/" || !IsFolder(folder))
        return std::string(kCouldNotFindSystem);

    m_stretch.LargerThan = Settings::SizeFromIndex(Settings::Read(*m_settings, Settings::Res1, Reader::Screensaver));
    m_stretch.SmallerThan = Settings::SizeFromIndex(Settings::Read(*m_settings, Settings::Res2, Reader::Screensaver));
    m_position = Settings::Read(*m_settings, Settings::CurrIndex, Reader::Screensaver);

    // The default name, whatever "List" says.
    if (!platform::FileExists(Settings::ListPathDefault(folder)))
        return std::string(kNoListFile);

    ReadListAndSettings(folder);
    if (m_list.Count() < 2)
        return std::string(kTooFewPictures);
    // No entry is on screen yet, so the first random draw is accepted whatever it picks.
    m_currentEntry = kNoEntry;
    return std::nullopt;
}

void SaverSession::ReadListAndSettings(const std::string& systemFolder)
{
    // If the file named by "List" does not exist the list stays empty, and FormCreate refuses the
    // show for too few pictures.
    m_list.Clear();
    const platform::IniFile settings(systemFolder + std::string(Settings::kFileName));
    const std::string listPath
        = settings.ReadString(Settings::List.section, Settings::List.name, Settings::ListPathDefault(systemFolder));
    if (platform::FileExists(listPath)) {
        // The flag belongs to the main program's settings; unused here.
        bool thumbnailFlag = false;
        LoadListFile(listPath, m_list, thumbnailFlag);
    }

    m_random = Settings::Read(settings, Settings::Random, Reader::Screensaver);
    m_stretch.StretchLarger = Settings::Read(settings, Settings::StretchLarger, Reader::Screensaver);
    m_stretch.StretchSmaller = Settings::Read(settings, Settings::StretchSmaller, Reader::Screensaver);
    m_stretch.KeepAspect = Settings::Read(settings, Settings::KeepAspect, Reader::Screensaver);
    const std::string interval = Settings::Read(settings, Settings::ScreenSaverInterval, Reader::Screensaver);
    const auto seconds = Settings::StrictToInt(interval);
    if (!seconds)
        throw InvalidIntegerError(interval);
    SetShowInterval(*seconds);
}

void SaverSession::SetShowInterval(int seconds)
{
    m_timerIntervalMs = ShowIntervalMs(seconds);
}

std::optional<std::string> SaverSession::NextPicture(const RandomDraw& draw)
{
    const std::size_t count = m_list.Count();
    if (count == 0)
        return std::nullopt;
    std::size_t next = 0;
    if (m_random) {
        // May draw the entry already on screen; the comparison below then keeps it for another
        // interval.
        next = draw(count);
    } else {
        // The current entry is where the position points; none past the end.
        const std::size_t steps = m_position < 0 ? 0 : static_cast<std::size_t>(m_position);
        // With three entries and position 1, entry 1 is current and entry 2 is next; the tick
        // after that wraps to 0. A position of 7 gives no current entry and starts at 0, and a
        // negative one counts as 0, so entry 1 follows.
        m_currentEntry = steps < count ? m_list.At(steps).Id() : kNoEntry;
        next = steps + 1 < count ? steps + 1 : 0;
    }
    const ListEntry& entry = m_list.At(next);
    if (entry.Id() == m_currentEntry)
        return std::nullopt;
    m_currentEntry = entry.Id();
    m_position = static_cast<int>(next);
    return entry.Info.FullPath;
}

} // namespace Saver
