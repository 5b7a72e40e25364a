/*
 * Covers the way of preference values between Settings.ini, the dialog and the running program.
 * LoadPreferences turns stored text into what the boxes show, IntervalProblem checks the typed
 * intervals, WritePreferences stores the values and ApplyPreferences hands them to a
 * MainSettingsStore. CloseImmediately takes its own path, because it also needs a marker file in
 * the system folder. The tests compare whole files and whole effect lists, so key order, spelling
 * and order of effects are part of what is kept.
 */
#include "main/logic/Preferences.h"

#include "main/logic/MainSettings.h"
#include "main/logic/TextLookup.h"
#include "platform/ini/IniFile.h"
#include "platform/system/Paths.h"
#include "tests/support/RecordingEffects.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using testsupport::RecordingEffects;

class PreferencesTest : public testing::Test {
protected:
    std::string system = testsupport::MakeFolder("System");
    std::string path = system + "Settings.ini";
    platform::IniFile ini{path};
    // No language is set on it, so it gives the English texts.
    TextLookup english{system};
};

TEST_F(PreferencesTest, MissingFileShowsTheDialogsDefaultsWithSizesFromTheScreen)
{
    // The index points into the size list: 0 is 800x600, 1 is 1024x768, 2 is 1052x864 and 3 is
    // 1280x1024. A screen that matches no entry, such as 1920x1080 or 0x0, selects 1.
    const struct {
        Settings::ScreenSize screen;
        int sizeIndex;
    } cases[] = {{{800, 600}, 0}, {{1052, 864}, 2}, {{1280, 1024}, 3}, {{1920, 1080}, 1}, {{0, 0}, 1}};
    for (const auto& c : cases) {
        const PreferencesValues v = LoadPreferences(ini, c.screen);
        EXPECT_FALSE(v.DisableCycling);
        EXPECT_TRUE(v.Random);
        EXPECT_FALSE(v.GreyScale);
        EXPECT_TRUE(v.StretchLarger);
        EXPECT_FALSE(v.DontStretchSmaller);
        EXPECT_TRUE(v.ShowTray);
        EXPECT_TRUE(v.ShowImages);
        // The dialog shows this box unchecked when the key is absent, whereas MainSettingsStore
        // loads the same absent key as true. The two defaults are separate.
        EXPECT_FALSE(v.SaveImage);
        EXPECT_EQ(v.Interval, "600");
        EXPECT_EQ(v.ScreenSaverInterval, "20");
        EXPECT_FALSE(v.CloseImmediately);
        EXPECT_TRUE(v.KeepAspect);
        EXPECT_FALSE(v.BlackBars);
        EXPECT_EQ(v.Res1, c.sizeIndex) << c.screen.Width;
        EXPECT_EQ(v.Res2, c.sizeIndex) << c.screen.Width;
    }
    EXPECT_FALSE(platform::FileExists(path)) << "opening writes nothing";
}

TEST_F(PreferencesTest, StoredValuesAreShownWithTheInvertedBoxAndSizesKeptInTheList)
{
    // The check box values are the opposite of the dialog's defaults, so a key that is not read
    // fails its check.
    testsupport::WriteFile(path,
        "[Options]\r\nDisableCycling=1\r\nRandom=0\r\nGREYSCALE=1\r\nStretchLarger=0\r\nStretchSmaller=0\r\n"
        "ShowTray=0\r\nShowImages=0\r\nSaveImage=1\r\nRes1=3\r\nRes2=7\r\nInterval=abc\r\n"
        "ScreenSaverInterval=5\r\nCloseImmediately=1\r\nKeepAspect=0\r\nBlackBars=1\r\n");
    // On an 800x600 screen a missing size key would give 0. The 1 expected for Res2 below
    // therefore comes from the range check and not from the screen.
    const PreferencesValues v = LoadPreferences(ini, {800, 600});
    EXPECT_TRUE(v.DisableCycling);
    EXPECT_FALSE(v.Random);
    EXPECT_TRUE(v.GreyScale) << "keys match without letter case";
    EXPECT_FALSE(v.StretchLarger);
    EXPECT_TRUE(v.DontStretchSmaller) << "StretchSmaller=0 checks \"Don't stretch\"";
    EXPECT_FALSE(v.ShowTray);
    EXPECT_FALSE(v.ShowImages);
    EXPECT_TRUE(v.SaveImage);
    EXPECT_EQ(v.Res1, 3);
    EXPECT_EQ(v.Res2, 1) << "an index outside the size list selects 1024x768";
    EXPECT_EQ(v.Interval, "abc") << "the box shows the text as stored";
    EXPECT_EQ(v.ScreenSaverInterval, "5");
    EXPECT_TRUE(v.CloseImmediately);
    EXPECT_FALSE(v.KeepAspect);
    EXPECT_TRUE(v.BlackBars);

    // The lower bound is checked as well: -1 does not count as a missing key, which would give 0
    // here.
    testsupport::WriteFile(path, "[Options]\r\nRes1=-1\r\n");
    EXPECT_EQ(LoadPreferences(ini, {800, 600}).Res1, 1);
}

