/*
 * Runs the screen saver's session against real files. Each test writes a list and Settings.ini
 * into a fresh System folder, hands that folder to FormCreate through the registry values, then
 * reads back the session's state or asks NextPicture for one picture after another. FormCreate
 * ends in one of three ways here: nullopt when the show can start, a message when it is refused,
 * and an exception when the list or the interval cannot be read. The files have to be in place
 * before FormCreate is called.
 */
#include "screensaver/logic/SaverSession.h"

#include "tests/support/Lists.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A System folder with Settings.ini and, unless told otherwise, a Files.vrl
// of the given pictures.
class SaverSessionTest : public testing::Test {
public:
    // A fresh System folder each time, so table cases start clean.
    void SetUp() override { m_registry.SystemFolder = testsupport::MakeFolder("System" + std::to_string(m_folders++)); }

    // Used as a plain prefix for file names, with no separator added, so the value has to end with
    // '/'.
    std::string Folder() const { return m_registry.SystemFolder; }
    // Adds the section header itself, so callers pass bare key=value lines, each ended by \r\n.
    void Settings(const std::string& options) { testsupport::WriteFile(Folder() + "Settings.ini", "[Options]\r\n" + options); }
    void List(const std::vector<std::string>& pictures, const std::string& name = "Files.vrl")
    {
        testsupport::WriteListOf(Folder() + name, pictures);
    }

    Saver::RegistryValues m_registry;
    Saver::SaverSession m_session;
    // Goes up with each SetUp on the same fixture: gtest's own call makes System0, the first table
    // case System1.
    int m_folders = 0;
};

TEST_F(SaverSessionTest, RefusalsInOrder)
{
    // Where several checks would fail, the expected message shows which comes first: a missing
    // folder has no list file either, yet the folder's message is wanted.
    const struct {
        const char* name;
        std::function<void(SaverSessionTest&)> prepare;
        std::string_view expected;
    } cases[] = {
        {"registry gave nothing", [](SaverSessionTest& t) { t.m_registry.SystemFolder = "/"; }, Saver::kCouldNotFindSystem},
        {"folder missing", [](SaverSessionTest& t) { t.m_registry.SystemFolder += "gone/"; }, Saver::kCouldNotFindSystem},
        {"folder is a file",
            [](SaverSessionTest& t) {
                testsupport::WriteFile(t.Folder() + "file", "x");
                // The path exists but leads to a regular file, so existence alone must not pass
                // for a System folder.
                t.m_registry.SystemFolder += "file/";
            },
            Saver::kCouldNotFindSystem},
        {"no Files.vrl", [](SaverSessionTest&) {}, Saver::kNoListFile},
        // "List" names another file, but the test looks for the default name.
        {"only another list",
            [](SaverSessionTest& t) {
                t.List({"/a.bmp", "/b.bmp"}, "Other.vrl");
                t.Settings("List=" + t.Folder() + "Other.vrl\r\n");
            },
            Saver::kNoListFile},
        {"empty list", [](SaverSessionTest& t) { t.List({}); }, Saver::kTooFewPictures},
        {"one picture", [](SaverSessionTest& t) { t.List({"/a.bmp"}); }, Saver::kTooFewPictures},
        {"List names a missing file",
            [](SaverSessionTest& t) {
                // The default list holds enough pictures, so the refusal comes from the list that
                // List names: a missing file counts as too few pictures, with no falling back to
                // Files.vrl.
                t.List({"/a.bmp", "/b.bmp"});
                t.Settings("List=" + t.Folder() + "Missing.vrl\r\n");
            },
            Saver::kTooFewPictures},
        // Left empty by a failed save of the main program.
        {"List empty",
            [](SaverSessionTest& t) {
                t.List({"/a.bmp", "/b.bmp"});
                // A List key that is present but empty differs from an absent one, with which the
                // two pictures of Files.vrl would be accepted.
                t.Settings("List=\r\n");
            },
            Saver::kTooFewPictures},
    };
    for (const auto& c : cases) {
        SetUp();
        c.prepare(*this);
        // A session of its own for each case, so nothing loaded for an earlier case can decide
        // this one.
        Saver::SaverSession session;
        EXPECT_EQ(session.FormCreate(m_registry), std::optional<std::string>(c.expected)) << c.name;
    }
}

