// The language pass over the main window and the preferences, the language
// menu, and the restart a language change ends with.

#include "main/app/ProgramRestart.h"
#include "main/app/StartupController.h"
#include "main/logic/Startup.h"
#include "main/ui/ListFilesView.h"
#include "platform/ini/IniFile.h"
#include "platform/system/Paths.h"
#include "platform/system/TickCount.h"
#include "tests/support/Lists.h"
#include "tests/support/MainWindow.h"
#include "tests/support/Pictures.h"
#include "tests/support/QtApplication.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Widgets.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

namespace {

using testsupport::Named;
using testsupport::ProcessEventsUntil;
using testsupport::Q;

// A small language of its own: the blanks of the count labels left out, as
// an INI file loses them anyway.
constexpr const char* kTestLanguage
    = "[Language]\r\nLocale=de\r\n"
      "[WordList#MainForm]\r\n"
      "&File=&Datei\r\n"
      "&Add=Hin&zu\r\n"
      "&Cycle!=&Wechseln!\r\n"
      "Set &Language=&Sprache\r\n"
      "&Disable auto cycling=Wechsel &aus\r\n"
      "Filename=Dateiname\r\n"
      "There are=Es sind\r\n"
      "files listed:=Dateien:\r\n"
      "S&how=&Zeigen\r\n"
      "&Hide=&Verbergen\r\n"
      "Vistrello has to be restarted in order to change the Language.=Neustart n\xC3\xB6tig.\r\n"
      "[WordList#PrefForm]\r\n"
      "Basic Options=Grundlegendes\r\n"
      "&Random Image=&Zufall\r\n"
      "Cycle Interval:=Intervall:\r\n"
      "minutes=Minuten\r\n"
      "sec till next cycle=Sek. bis zum Wechsel\r\n"
      "--=~~\r\n"
      "January=Januar\r\n"
      "&Delete=&L\xC3\xB6schen\r\n"
      "&Add=&Neu\r\n"
      "&OK=&Gut\r\n";

// The window takes its language while it is created, so tests write the .lng files and the
// settings first and call Create() afterwards.
class LanguageTest : public testsupport::MainWindowFixture {
protected:

    // Replaces the whole settings file, so anything stored before is lost. The name is written
    // just as given, which lets tests try other spellings and languages that do not exist.
    void Remember(const char* language)
    {
        testsupport::WriteFile(m_system + "Settings.ini",
            std::string("[Options]\r\nShowTray=0\r\nDisableCycling=1\r\n[Languages]\r\nCurrLanguage=") + language + "\r\n");
    }