TEST_F(PreferencesTest, CheckBoxKeysComeFromTheirNames)
{
    // The key is the control's name without the chk in front and the 1 at the end. Its letter case
    // may differ from the stored key, which is harmless because keys match without case.
    EXPECT_EQ(CheckBoxKey("chkGreyscale1"), "Greyscale");
    EXPECT_EQ(CheckBoxKey("chkShowTray1"), "ShowTray");
    EXPECT_EQ(CheckBoxKey("chkStretchSmaller1"), "StretchSmaller");
    // A name with nothing after the prefix gives an empty key instead of failing.
    EXPECT_EQ(CheckBoxKey("chk"), "");
}

TEST_F(PreferencesTest, IntervalsAreWholeSecondsThatFitThirtyTwoBits)
{
    // Only digits are accepted, so a sign, a leading space or a trailing unit refuses the whole
    // text. Leading zeros are fine: 007 is 7. The limit is the largest signed 32-bit number,
    // 2147483647, and one more is refused.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"0", 0}, {"600", 600}, {"007", 7}, {"2147483647", 2147483647},
        {"2147483648", std::nullopt}, {"99999999999", std::nullopt}, {"", std::nullopt},
        {"-1", std::nullopt}, {"+5", std::nullopt}, {" 5", std::nullopt}, {"5s", std::nullopt},
    };
    for (const auto& [text, seconds] : cases)
        EXPECT_EQ(IntervalSeconds(text), seconds) << text;

    // Values as constructed pass the check, so each problem below comes from the one field changed
    // before it.
    PreferencesValues values;
    EXPECT_EQ(IntervalProblem(values, english), std::nullopt);
    values.ScreenSaverInterval = "";
    ASSERT_TRUE(IntervalProblem(values, english));
    EXPECT_NE(IntervalProblem(values, english)->find("screensaver interval"), std::string::npos);
    // Both boxes are wrong now, as the screensaver interval is still empty. This shows which one
    // is checked first.
    values.Interval = "99999999999";
    EXPECT_NE(IntervalProblem(values, english)->find("cycle interval"), std::string::npos)
        << "the first box at fault is named";
}

TEST_F(PreferencesTest, OkWritesTheKeysInOrderInOneWriteAndAppliesThemInOrder)
{
    // List is not a preference and has to survive the write. Greyscale is spelled unlike the key
    // used elsewhere, to show that it is updated in place and not added a second time.
    testsupport::WriteFile(path, "[Options]\r\nList=/x/Files.vrl\r\nGreyscale=0\r\n");
    PreferencesValues values;
    values.DisableCycling = true;
    values.GreyScale = true;
    // The box is the inverse of its key, so true has to arrive as StretchSmaller=0 in the file and
    // as false in the store.
    values.DontStretchSmaller = true;
    values.Res1 = 3;
    values.Res2 = 0;
    values.Interval = "5";
    values.ScreenSaverInterval = "0";
    values.KeepAspect = true;
    WritePreferences(ini, values);
    // NoRepeat, PauseFullScreen and PauseOnBattery were not set above, so their lines show the
    // values a PreferencesValues starts with. CloseImmediately is missing because
    // SetCloseImmediately stores it.
    EXPECT_EQ(testsupport::ReadFile(path),
        "[Options]\r\nList=/x/Files.vrl\r\nGreyscale=1\r\nDisableCycling=1\r\nShowTray=1\r\nRandom=1\r\n"
        "StretchLarger=1\r\nStretchSmaller=0\r\nShowImages=1\r\nSaveImage=0\r\nRes1=3\r\nRes2=0\r\n"
        "Interval=5\r\nScreenSaverInterval=0\r\nKeepAspect=1\r\nNoRepeat=1\r\nPauseFullScreen=0\r\n"
        "PauseOnBattery=0\r\nBlackBars=0\r\n")
        << "existing keys keep their place and spelling, new ones follow in the dialog's order";

    RecordingEffects effects;
    // The store has not loaded the file, so what it holds below came through ApplyPreferences.
    MainSettingsStore store(ini, effects);
    ApplyPreferences(store, values);
    // Applying does not ask for a start delay, unlike LoadSettings. Grey scale, stretching and
    // sizes change held values without an effect of their own.
    EXPECT_EQ(effects.calls, (std::vector<std::string>{"cycling-disabled=1", "tray=1", "interval=5"}));
    const MainSettings& applied = store.Values();
    EXPECT_TRUE(applied.DisableCycling);
    EXPECT_TRUE(applied.Wallpaper.GreyScale);
    EXPECT_FALSE(applied.Wallpaper.StretchSmaller);
    EXPECT_TRUE(applied.Wallpaper.KeepAspect);
    // The indexes have become sizes by now: Res1=3 is 1280x1024 and Res2=0 is 800x600.
    EXPECT_EQ(applied.Wallpaper.LargerThan, (Settings::ScreenSize{1280, 1024}));
    EXPECT_EQ(applied.Wallpaper.SmallerThan, (Settings::ScreenSize{800, 600}));
    EXPECT_EQ(applied.Interval, 5);
    EXPECT_FALSE(applied.SaveImage);
}