TEST_F(SaverSessionTest, ShowsTheListNamedByListAndReadsItsSettings)
{
    // Files.vrl must exist although it is not shown, since its absence alone refuses the start. It
    // has two pictures against three in Other.vrl, so the count tells which list was loaded.
    List({"/x/default1.bmp", "/x/default2.bmp"});
    List({"/y/one.jpg", "/y/two.png", "/y/three.bmp"}, "Other.vrl");
    // Random, both stretch switches, the interval and CurrIndex differ from what
    // DefaultsWithoutSettings expects, so a key that went unread would show. KeepAspect=1 equals
    // its default.
    Settings("List=" + Folder() + "Other.vrl\r\nRandom=0\r\nStretchLarger=0\r\nStretchSmaller=1\r\nRes1=3\r\nRes2=0\r\n"
        "ScreenSaverInterval=5\r\nCurrIndex=1\r\nKeepAspect=1\r\n");
    ASSERT_EQ(m_session.FormCreate(m_registry), std::nullopt);
    ASSERT_EQ(m_session.List().Count(), 3u);
    EXPECT_EQ(m_session.List().At(0).Info.FullPath, "/y/one.jpg");
    EXPECT_FALSE(m_session.Random());
    EXPECT_FALSE(m_session.Stretching().StretchLarger);
    EXPECT_TRUE(m_session.Stretching().StretchSmaller);
    EXPECT_TRUE(m_session.Stretching().KeepAspect);
    // Res1 and Res2 hold codes, not pixels: 3 stands for 1280x1024 and 0 for 800x600.
    EXPECT_EQ(m_session.Stretching().LargerThan, (Saver::ScreenSize{1280, 1024}));
    EXPECT_EQ(m_session.Stretching().SmallerThan, (Saver::ScreenSize{800, 600}));
    EXPECT_EQ(m_session.TimerIntervalMs(), 5000);
    EXPECT_EQ(m_session.Position(), 1);
}

TEST_F(SaverSessionTest, DefaultsWithoutSettings)
{
    List({"/a.bmp", "/b.bmp"});
    ASSERT_EQ(m_session.FormCreate(m_registry), std::nullopt);
    EXPECT_TRUE(m_session.Random());
    EXPECT_TRUE(m_session.Stretching().StretchLarger);
    EXPECT_FALSE(m_session.Stretching().StretchSmaller);
    EXPECT_TRUE(m_session.Stretching().KeepAspect) << "proportions kept when the key is absent";
    EXPECT_EQ(m_session.Stretching().LargerThan, (Saver::ScreenSize{1024, 768}));
    EXPECT_EQ(m_session.TimerIntervalMs(), 20000);
    EXPECT_EQ(m_session.Position(), 0);
}

TEST_F(SaverSessionTest, BadIntervalFailsAfterTheListIsRead)
{
    List({"/a.bmp", "/b.bmp"});
    // The text has to be a number as a whole: "5s" is not taken as 5. An empty value fails too,
    // while an absent key gives 20 seconds, and 99999999999 does not fit a 32-bit integer.
    for (const char* text : {"abc", "", "5s", "0x10", "99999999999"}) {
        Settings(std::string("ScreenSaverInterval=") + text + "\r\n");
        Saver::SaverSession session;
        try {
            session.FormCreate(m_registry);
            ADD_FAILURE() << "no failure for '" << text << "'";
        } catch (const Saver::InvalidIntegerError& error) {
            EXPECT_EQ(error.what(), "'" + std::string(text) + "' is not a valid integer value");
        }
        // The exception leaves the loaded list in the session.
        EXPECT_EQ(session.List().Count(), 2u);
    }
}