    // Lists the menu in its order, with a star after a checked item, so one comparison covers
    // names, order and check mark.
    static QStringList LanguageItems(const testsupport::MainWindow& window)
    {
        QStringList items;
        for (const QAction* item : Named<QMenu>(window, "miSetLanguage1")->actions())
            items << item->text() + (item->isChecked() ? "*" : "");
        return items;
    }
};

TEST_F(LanguageTest, MainWindowAndPreferencesTakeTheRememberedLanguage)
{
    testsupport::WriteFile(m_system + "Test.lng", kTestLanguage);
    // Differs in case from Test.lng, which must be found all the same.
    Remember("TEST");
    const auto window = Create();

    EXPECT_EQ(Named<QMenu>(*window, "mnuFile1")->title(), Q("&Datei"));
    EXPECT_EQ(Named<QAction>(*window, "actAdd1")->text(), Q("Hin&zu"));
    EXPECT_EQ(Named<QAction>(*window, "actDisableCycling1")->text(), Q("Wechsel &aus"));
    EXPECT_EQ(Named<QMenu>(*window, "miSetLanguage1")->title(), Q("&Sprache"));
    EXPECT_EQ(Named<QAction>(*window, "actSave1")->text(), Q("&Save FileList...")) << "a missing key keeps English";
    EXPECT_EQ(Named<QPushButton>(*window, "btnAdd1")->text(), Q("Hin&zu"));
    EXPECT_EQ(Named<QPushButton>(*window, "btnCycle1")->text(), Q("&Wechseln!"));
    const QAbstractItemModel& model = *Named<ListFilesView>(*window, "vdtListFiles1")->model();
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), Q("Dateiname"));
    // The test language has no entry for this heading, so it stays English beside a translated
    // one.
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), Q("Path"));
    // The keys hold no outer blanks, yet the labels need them around the number: one comes back
    // with a blank at its end, the next with a blank at its start.
    EXPECT_EQ(Named<QLabel>(*window, "lblThereAre1")->text(), Q("Es sind "));
    EXPECT_EQ(Named<QLabel>(*window, "lblFilesListed1")->text(), Q(" Dateien:"));

    // The toolkit's own buttons follow the file's locale.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), Q("Abbrechen"));

    // The tray menu's first item offers what a click does, in the language.
    QAction* show = Named<QAction>(*window, "miShow1");
    EXPECT_EQ(show->text(), Q("&Zeigen"));
    // The item's text must change with show() and hide() themselves; no events are processed in
    // between.
    window->show();
    EXPECT_EQ(show->text(), Q("&Verbergen"));
    window->hide();
    EXPECT_EQ(show->text(), Q("&Zeigen"));

    // A window opened later takes the language when it opens.
    Named<QAction>(*window, "actPreferences1")->trigger();
    auto* options = Named<QDialog>(*window, "frmOptions1");
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(Named<QTabWidget>(*options, "PageControl1")->tabText(0), Q("Grundlegendes"));
    // Another caption without an entry, next to a translated tab.
    EXPECT_EQ(Named<QTabWidget>(*options, "PageControl1")->tabText(1), Q("Screensaver"));
    EXPECT_EQ(Named<QCheckBox>(*options, "chkRandom1")->text(), Q("&Zufall"));
    EXPECT_EQ(Named<QLabel>(*options, "lblInterval1")->text(), Q("Intervall:"));
    EXPECT_EQ(Named<QLabel>(*options, "lblTillNextCycle1")->text(), Q("Sek. bis zum Wechsel"));
    EXPECT_EQ(Named<QComboBox>(*options, "cbxIntervalUnit1")->itemText(1), Q("Minuten"));
    auto* kinds = Named<QComboBox>(*options, "cbList1");
    EXPECT_EQ(kinds->itemText(1), Q("~~")) << "the separators of the kind list are looked up too";
    EXPECT_EQ(kinds->itemText(2), Q("Januar"));
    EXPECT_EQ(Named<QAction>(*options, "Delete1")->text(), Q("&L\xC3\xB6schen"));
    EXPECT_EQ(Named<QAction>(*options, "Clear1")->text(), Q("C&lear"));
    // The main window's "&Add" became "Hin&zu" above. The same key gives "&Neu" here because each
    // window reads its own section.
    EXPECT_EQ(Named<QPushButton>(*options, "btnAdd1")->text(), Q("&Neu"));
    EXPECT_EQ(Named<QPushButton>(*options, "btnOK1")->text(), Q("&Gut"));
    EXPECT_EQ(Named<QPushButton>(*options, "btnCancel1")->text(), Q("&Cancel"));
    // Data, not captions.
    EXPECT_EQ(Named<QLabel>(*options, "lblTimer1")->text(), Q("---"));
    // The path shown is the real folder and must pass through the language pass unchanged.
    EXPECT_TRUE(Named<QLabel>(*options, "lblSystemPath1")->toolTip().endsWith(Q("System/")));
    options->reject();
}

TEST_F(LanguageTest, MenuListsTheFilesAndChecksTheRememberedLanguage)
{
    testsupport::WriteFile(m_system + "Deutsch.lng", "[WordList#MainForm]\r\n&File=&Datei\r\n");
    testsupport::WriteFile(m_system + "English.lng", "[WordList#MainForm]\r\n&File=&File\r\n");
    // The dot inside the name checks that only the ending ".lng" is cut off.
    testsupport::WriteFile(m_system + "Pt.Brazil.lng", "[WordList#MainForm]\r\n&File=&Arquivo\r\n");
    // The remembered names differ in case from the files, and the last two rows cover no setting
    // and an unknown one; both must end with English checked.
    const struct {
        const char* remembered; // nullptr: no setting
        const char* checked;
        const char* fileMenu;
    } cases[] = {
        {"DEUTSCH", "Deutsch", "&Datei"},
        {"pt.brazil", "Pt.Brazil", "&Arquivo"},
        {nullptr, "English", "&File"},
        {"klingon", "English", "&File"}, // no such file: English stays
    };
    // Each round writes Settings.ini anew and creates a fresh window, as the language is read at
    // creation.
    for (const auto& c : cases) {
        if (c.remembered)
            Remember(c.remembered);
        else
            testsupport::WriteFile(m_system + "Settings.ini", "[Options]\r\nShowTray=0\r\nDisableCycling=1\r\n");
        const auto window = Create();
        QStringList expected{Q("Deutsch"), Q("English"), Q("Pt.Brazil")};
        // Puts the star on the expected item: for "Deutsch" the index is 0 and the list becomes
        // "Deutsch*", "English", "Pt.Brazil". The checked name must be one of the three, or there
        // is no index to write to.
        expected[static_cast<int>(expected.indexOf(Q(c.checked)))] += Q("*");
        EXPECT_EQ(LanguageItems(*window), expected) << c.checked;
        EXPECT_EQ(Named<QMenu>(*window, "mnuFile1")->title(), Q(c.fileMenu));
        EXPECT_NE(Named<QAction>(*window, "miEnglish1"), nullptr);
    }
}