TEST_F(PreferencesTest, CloseImmediatelyWritesTheMarkerOrStoresOff)
{
    const std::string marker = system + "DontStartup.qsf";
    // An empty result means success. On failure the path of the marker comes back, as checked at
    // the end.
    EXPECT_EQ(SetCloseImmediately(ini, system, true, english), std::nullopt);
    EXPECT_EQ(testsupport::ReadFile(marker), "Delete this file if you want to start Vistrello.\r\n");
    EXPECT_EQ(ini.ReadString("Options", "CloseImmediately", "?"), "1");

    EXPECT_EQ(SetCloseImmediately(ini, system, false, english), std::nullopt);
    EXPECT_EQ(ini.ReadString("Options", "CloseImmediately", "?"), "0");

    // A marker that cannot be written: the mode could never start, so it is stored off.
    std::remove(marker.c_str());
    // A folder of the marker's name makes it impossible to open a file there for writing. The
    // marker has to be removed first, or mkdir would fail.
    ASSERT_EQ(::mkdir(marker.c_str(), 0755), 0);
    // Stored as on beforehand, so the 0 read afterwards proves that the failing call itself turned
    // it off.
    ini.WriteBool("Options", "CloseImmediately", true);
    EXPECT_EQ(SetCloseImmediately(ini, system, true, english), marker);
    EXPECT_EQ(ini.ReadString("Options", "CloseImmediately", "?"), "0");
}

TEST_F(PreferencesTest, WarningSaysCloseAndKeepsTheFileNameInItsSentence)
{
    EXPECT_EQ(CloseImmediatelyWarning(english),
        "You cannot normally run Vistrello when you check this option.\n"
        "Vistrello will automatically close after each cycle!\n\n"
        "If you want Vistrello to run back normally, you need to delete the file called "
        "\"DontStartup.qsf\" in the System subdirectory of Vistrello.");
    // The marker's line keyed as one text, and as language files written
    // before that key it: the part after the name only.
    const struct {
        const char* markerLine;
        const char* shown;
    } files[] = {
        {"\"DontStartup.qsf\" in the System subdirectory of Vistrello.=\"DontStartup.qsf\" im Unterordner System.",
            " \"DontStartup.qsf\" im Unterordner System."},
        {"in the System subdirectory of Vistrello.=im Unterordner System.", " \"DontStartup.qsf\" im Unterordner System."},
    };
    // Both forms of the key have to end in the same German sentence, with the file name present
    // once and a space before it.
    for (const auto& file : files) {
        SCOPED_TRACE(file.markerLine);
        // The key says closedown although the English warning shows close. The lookup key is thus
        // separate from the text shown, and changing it would lose the translation in existing
        // language files.
        testsupport::WriteFile(system + "deutsch.lng",
            "[WordList#PrefForm]\r\nVistrello will automatically closedown after each cycle!=Vistrello endet nach jedem Wechsel!\r\n"
                + std::string(file.markerLine) + "\r\n");
        // A new lookup for each round, so that nothing read from the previous version of the file
        // is reused.
        TextLookup german(system);
        german.SetLanguage("deutsch");
        const std::string warning = CloseImmediatelyWarning(german);
        // The line breaks belong to the warning and not to the translated text, so they have to
        // remain around it.
        EXPECT_NE(warning.find("\nVistrello endet nach jedem Wechsel!\n\n"), std::string::npos) << warning;
        EXPECT_TRUE(warning.ends_with(file.shown)) << warning;
    }
}

} // namespace
