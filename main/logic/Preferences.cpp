/*
 * Carries the preferences dialog's values between Settings.ini, the dialog and the main window's
 * store. LoadPreferences fills a PreferencesValues, IntervalProblem checks its two interval texts,
 * and then WritePreferences saves the keys while ApplyPreferences hands the same values to the
 * store. DontStretchSmaller is the opposite of its setting, so both of these negate it. The
 * close-immediately switch goes its own way through SetCloseImmediately, which ties the setting to
 * a marker file.
 */
#include "main/logic/Preferences.h"

#include "main/logic/MainSettings.h"
#include "main/logic/Startup.h"
#include "main/logic/TextLookup.h"
#include "platform/fs/AtomicFile.h"
#include "platform/ini/IniFile.h"

#include <charconv>
#include <cstdlib>

using Settings::Reader;

namespace {

// The file can hold any number, so the index is checked before it selects an entry: a list of n
// sizes accepts 0 to n - 1, while -1 or n gives the fallback.
int SizeIndexOrFallback(int index)
{
    const bool listed = index >= 0 && index < static_cast<int>(Settings::kSizeList.size());
    return listed ? index : Settings::kFallbackSizeIndex;
}

} // namespace

std::string CheckBoxKey(std::string_view objectName)
{
    // Three leading characters and the last one are dropped: "chkRandom1" has 10 characters, so
    // substr(3, 6) gives "Random". Shorter names must leave here, because size() - 4 is unsigned
    // and would wrap round.
    if (objectName.size() < 4)
        return {};
    return std::string(objectName.substr(3, objectName.size() - 4));
}

PreferencesValues LoadPreferences(const platform::IniFile& settings, Settings::ScreenSize screen)
{
    PreferencesValues values;
    const auto section = Settings::kOptions;
    for (const CheckBoxSetting& box : kBasicCheckBoxes)
        values.*box.Field = settings.ReadBool(section, CheckBoxKey(box.Name), box.DesignChecked);
    // The box shows the opposite of the key; a missing key leaves the state just read.
    values.DontStretchSmaller
        = !settings.ReadBool(section, Settings::StretchSmaller.name, values.DontStretchSmaller);

    // The screen's entry serves only as the default for a missing key. SizeIndexOrFallback checks
    // the outcome either way, so a bad stored index gives the fixed fallback and not the screen's
    // entry.
    const int screenIndex = Settings::PreferencesSizeIndex(screen);
    values.Res1 = SizeIndexOrFallback(settings.ReadInteger(section, Settings::Res1.name, screenIndex));
    values.Res2 = SizeIndexOrFallback(settings.ReadInteger(section, Settings::Res2.name, screenIndex));

    values.Interval = Settings::Read(settings, Settings::Interval, Reader::Preferences);
    values.ScreenSaverInterval = Settings::Read(settings, Settings::ScreenSaverInterval, Reader::Preferences);
    values.CloseImmediately = Settings::Read(settings, Settings::CloseImmediately, Reader::Preferences);
    return values;
}