TEST_F(LanguageTest, ChoosingALanguageAppliesStoresAnnouncesAndRestarts)
{
    testsupport::WriteFile(m_system + "Test.lng", kTestLanguage);
    testsupport::WriteFile(m_system + "Gone.lng", "[WordList#MainForm]\r\n&File=&Weg\r\n");
    // An unknown language and no English.lng: no item is checked at the start, so a star seen
    // later comes from the choice made here.
    Remember("klingon");
    const auto window = Create();
    int restarts = 0;
    // Counts the request instead of restarting, which would end the test program.
    window->SetRestart([&] { ++restarts; });
    // Looks an item up by its visible text and gives null when there is none. The cast gives both
    // return statements the same type, which the lambda's deduced return type requires.
    const auto item = [&](const char* name) {
        for (QAction* action : Named<QMenu>(*window, "miSetLanguage1")->actions()) {
            if (action->text() == Q(name))
                return action;
        }
        return static_cast<QAction*>(nullptr);
    };

    // Its file went away since the menu was built: nothing happens.
    std::filesystem::remove(m_system + "Gone.lng");
    // The menu still offers the language, but choosing it must leave menu, captions and settings
    // alone and ask for no restart.
    item("Gone")->trigger();
    EXPECT_EQ(LanguageItems(*window), (QStringList{Q("Gone"), Q("Test")}));
    EXPECT_EQ(Named<QMenu>(*window, "mnuFile1")->title(), Q("&File"));
    EXPECT_EQ(platform::IniFile(m_system + "Settings.ini").ReadString("Languages", "CurrLanguage", ""), "klingon");
    EXPECT_EQ(restarts, 0);

    QString announced;
    // Set up before the trigger, which does not return until the message has been answered. That
    // is why the checks below need no waiting.
    testsupport::AnswerNextModal([&](QWidget* box) {
        auto* message = qobject_cast<QMessageBox*>(box);
        ASSERT_NE(message, nullptr);
        announced = message->text();
        EXPECT_EQ(message->icon(), QMessageBox::Information);
        message->button(QMessageBox::Ok)->click();
    });
    item("Test")->trigger();
    EXPECT_EQ(announced, Q("Neustart n\xC3\xB6tig.")) << "already in the new language";
    // Stored in lower case although the file is Test.lng, which works because names are matched
    // without regard to case.
    EXPECT_EQ(platform::IniFile(m_system + "Settings.ini").ReadString("Languages", "CurrLanguage", ""), "test");
    EXPECT_EQ(LanguageItems(*window), (QStringList{Q("Gone"), Q("Test*")}));
    EXPECT_EQ(Named<QMenu>(*window, "mnuFile1")->title(), Q("&Datei"));
    EXPECT_EQ(restarts, 1);
}

// The restarted program must find the list saved and no instance to hand
// over to: the stand-in goes through the real handshake when it starts.
TEST_F(LanguageTest, RestartSavesEndsInOrderAndOnlyThenStartsTheNewProgram)
{
    const std::string standIn = testsupport::MakeFolder("program") + "vistrello";
    std::filesystem::copy_file(std::string(VISTRELLO_BIN_DIR) + "/main-standin", standIn);
    ::chmod(standIn.c_str(), 0755);
    ::setenv("VISTRELLO_STANDIN_SYSTEM", m_system.c_str(), 1);
    // One file is already in the saved list and another is added later without saving, so the
    // final list shows whether the restart saved first.
    testsupport::WriteListOf(m_system + "Files.vrl", {"/pictures/saved.jpg"});
    Remember("english");

    StartupSession session(m_system, platform::TickCount);
    auto channel = platform::InstanceChannel::Listen();
    ASSERT_TRUE(channel);
    // This process must hold the claim first; otherwise the new program's claim would prove
    // nothing about the old one letting go.
    ASSERT_EQ(session.Handshake(false, channel->Number()), HandshakeOutcome::Claimed);
    const auto window = Create();
    StartupController controller(session, &*channel, *window);
    controller.StartHeartbeat();
    window->Program().AddFiles({"/pictures/added.jpg"});

    // The environment variable set above has to be in place during this call, since a started
    // process inherits it, and is cleared right after so that later tests do not see it.
    RestartProgram(*window, controller, channel, standIn);
    ::unsetenv("VISTRELLO_STANDIN_SYSTEM");

    ASSERT_TRUE(testsupport::WaitUntil([&] { return platform::FileExists(standIn + ".started"); }));
    // The file can exist before its text is complete. Waiting for the line's end avoids comparing
    // half a line.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        return testsupport::ReadFile(standIn + ".started").find('\n') != std::string::npos;
    }));
    // "claimed" means that the new program found no running instance to hand over to, so the old
    // session had already been given up.
    EXPECT_EQ(testsupport::ReadFile(standIn + ".started"), "started claimed\n");
    // Both files in this order: the unsaved addition reached the disk before the new program read
    // the list.
    EXPECT_EQ(testsupport::ReadList(standIn + ".Files.vrl"),
        (std::vector<std::string>{"/pictures/saved.jpg", "/pictures/added.jpg"}));
    // RestartProgram takes the optional itself and empties it, so the caller is left without a
    // channel.
    EXPECT_FALSE(channel.has_value());
    EXPECT_TRUE(session.IsShutDown());
}

} // namespace
