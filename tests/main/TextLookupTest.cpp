#include "main/logic/TextLookup.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

TEST(TranslateText, LooksUpTheCurrentLanguageFile)
{
    const std::string system = testsupport::MakeFolder("System");
    testsupport::WriteFile(system + "Deutsch.lng",
        "[WordList#MainForm]\r\n"
        "sec = Sek \r\n"
        "vistrello - cycling...=Vistrello - Wechsel...\r\n"
        "&Add=\r\n"
        "[WordList#PrefForm]\r\n"
        "of=von\r\n");
    TextLookup lookup(system);
    const struct {
        const char* language;
        const char* english;
        std::string_view window;
        const char* expected;
    } cases[] = {
        {"Deutsch", "sec", kMainForm, "Sek"},                                       // blanks trimmed
        {"Deutsch", "Vistrello - Cycling...", kMainForm, "Vistrello - Wechsel..."}, // key in other case
        {"Deutsch", "&Add", kMainForm, "&Add"},                                     // empty value
        {"Deutsch", "of", kMainForm, "of"},                                         // other window's section
        {"Deutsch", "of", kPrefForm, "von"},
        {"Deutsch", "C&lose      ", kMainForm, "C&lose"},                           // missing key loses trailing blanks
        {"Klingon", "sec", kMainForm, "sec"},                                       // missing file
        {"", "Preview", kPreviewForm, "Preview"},                                   // no language yet
    };
    for (const auto& c : cases) {
        lookup.SetLanguage(c.language);
        EXPECT_EQ(lookup.TranslateText(c.english, c.window), c.expected) << c.language << " / " << c.english;
    }
}

TEST(TranslateText, ReadsTheFileAfreshOnEveryCall)
{
    const std::string system = testsupport::MakeFolder("System");
    TextLookup lookup(system);
    lookup.SetLanguage("Deutsch");
    EXPECT_EQ(lookup.TranslateText("sec", kMainForm), "sec");
    testsupport::WriteFile(system + "Deutsch.lng", "[WordList#MainForm]\r\nsec=Sek\r\n");
    EXPECT_EQ(lookup.TranslateText("sec", kMainForm), "Sek");
}

} // namespace
