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

QAction* Command(const QObject& window, const char* name)
{
    return Named<QAction>(window, name);
}

// What a menu holds, in order: object names, "-" for separators, and a
// submenu as its object name.
std::vector<std::string> MenuItems(const QMenu* menu)
{
    std::vector<std::string> items;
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

class MainCommandsTest : public testing::Test {
protected:
    QApplication& m_application = testsupport::EnsureQApplication();
    QMainWindow window;
    MainCommands commands{window};

    void SetUp() override { commands.FillMenuBar(*window.menuBar()); }
};

struct CommandCase {
    const char* Name;
    const char* Caption;
    QKeySequence Shortcut;
    bool Enabled;
};

TEST_F(MainCommandsTest, CommandsCarryTheirCaptionsShortcutsAndFirstStates)
{
    const CommandCase cases[] = {
        {"actSave1", "&Save FileList...", QKeySequence(Qt::CTRL | Qt::Key_S), true},
        {"actLoad1", "L&oad FileList...", QKeySequence(Qt::CTRL | Qt::Key_L), true},
        {"actClose1", "C&lose      ", QKeySequence(Qt::CTRL | Qt::Key_Q), true},
        {"actAdd1", "&Add", QKeySequence(Qt::CTRL | Qt::Key_A), true},
        {"actAddFolder1", "Add &Folder", {}, true},
        {"actDelete1", "&Delete selected", QKeySequence(Qt::Key_Delete), true},
        {"actClearNonExisting1", "C&lear non existing              ", {}, true},
        {"actPreview1", "&Preview", QKeySequence(Qt::Key_F2), true},
        {"actSetAsWallPaper1", "Set as &Wallpaper", QKeySequence(Qt::SHIFT | Qt::Key_F9), false},
        {"actEditImage1", "&Edit Image       ", {}, false},
        {"actCreateScreensaver1", "&Create Screensaver", {}, true},
        {"actDisableCycling1", "&Disable auto cycling", {}, true},
        {"actShowTray1", "Show &Tray", {}, true},
        {"actPreferences1", "&Preferences", QKeySequence(Qt::Key_F4), true},
        {"Action1", "Visit &Website...          ", {}, true},
        {"actContents1", "&Contents...          ", QKeySequence(Qt::Key_F1), true},
        {"actAbout1", "&About", {}, true},
        {"actCycle1", "&Cycle!", QKeySequence(Qt::Key_F9), true},
        {"miShow1", "S&how", {}, true},
        {"miClear1", "Cl&ear All", {}, true},
        {"miSetaswallpaper1", "&Set as wallpaper", QKeySequence(Qt::SHIFT | Qt::Key_F9), false},
        {"Deletecurrentwallpaper1", "Delete current &wallpaper", QKeySequence(Qt::CTRL | Qt::Key_Delete), true},
        {"miPreview1", "&Preview", QKeySequence(Qt::Key_F2), true},
        {"miStartwithWindows1", "&Start at login", {}, true},
        {"Cycle1", "&Cycle!", QKeySequence(Qt::Key_F9), true},
        {"miPrevious1", "&Previous", {}, false},
        {"Close1", "C&lose", QKeySequence(Qt::CTRL | Qt::Key_Q), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QAction* action = Command(window, c.Name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), Q(c.Caption));
        EXPECT_EQ(action->shortcut(), c.Shortcut);
        EXPECT_EQ(action->isEnabled(), c.Enabled);
    }
}

TEST_F(MainCommandsTest, MenusHoldTheirItemsInOrder)
{
    const std::vector<std::pair<std::string, std::vector<std::string>>> menuBar{
        {"&File", {"actSave1", "actLoad1", "-", "actClose1"}},
        {"&Edit", {"actAdd1", "actAddFolder1", "actDelete1", "actClearNonExisting1"}},
        {"&Tools", {"actPreview1", "actSetAsWallPaper1", "-", "actEditImage1", "-", "actCreateScreensaver1"}},
        {"&Options", {"actDisableCycling1", "actShowTray1", "miStartwithWindows1", "-", "actPreferences1", "miSetLanguage1"}},
        {"&Help", {"Action1", "actContents1", "-", "actAbout1"}},
    };
    const QList<QAction*> menus = window.menuBar()->actions();
    ASSERT_EQ(menus.size(), static_cast<qsizetype>(menuBar.size()));
    for (std::size_t i = 0; i < menuBar.size(); ++i) {
        EXPECT_EQ(menus[i]->text().toStdString(), menuBar[i].first);
        EXPECT_EQ(MenuItems(menus[i]->menu()), menuBar[i].second);
    }

    EXPECT_EQ(MenuItems(Named<QMenu>(window, "pmMenu1")),
        (std::vector<std::string>{"miShow1", "-", "actAdd1", "actAddFolder1", "actDelete1", "miClear1",
            "actClearNonExisting1", "-", "miSetaswallpaper1", "Deletecurrentwallpaper1", "miPreview1", "-", "actSave1",
            "actLoad1", "-", "Options1", "Cycle1", "miPrevious1", "-", "Close1"}));
    EXPECT_EQ(Named<QMenu>(window, "pmMenu1")->defaultAction(), Command(window, "miShow1"));
    EXPECT_EQ(MenuItems(Named<QMenu>(window, "Options1")),
        (std::vector<std::string>{"actDisableCycling1", "actShowTray1", "miStartwithWindows1", "-", "actPreferences1",
            "miSetLanguage1", "-", "actCreateScreensaver1"}));
}

TEST_F(MainCommandsTest, RetranslateTakesEveryCaptionFromTheLanguageFile)
{
    const std::string system = testsupport::MakeFolder("System");
    testsupport::WriteFile(system + "Deutsch.lng",
        "[WordList#MainForm]\r\n&File=&Datei\r\n&Cycle!=&Wechseln!\r\nS&how=&Zeigen\r\n&Hide=&Verbergen\r\n"
        "Set &Language=&Sprache\r\n&Options=&Optionen\r\n");
    TextLookup text(system);
    text.SetLanguage("Deutsch");
    commands.Retranslate(LookupIn(text));

    EXPECT_EQ(commands[Menu::File].title(), Q("&Datei"));
    EXPECT_EQ(commands[Command::actCycle1].text(), Q("&Wechseln!"));
    EXPECT_EQ(commands[Command::Cycle1].text(), Q("&Wechseln!"));
    EXPECT_EQ(commands[Menu::Options1].title(), Q("&Optionen"));
    EXPECT_EQ(commands[Menu::Options].title(), Q("&Optionen"));
    EXPECT_EQ(commands[Menu::miSetLanguage1].title(), Q("&Sprache"));
    // A caption without a translation stays English, less its trailing blanks.
    EXPECT_EQ(commands[Command::actClose1].text(), Q("C&lose"));
    EXPECT_EQ(commands[Command::actAdd1].text(), Q("&Add"));

    commands.SetWindowShown(true);
    EXPECT_EQ(commands[Command::miShow1].text(), Q("&Verbergen"));
    commands.SetWindowShown(false);
    EXPECT_EQ(commands[Command::miShow1].text(), Q("&Zeigen"));
}

} // namespace