std::optional<int> IntervalSeconds(std::string_view text)
{
    // The digit test has to come first: from_chars by itself would accept a leading minus sign and
    // would stop quietly at trailing text such as the "s" in "60s".
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // With digits only, what remains to fail is the range: "2147483648" does not fit a 32-bit int
    // and gives nullopt, while "007" gives 7.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::string> IntervalProblem(const PreferencesValues& values, const TextLookup& text)
{
    const auto problem = [&](std::string_view english) { return text.TranslateText(english, kPrefForm); };
    // The cycle interval is tested first, so when both boxes are bad the message names that one,
    // and the other shows up at the next try.
    if (!IntervalSeconds(values.Interval))
        return problem("Please enter the cycle interval as a whole number of seconds from 0 to 2147483647.");
    if (!IntervalSeconds(values.ScreenSaverInterval))
        return problem("Please enter the screensaver interval as a whole number of seconds from 0 to 2147483647.");
    return std::nullopt;
}

void WritePreferences(platform::IniFile& settings, const PreferencesValues& values)
{
    // The values are gathered in the batch and reach the file with the single write at the end.
    // The intervals go in as the text of their boxes, not as parsed numbers.
    platform::IniBatch batch;
    Settings::Write(batch, Settings::DisableCycling, values.DisableCycling);
    Settings::Write(batch, Settings::ShowTray, values.ShowTray);
    Settings::Write(batch, Settings::Random, values.Random);
    Settings::Write(batch, Settings::GreyScale, values.GreyScale);
    Settings::Write(batch, Settings::StretchLarger, values.StretchLarger);
    Settings::Write(batch, Settings::StretchSmaller, !values.DontStretchSmaller);
    Settings::Write(batch, Settings::ShowImages, values.ShowImages);
    Settings::Write(batch, Settings::SaveImage, values.SaveImage);
    Settings::Write(batch, Settings::Res1, values.Res1);
    Settings::Write(batch, Settings::Res2, values.Res2);
    Settings::Write(batch, Settings::Interval, values.Interval);
    Settings::Write(batch, Settings::ScreenSaverInterval, values.ScreenSaverInterval);
    Settings::Write(batch, Settings::KeepAspect, values.KeepAspect);
    Settings::Write(batch, Settings::NoRepeat, values.NoRepeat);
    Settings::Write(batch, Settings::PauseFullScreen, values.PauseFullScreen);
    Settings::Write(batch, Settings::PauseOnBattery, values.PauseOnBattery);
    Settings::Write(batch, Settings::BlackBars, values.BlackBars);
    settings.Write(batch);
}

// Expects checked values: the interval's value_or default is used only for a text IntervalSeconds
// refuses, so after IntervalProblem has accepted the values it plays no part.
void ApplyPreferences(MainSettingsStore& store, const PreferencesValues& values)
{
    store.SetDisableCycling(values.DisableCycling);
    store.SetShowTray(values.ShowTray);
    store.SetRandom(values.Random);
    store.SetGreyScale(values.GreyScale);
    store.SetStretchLarger(values.StretchLarger);
    store.SetStretchSmaller(!values.DontStretchSmaller);
    store.SetKeepAspect(values.KeepAspect);
    store.SetNoRepeat(values.NoRepeat);
    store.SetPauseFullScreen(values.PauseFullScreen);
    store.SetPauseOnBattery(values.PauseOnBattery);
    store.SetBlackBars(values.BlackBars);
    // Res1 and Res2 are positions in the size list; the store gets the sizes they stand for.
    store.SetLargerThan(Settings::SizeFromIndex(values.Res1));
    store.SetSmallerThan(Settings::SizeFromIndex(values.Res2));
    // The next automatic cycle comes a full interval after OK.
    store.SetInterval(IntervalSeconds(values.Interval).value_or(Settings::kDefaultIntervalSeconds));
    store.SetShowImages(values.ShowImages);
    store.SetSaveImage(values.SaveImage);
}

std::string CloseImmediatelyWarning(const TextLookup& text)
{
    const auto line = [&](std::string_view english) { return text.TranslateText(english, kPrefForm); };
    // The marker's line is one text with the file's name in it; language
    // files written before that know only the part after the name.
    constexpr std::string_view markerKey = "\"DontStartup.qsf\" in the System subdirectory of Vistrello.";
    std::string marker = line(markerKey);
    // Getting the key back unchanged is taken to mean that the language file has no such line; the
    // sentence is then put together from the file's name and the older, shorter text.
    if (marker == markerKey) {
        // A language file's value loses its leading blank; the name needs one after it.
        std::string where = line(" in the System subdirectory of Vistrello.");
        // An empty translation also passes through here and leaves a single blank after the
        // closing quote; testing empty() first keeps front() off an empty string.
        if (where.empty() || where.front() != ' ')
            where.insert(0, " ");
        marker = "\"" + std::string(Startup::kDontStartupFileName) + "\"" + where;
    }
    // Language files know this line by its first wording; untranslated, the
    // plain one is shown.
    constexpr std::string_view closeKey = "Vistrello will automatically closedown after each cycle!";
    std::string closes = line(closeKey);
    if (closes == closeKey)
        closes = "Vistrello will automatically close after each cycle!";
    // The file's name continues its sentence; the box wraps it as it needs.
    return line("You cannot normally run Vistrello when you check this option.") + "\n" + closes + "\n\n"
        + line("If you want Vistrello to run back normally, you need to delete the file called") + " " + marker;
}

std::optional<std::string> SetCloseImmediately(
    platform::IniFile& settings, const std::string& systemFolder, bool checked, const TextLookup& text)
{
    // The marker is written before the setting, so the setting is stored as on only when the
    // marker exists. Switching off skips this block: only the setting changes, and a marker
    // already on disk stays there.
    if (checked) {
        const std::string marker = systemFolder + std::string(Startup::kDontStartupFileName);
        try {
            platform::WriteFileAtomically(
                marker, text.TranslateText("Delete this file if you want to start Vistrello.", kPrefForm) + "\r\n");
        } catch (const platform::FileWriteError&) {
            // Without the marker the mode would never start: store off.
            Settings::Write(settings, Settings::CloseImmediately, false);
            // A returned path means the switch did not take; nullopt means the setting was stored
            // as asked.
            return marker;
        }
    }
    Settings::Write(settings, Settings::CloseImmediately, checked);
    return std::nullopt;
}
