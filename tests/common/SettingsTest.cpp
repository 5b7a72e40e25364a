/*
 * Checks the settings keys against an INI file in a test folder: which default a reader gets,
 * which spelling is written back, and how size indexes and number texts are converted. A key holds
 * a separate default for each reader, and Settings::Read picks one by its Reader argument when the
 * file has no value. The conversion tests pin the fallbacks, because bad text or an index outside
 * the list gives a usual value and no error.
 */
#include "common/Settings.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

using Settings::Reader;

namespace {

TEST(Settings, DefaultsPerReaderOnAnEmptyFile)
{
    const platform::IniFile ini(testsupport::MakeFolder("s") + "Settings.ini");
    // An empty optional means that the key has no default for that reader, so Read is not called
    // for it. Readers may differ on the same key: StretchSmaller is true for Preferences alone,
    // and SaveImage is true for Main but false for Preferences.
    struct Row {
        const Settings::BoolKey& key;
        std::optional<bool> main, prefs, saver;
    };
    const Row rows[] = {
        {Settings::DisableCycling, false, false, std::nullopt},
        {Settings::ShowTray, true, true, std::nullopt},
        {Settings::Random, true, true, true},
        {Settings::GreyScale, false, false, std::nullopt},
        {Settings::StretchLarger, true, true, true},
        {Settings::StretchSmaller, false, true, false},
        {Settings::UseMask, false, std::nullopt, std::nullopt},
        {Settings::ShowImages, true, true, std::nullopt},
        {Settings::SaveImage, true, false, std::nullopt},
        {Settings::CloseImmediately, false, false, std::nullopt},
        {Settings::DisableStartupCheck, false, std::nullopt, std::nullopt},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.key.mainDefault, r.main) << r.key.name;
        EXPECT_EQ(r.key.preferencesDefault, r.prefs) << r.key.name;
        EXPECT_EQ(r.key.screensaverDefault, r.saver) << r.key.name;
        if (r.main) {
            EXPECT_EQ(Settings::Read(ini, r.key, Reader::Main), *r.main) << r.key.name;
        }
        if (r.prefs) {
            EXPECT_EQ(Settings::Read(ini, r.key, Reader::Preferences), *r.prefs) << r.key.name;
        }
        if (r.saver) {
            EXPECT_EQ(Settings::Read(ini, r.key, Reader::Screensaver), *r.saver) << r.key.name;
        }
    }
    EXPECT_EQ(Settings::Read(ini, Settings::Interval, Reader::Main), "600");
    EXPECT_EQ(Settings::Read(ini, Settings::ScreenSaverInterval, Reader::Screensaver), "20");
    EXPECT_EQ(Settings::Read(ini, Settings::ScreenSaverInterval, Reader::Preferences), "20");
    EXPECT_EQ(Settings::Read(ini, Settings::CurrIndex, Reader::Main), 0);
    EXPECT_EQ(Settings::Read(ini, Settings::CurrLanguage, Reader::Main), "english");
    EXPECT_EQ(Settings::ListPathDefault("/x/System/"), "/x/System/Files.vrl");
}

// Main's default is false, so the true can only come from the Greyscale line in the file. Writing
// the key must replace that line; a second line in another spelling would break the exact
// comparison.
TEST(Settings, GreyscaleSpellingsNameOneKey)
{
    platform::IniFile ini(testsupport::MakeFolder("s") + "Settings.ini");
    ini.WriteBool("Options", "Greyscale", true);
    EXPECT_TRUE(Settings::Read(ini, Settings::GreyScale, Reader::Main));
    Settings::Write(ini, Settings::GreyScale, false);
    EXPECT_EQ(testsupport::ReadFile(ini.FileName()), "[Options]\r\nGreyscale=0\r\n");
}

TEST(Settings, SizeList)
{
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(Settings::SizeFromIndex(0), (Settings::ScreenSize{800, 600}));
    EXPECT_EQ(Settings::SizeFromIndex(2), (Settings::ScreenSize{1052, 864}));
    EXPECT_EQ(Settings::SizeFromIndex(3), (Settings::ScreenSize{1280, 1024}));
    for (int outside : {-1, 4, 1000})
        EXPECT_EQ(Settings::SizeFromIndex(outside), (Settings::ScreenSize{1024, 768})) << outside;
    // The way back has a fallback too: 1920 x 1080 is not in the list and gives index 1.
    EXPECT_EQ(Settings::PreferencesSizeIndex({1280, 1024}), 3);
    EXPECT_EQ(Settings::PreferencesSizeIndex({1920, 1080}), 1);
    EXPECT_EQ(Settings::SizeText({1052, 864}), "1052x864");
}

// strict accepts an optional sign and digits that fit an int, with nothing before or after them.
// interval builds on it: text that does not convert gives 600 and a negative number gives 0, so
// "-5" is -5 in one column and 0 in the other.
TEST(Settings, StrictConversionOfNumberText)
{
    const struct {
        const char* text;
        std::optional<int> strict;
        int interval;
    } cases[] = {
        {"600", 600, 600}, {"0", 0, 0}, {"+5", 5, 5}, {"-5", -5, 0}, {"", std::nullopt, 600}, {" 5", std::nullopt, 600},
        {"5s", std::nullopt, 600}, {"0x10", std::nullopt, 600}, {"2147483647", 2147483647, 2147483647},
        {"2147483648", std::nullopt, 600}, {"-", std::nullopt, 600}, {"+-1", std::nullopt, 600},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Settings::StrictToInt(c.text), c.strict) << '"' << c.text << '"';
        EXPECT_EQ(Settings::IntervalSeconds(c.text), c.interval) << '"' << c.text << '"';
    }
}

} // namespace
