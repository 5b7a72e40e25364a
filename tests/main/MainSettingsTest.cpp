/*
 * Exercises MainSettingsStore against a real Settings.ini in a test folder. Each test puts text in
 * the file or calls setters, then compares the held values, the bytes left on disk and the effects
 * that RecordingEffects noted as strings. The three are checked apart because a setting may change
 * one of them without the others.
 */
#include "main/logic/MainSettings.h"

#include "platform/ini/IniFile.h"
#include "tests/support/RecordingEffects.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using testsupport::RecordingEffects;

class MainSettingsTest : public testing::Test {
protected:
    std::string path = testsupport::MakeFolder("System") + "Settings.ini";
    // The store works on ini and effects, and ini is opened on path, so the members have to stay
    // in this order.
    platform::IniFile ini{path};
    RecordingEffects effects;
    MainSettingsStore store{ini, effects};
};

TEST_F(MainSettingsTest, FreshFileLoadsDefaultsAndWritesBackThreeKeys)
{
    store.LoadSettings();
    const auto& v = store.Values();
    EXPECT_FALSE(v.DisableCycling);
    EXPECT_TRUE(v.ShowTray);
    EXPECT_TRUE(v.Random);
    EXPECT_FALSE(v.Wallpaper.GreyScale);
    EXPECT_TRUE(v.Wallpaper.StretchLarger);
    EXPECT_FALSE(v.Wallpaper.StretchSmaller);
    EXPECT_FALSE(v.Wallpaper.UseMask);
    EXPECT_TRUE(v.ShowImages);
    EXPECT_TRUE(v.SaveImage);
    EXPECT_EQ(v.Interval, 600);
    // The list is compared whole, so the order of the effects counts too, with the start delay
    // asked for last.
    EXPECT_EQ(effects.calls, (std::vector<std::string>{"cycling-disabled=0", "tray=1", "interval=600", "start-delay"}));
    EXPECT_EQ(testsupport::ReadFile(path), "[Options]\r\nDisableCycling=0\r\nShowTray=1\r\nGreyScale=0\r\n");
    EXPECT_TRUE(v.Wallpaper.KeepAspect) << "proportions kept when the key is absent";
    EXPECT_FALSE(v.Wallpaper.BlackBars);

    // Both values are the opposite of the defaults checked above, so a key that was not read would
    // show.
    testsupport::WriteFile(path, "[Options]\r\nKeepAspect=0\r\nBlackBars=1\r\n");
    store.LoadSettings();
    EXPECT_FALSE(store.Values().Wallpaper.KeepAspect);
    EXPECT_TRUE(store.Values().Wallpaper.BlackBars);
}

TEST_F(MainSettingsTest, StartDelayRule)
{
    // With cycling on, the delay is requested whatever the interval. With cycling off it takes
    // more than 60: 61 is delayed, 60 is not.
    const struct {
        const char* disable;
        const char* interval;
        bool delayed;
    } cases[] = {{"0", "600", true}, {"0", "5", true}, {"1", "61", true}, {"1", "60", false}, {"1", "0", false}};
    for (const auto& c : cases) {
        testsupport::WriteFile(path, std::string("[Options]\r\nDisableCycling=") + c.disable + "\r\nInterval=" + c.interval + "\r\n");
        // The recorder keeps adding across loads, so an old start-delay would otherwise count for
        // the next case.
        effects.calls.clear();
        store.LoadSettings();
        const bool delayed = !effects.calls.empty() && effects.calls.back() == "start-delay";
        EXPECT_EQ(delayed, c.delayed) << c.disable << " " << c.interval;
    }
}

TEST_F(MainSettingsTest, DamagedIntervalKeepsGoingWithTheDefaultAndLeavesTheFile)
{
    // Empty, not a number, and too large for 32 bits: each falls back to 600.
    for (const char* bad : {"", "ten", "99999999999"}) {
        const std::string text = std::string("[Options]\r\nInterval=") + bad + "\r\n";
        testsupport::WriteFile(path, text);
        store.LoadSettings();
        EXPECT_EQ(store.Values().Interval, 600) << bad;
        // The section line with its line end is 11 characters, so substr(11) is the Interval line
        // alone. The rest of the file may change, as loading writes other keys.
        EXPECT_NE(testsupport::ReadFile(path).find(text.substr(11)), std::string::npos);
    }
    // A negative number can be read, so it is raised to 0 instead of being replaced by 600.
    testsupport::WriteFile(path, "[Options]\r\nInterval=-30\r\n");
    store.LoadSettings();
    EXPECT_EQ(store.Values().Interval, 0);
}

TEST_F(MainSettingsTest, CreationSettings)
{
    testsupport::WriteFile(path, "[Options]\r\nRes1=2\r\nRes2=7\r\nCurrIndex=4\r\nCloseImmediately=1\r\n");
    EXPECT_TRUE(store.ReadCreationSettings());
    // Res1=2 picks 1052x864 from the size list, while 7 lies outside it and falls back to
    // 1024x768.
    EXPECT_EQ(store.Values().Wallpaper.LargerThan, (Settings::ScreenSize{1052, 864}));
    EXPECT_EQ(store.Values().Wallpaper.SmallerThan, (Settings::ScreenSize{1024, 768}));
    EXPECT_EQ(store.Values().CurrIndex, 4);
}

TEST_F(MainSettingsTest, SettersHoldWriteAndApply)
{
    store.SetDisableCycling(true);
    store.SetShowTray(false);
    store.SetGreyScale(true);
    store.SetRandom(false);
    store.SetStretchSmaller(true);
    // Random and StretchSmaller were set too but are absent here: their setters change the held
    // value and leave the file alone.
    EXPECT_EQ(testsupport::ReadFile(path), "[Options]\r\nDisableCycling=1\r\nShowTray=0\r\nGreyScale=1\r\n");
    EXPECT_FALSE(store.Values().Random);
    EXPECT_TRUE(store.Values().Wallpaper.StretchSmaller);
    EXPECT_EQ(effects.calls, (std::vector<std::string>{"cycling-disabled=1", "tray=0"}));
}

} // namespace