TEST_F(SaverSessionTest, DamagedListFailsWithTheReadersMessage)
{
    // The file exists, so this is not the kNoListFile refusal: unreadable content comes out of
    // FormCreate as an exception.
    testsupport::WriteFile(Folder() + "Files.vrl", "not a list");
    try {
        m_session.FormCreate(m_registry);
        ADD_FAILURE() << "no failure";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Unable to load tree structure, not enough data available.");
    }
}

// Calls NextPicture once for each tick. A tick without a new picture is recorded as "(stays)", so
// the result always has as many entries as there were ticks.
std::vector<std::string> ShownInOrder(Saver::SaverSession& session, int ticks, const Saver::RandomDraw& draw)
{
    std::vector<std::string> shown;
    for (int i = 0; i < ticks; ++i)
        shown.push_back(session.NextPicture(draw).value_or("(stays)"));
    return shown;
}

TEST_F(SaverSessionTest, SequentialOrderFromCurrIndex)
{
    // CurrIndex is the position before the first tick, not the first picture shown: from 0 the
    // ticks give /b, /c, /a and /b again. Four ticks over three pictures make every case wrap
    // round.
    const struct {
        const char* currIndex;
        std::vector<std::string> expected;
    } cases[] = {
        {"0", {"/b", "/c", "/a", "/b"}},
        {"2", {"/a", "/b", "/c", "/a"}},  // the last entry: next is the first
        {"3", {"/a", "/b", "/c", "/a"}},  // beyond the end: the first
        {"99", {"/a", "/b", "/c", "/a"}},
        {"-4", {"/b", "/c", "/a", "/b"}}, // no steps: as position 0
    };
    List({"/a", "/b", "/c"});
    for (const auto& c : cases) {
        Settings(std::string("Random=0\r\nCurrIndex=") + c.currIndex + "\r\n");
        Saver::SaverSession session;
        ASSERT_EQ(session.FormCreate(m_registry), std::nullopt);
        EXPECT_EQ(ShownInOrder(session, 4, nullptr), c.expected) << "CurrIndex " << c.currIndex;
    }
}

TEST_F(SaverSessionTest, TwoEntriesAlternate)
{
    List({"/a", "/b"});
    Settings("Random=0\r\n");
    ASSERT_EQ(m_session.FormCreate(m_registry), std::nullopt);
    EXPECT_EQ(ShownInOrder(m_session, 3, nullptr), (std::vector<std::string>{"/b", "/a", "/b"}));
    // Position is the index of the picture shown last, here /b.
    EXPECT_EQ(m_session.Position(), 1);
}

TEST_F(SaverSessionTest, RandomDrawThatRepeatsKeepsThePicture)
{
    List({"/a", "/b", "/c"});
    ASSERT_EQ(m_session.FormCreate(m_registry), std::nullopt);
    // Traced from position 0: 2 shows /c, the second 2 is the current picture and changes nothing,
    // 0 shows /a, the next 0 stays, 2 shows /c. Each tick takes exactly one number; drawing again
    // after a repeat would shift the order and run past the end of this vector.
    const std::vector<std::size_t> draws{2, 2, 0, 0, 2};
    std::size_t next = 0;
    const Saver::RandomDraw draw = [&](std::size_t count) {
        EXPECT_EQ(count, 3u);
        return draws[next++];
    };
    EXPECT_EQ(ShownInOrder(m_session, 5, draw), (std::vector<std::string>{"/c", "(stays)", "/a", "(stays)", "/c"}));
    EXPECT_EQ(m_session.Position(), 2);
}

TEST(ClockSeededDraw, StaysInRange)
{
    // A count of 1 leaves 0 as the only valid result. Many draws are made because a single one
    // could be in range by chance.
    for (std::size_t count : {1u, 2u, 7u})
        for (int i = 0; i < 50; ++i)
            EXPECT_LT(Saver::ClockSeededDraw(count), count);
}

} // namespace
