/*
 * Checks the window's commands and menus as they stand right after construction, then their
 * captions after a change of language. The fixture builds the commands on a bare main window and
 * fills its menu bar before each test. The first two tests find actions and menus by object name,
 * so renaming an object breaks them even if the user sees no difference. The last one goes through
 * the typed index of MainCommands and feeds it a small language file written for the purpose.
 */
#include "main/ui/MainCommands.h"

#include "main/logic/TextLookup.h"
#include "main/ui/LanguageCaptions.h"
#include "tests/support/QtApplication.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::Named;
using testsupport::Q;

// This function shares its name with the Command in Command::actCycle1 further down. Both work,
// because a name in front of :: is looked up among types and namespaces only and the function is
// passed over.
QAction* Command(const QObject& window, const char* name)
{
    return Named<QAction>(window, name);
}

// What a menu holds, in order: object names, "-" for separators, and a
// submenu as its object name.
std::vector<std::string> MenuItems(const QMenu* menu)
{
    std::vector<std::string> items;
    // Separators are tested first. For a submenu the name is taken from the menu, not from the
    // action that opens it, so the expected lists name menus such as miRecent1.
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            items.push_back("-");
        else if (action->menu())
            items.push_back(action->menu()->objectName().toStdString());
        else
            items.push_back(action->objectName().toStdString());
    }
    return items;
}

// The commands are built on the window, so it has to be declared first; it is then also destroyed
// last.
class MainCommandsTest : public testing::Test {
protected:
    QApplication& m_application = testsupport::EnsureQApplication();
    QMainWindow window;
    MainCommands commands{window};

    void SetUp() override { commands.FillMenuBar(*window.menuBar()); }
};

// Captions are the language files' business: every one must have its
// English.lng key (LanguageFilesTest). Here: the keys and states each command
// starts with.
struct CommandCase {
    const char* Name;
    // An empty sequence, written {} in the table, means that the command must have no shortcut.
    QKeySequence Shortcut;
    bool Checkable;
    bool Enabled;
};

TEST_F(MainCommandsTest, CommandsCarryTheirShortcutsAndFirstStates)
{
    // Some keys appear twice, as F2 does for actPreview1 and miPreview1: these are separate
    // actions, and each must carry the key itself.
    const CommandCase cases[] = {
        {"actSave1", QKeySequence(Qt::CTRL | Qt::Key_S), false, true},
        {"actLoad1", QKeySequence(Qt::CTRL | Qt::Key_L), false, true},
        {"actClose1", QKeySequence(Qt::ALT | Qt::Key_F4), false, true},
        {"actAdd1", QKeySequence(Qt::CTRL | Qt::Key_A), false, true},
        {"actAddFolder1", {}, false, true},
        {"actDelete1", QKeySequence(Qt::Key_Delete), false, true},
        {"actClearNonExisting1", {}, false, true},
        {"actPreview1", QKeySequence(Qt::Key_F2), true, true},
        {"actSetAsWallPaper1", QKeySequence(Qt::Key_Enter), false, false},
        {"actEditImage1", {}, false, false},
        {"actCreateScreensaver1", {}, false, true},
        {"actDisableCycling1", {}, true, true},
        {"actShowTray1", {}, true, true},
        {"actPreferences1", QKeySequence(Qt::Key_F4), false, true},
        {"Action1", {}, false, true},
        {"actContents1", QKeySequence(Qt::Key_F1), false, true},
        {"actAbout1", {}, false, true},
        {"actCycle1", QKeySequence(Qt::Key_F9), false, true},
        {"miShow1", {}, false, true},
        {"miClear1", {}, false, true},
        {"miSetaswallpaper1", QKeySequence(Qt::Key_Enter), false, false},
        {"Deletecurrentwallpaper1", QKeySequence(Qt::CTRL | Qt::Key_Delete), false, true},
        {"miPreview1", QKeySequence(Qt::Key_F2), true, true},
        {"miStartwithWindows1", {}, true, true},
        {"Cycle1", QKeySequence(Qt::Key_F9), false, true},
        {"miPrevious1", {}, false, false},
        {"Close1", QKeySequence(Qt::ALT | Qt::Key_F4), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QAction* action = Command(window, c.Name);
        // A missing name has to end the test here, since the lines below use the pointer.
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->shortcut(), c.Shortcut);
        EXPECT_EQ(action->isCheckable(), c.Checkable);
        EXPECT_EQ(action->isEnabled(), c.Enabled);
    }
}

TEST_F(MainCommandsTest, MenusHoldTheirItemsInOrder)
{
    const std::vector<std::pair<std::string, std::vector<std::string>>> menuBar{
        {"&File", {"actSave1", "actLoad1", "-", "actClose1"}},
        {"&Edit", {"actAdd1", "actAddFolder1", "actDelete1", "actClearNonExisting1"}},
        {"&Tools", {"actPreview1", "actSetAsWallPaper1", "miRecent1", "-", "actEditImage1", "-", "actCreateScreensaver1"}},
        {"&Options", {"actDisableCycling1", "actShowTray1", "-", "actPreferences1"}},
        {"&Help", {"Action1", "actContents1", "-", "actAbout1"}},
    };
    const QList<QAction*> menus = window.menuBar()->actions();
    // The sizes must agree before the loop, which indexes both lists with the same i.
    ASSERT_EQ(menus.size(), static_cast<qsizetype>(menuBar.size()));
    for (std::size_t i = 0; i < menuBar.size(); ++i) {
        EXPECT_EQ(menus[i]->text().toStdString(), menuBar[i].first);
        EXPECT_EQ(MenuItems(menus[i]->menu()), menuBar[i].second);
    }

    // This menu isn't on the menu bar, so it is found through the window. It shares some entries
    // with the bar, such as actAdd1, and has others of its own, such as miClear1.
    EXPECT_EQ(MenuItems(Named<QMenu>(window, "pmMenu1")),
        (std::vector<std::string>{"miShow1", "-", "actAdd1", "actAddFolder1", "actDelete1", "miClear1",
            "actClearNonExisting1", "-", "miSetaswallpaper1", "Deletecurrentwallpaper1", "miPreview1", "-", "actSave1",
            "actLoad1", "-", "Options1", "Cycle1", "miPrevious1", "miRecent1", "-", "Close1"}));
    EXPECT_EQ(Named<QMenu>(window, "pmMenu1")->defaultAction(), Command(window, "miShow1"));
    EXPECT_EQ(MenuItems(Named<QMenu>(window, "Options1")),
        (std::vector<std::string>{"actDisableCycling1", "actShowTray1", "miStartwithWindows1", "-", "actPreferences1",
            "miSetLanguage1", "-", "actCreateScreensaver1"}));
}

TEST_F(MainCommandsTest, RetranslateTakesEveryCaptionFromTheLanguageFile)
{
    const std::string system = testsupport::MakeFolder("System");
    // Keys are the English captions with their ampersands. The file's name without .lng is what
    // SetLanguage takes, and close and add are left out so that the fallback to English can be
    // checked.
    testsupport::WriteFile(system + "Deutsch.lng",
        "[WordList#MainForm]\r\n&File=&Datei\r\n&Cycle!=&Wechseln!\r\nS&how=&Zeigen\r\n&Hide=&Verbergen\r\n"
        "Set &Language=&Sprache\r\n&Options=&Optionen\r\n");
    TextLookup text(system);
    text.SetLanguage("Deutsch");
    commands.Retranslate(LookupIn(text));

    EXPECT_EQ(commands[Menu::File].title(), Q("&Datei"));
    // One key can serve several places: "&Cycle!" is expected on two commands and "&Options" on
    // two menus.
    EXPECT_EQ(commands[Command::actCycle1].text(), Q("&Wechseln!"));
    EXPECT_EQ(commands[Command::Cycle1].text(), Q("&Wechseln!"));
    EXPECT_EQ(commands[Menu::Options1].title(), Q("&Optionen"));
    EXPECT_EQ(commands[Menu::Options].title(), Q("&Optionen"));
    EXPECT_EQ(commands[Menu::miSetLanguage1].title(), Q("&Sprache"));
    // A caption without a translation stays English, less its trailing blanks.
    EXPECT_EQ(commands[Command::actClose1].text(), Q("C&lose"));
    EXPECT_EQ(commands[Command::actAdd1].text(), Q("&Add"));

    // miShow1 has two captions, picked by the window's state. A shown window offers "&Hide" and a
    // hidden one "S&how", and both must come out translated even though the switch happens after
    // Retranslate.
    commands.SetWindowShown(true);
    EXPECT_EQ(commands[Command::miShow1].text(), Q("&Verbergen"));
    commands.SetWindowShown(false);
    EXPECT_EQ(commands[Command::miShow1].text(), Q("&Zeigen"));
}

} // namespace
