// Start at login, the screensaver commands and the about box, driven through
// the main window's commands.

#include "main/logic/ScreensaverInstall.h"
#include "main/logic/TextLookup.h"
#include "main/ui/TfrmAbout1.h"
#include "platform/registry/AutostartEntry.h"
#include "platform/system/Paths.h"
#include "tests/support/Lists.h"
#include "tests/support/MainWindow.h"
#include "tests/support/Pictures.h"
#include "tests/support/QtApplication.h"
#include "tests/support/RecordingOpener.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::Named;
using testsupport::Q;

// Each test creates its own main window with the inherited Create, or an about box directly, and
// triggers commands by name. Message boxes are answered by BoxOf or LaterBoxOf, which hand back
// what the box said.
class SessionIntegrationTest : public testsupport::MainWindowFixture {
protected:
    // Runs before the test body, so the settings are on disk by the time a window is created.
    SessionIntegrationTest() { WriteSettings("ShowTray=0\r\nDisableCycling=1\r\n"); }

    // The mark follows the entry on disk when the menu opens, so the popup has to come first; a
    // mark read without it could be out of date.
    bool CheckedAfterPopup(testsupport::MainWindow& window)
    {
        window.OpenPopup();
        return Command(window, "miStartwithWindows1")->isChecked();
    }

    // Triggers `action`, answers the message box it opens with OK and returns
    // its icon and text.
    static std::pair<QMessageBox::Icon, std::string> BoxOf(const std::function<void()>& action)
    {
        // Without the wait, the box has to open and be answered before the action returns; a box
        // that comes later leaves the result at "no box".
        return LaterBoxOf(action, false);
    }

    // The same for a box that comes once the event loop has run a while.
    static std::pair<QMessageBox::Icon, std::string> LaterBoxOf(const std::function<void()>& action, bool later = true)
    {
        // The placeholder shows up in the failed comparison when no box came, and LaterBoxOf waits
        // until it has been replaced.
        std::pair<QMessageBox::Icon, std::string> seen{QMessageBox::NoIcon, "no box"};
        // Must be set up before the action runs, because a box that blocks inside the action would
        // leave no chance to answer it afterwards. Icon and text are copied before the click,
        // which may end the box's life.
        testsupport::AnswerNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            seen = {box->icon(), box->text().toStdString()};
            box->button(QMessageBox::Ok)->click();
        });
        action();
        if (later)
            testsupport::ProcessEventsUntil([&] { return seen.second != "no box"; });
        return seen;
    }
};

TEST_F(SessionIntegrationTest, StartAtLoginTogglesTheEntryAndTheCheckMarkFollowsItWhenTheMenuOpens)
{
    const auto window = Create();
    const std::string entry = platform::AutostartEntryPath("Vistrello");
    EXPECT_EQ(Command(*window, "miStartwithWindows1")->text(), Q("&Start at login"));
    EXPECT_FALSE(CheckedAfterPopup(*window));

    Command(*window, "miStartwithWindows1")->trigger();
    // The entry holds the path of the running program, here the test program itself.
    EXPECT_EQ(platform::ReadAutostartEntry("Vistrello"), platform::ExecutablePath());
    EXPECT_TRUE(CheckedAfterPopup(*window));

    Command(*window, "miStartwithWindows1")->trigger();
    // Switching off removes the file; it does not leave an entry marked as hidden.
    EXPECT_FALSE(platform::FileExists(entry));
    EXPECT_FALSE(CheckedAfterPopup(*window));

    // Written by another copy, then switched off in the desktop's settings.
    testsupport::WriteFile(entry, "[Desktop Entry]\nType=Application\nExec=/elsewhere/vistrello\n");
    // An entry naming another program path still counts as switched on.
    EXPECT_TRUE(CheckedAfterPopup(*window));
    // Hidden=true switches an entry off while the file stays, so the mark cannot depend on the
    // file's existence alone.
    testsupport::WriteFile(entry, "[Desktop Entry]\nType=Application\nExec=/elsewhere/vistrello\nHidden=true\n");
    EXPECT_FALSE(CheckedAfterPopup(*window));
    // The entry counts as off, so the command switches it on and writes this program's path over
    // the other one.
    Command(*window, "miStartwithWindows1")->trigger();
    EXPECT_EQ(platform::ReadAutostartEntry("Vistrello"), platform::ExecutablePath()) << "replaced";
    EXPECT_TRUE(CheckedAfterPopup(*window));
}

TEST_F(SessionIntegrationTest, StartAtLoginSaysSoWhenTheAutostartFolderCannotBeUsed)
{
    const auto window = Create();
    // Something else holds the folder's name.
    testsupport::WriteFile(platform::AutostartFolder(), "not a folder");
    // The plain file in the folder's place makes the write fail with the system's "Not a
    // directory", which the message repeats after the path.
    EXPECT_EQ(BoxOf([&] { Command(*window, "miStartwithWindows1")->trigger(); }),
        std::make_pair(QMessageBox::Warning,
            "Start at login could not be changed: " + platform::AutostartFolder() + " (Not a directory)"));
    // The failed attempt must not leave the menu claiming that the start at login is on.
    EXPECT_FALSE(CheckedAfterPopup(*window));
}

TEST_F(SessionIntegrationTest, CreateScreensaverInstallsOrReportsTheMissingProgram)
{
    const auto window = Create();
    const std::string couldNot = "Could not create the Screensaver. Please reinstall Vistrello.";
    QAction* create = Command(*window, "actCreateScreensaver1");
    ASSERT_TRUE(create->isEnabled());
    // No Driftglow.scr has been written yet, so the command reports an error and installs nothing.
    EXPECT_EQ(BoxOf([&] { create->trigger(); }), std::make_pair(QMessageBox::Critical, couldNot));
    EXPECT_FALSE(ScreensaverInstall::IsInstalled());

    // The contents do not matter to this test; a file of this name is enough for the install to
    // succeed.
    testsupport::WriteFile(m_system + "Driftglow.scr", "program");
    const std::string hint = "To enable Vistrello's Screensaver, open the screensaver settings\n"
                             "and choose Driftglow from the list.";
    // The second round starts with the screensaver installed: the command installs again, unlike
    // the button in the preferences, which would remove it.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(BoxOf([&] { create->trigger(); }), std::make_pair(QMessageBox::Information, hint)) << "always installs";
        EXPECT_TRUE(ScreensaverInstall::IsInstalled());
    }
}

TEST_F(SessionIntegrationTest, CreateScreensaverSavesTheListFirstSoDriftglowFindsIt)
{
    testsupport::WriteFile(m_system + "Driftglow.scr", "program");
    const auto window = Create();
    const std::string picture = m_system + "a.jpg";
    window->Program().AddFiles({picture});
    // Shows that adding a file does not write the list at once, so the file found below must come
    // from the screensaver command.
    ASSERT_FALSE(platform::FileExists(m_system + "Files.vrl")) << "the change waits for the autosave's timer";
    // The returned text is not needed here; the helper is used so that the box is answered and the
    // command can finish.
    BoxOf([&] { Command(*window, "actCreateScreensaver1")->trigger(); });
    EXPECT_EQ(testsupport::ReadList(m_system + "Files.vrl"), std::vector<std::string> {picture});
}

TEST_F(SessionIntegrationTest, PreferencesButtonTogglesAndItsTextsFollowTheDisk)
{
    const auto window = Create();
    // The dialog is looked up straight after the trigger, so the command must return while it is
    // still open.
    Command(*window, "actPreferences1")->trigger();
    auto* dialog = Named<QDialog>(*window, "frmOptions1");
    ASSERT_NE(dialog, nullptr);
    auto* button = Named<QPushButton>(*dialog, "btnCreateScreensaver1");
    auto* explanation = Named<QLabel>(*dialog, "lblScreenSaver1");
    ASSERT_TRUE(button->isEnabled());

    EXPECT_EQ(BoxOf([&] { button->click(); }).first, QMessageBox::Critical) << "no program shipped";
    // After a failed install the button still offers to create, since nothing was put on disk.
    EXPECT_EQ(button->text(), Q("&Create Screensaver"));

    testsupport::WriteFile(m_system + "Driftglow.scr", "program");
    // The same button succeeds once the program file is there, and both its caption and the
    // explanation change to deleting.
    EXPECT_EQ(BoxOf([&] { button->click(); }).first, QMessageBox::Information);
    EXPECT_TRUE(ScreensaverInstall::IsInstalled());
    EXPECT_EQ(button->text(), Q("&Delete Screensaver"));
    EXPECT_EQ(explanation->text(), Q("Click here to delete the Vistrello screensaver."));

    // Clicked without BoxOf, as nothing is expected to ask; a question here would find no one to
    // answer it.
    button->click();
    EXPECT_FALSE(ScreensaverInstall::IsInstalled()) << "removed without a question";
    EXPECT_EQ(button->text(), Q("&Create Screensaver"));
    EXPECT_EQ(explanation->text(), Q("Click here to create a new screensaver which cycles through your pictures."));
}

TEST_F(SessionIntegrationTest, TheAboutBoxBlocksOnlyTheMainWindowAndRunsNoLoopOfItsOwn)
{
    const auto window = Create();
    Command(*window, "actAbout1")->trigger();
    // Back at once, with the box open: the tray icon and the timers go on.
    auto* about = window->findChild<TfrmAbout1*>();
    ASSERT_NE(about, nullptr);
    // Reaching this line with the box visible shows that the command did not wait for it to close.
    EXPECT_TRUE(about->isVisible());
    // Window modality blocks only the windows the box belongs to, not the whole application.
    EXPECT_EQ(about->windowModality(), Qt::WindowModal);
    about->close();
}

TEST_F(SessionIntegrationTest, AboutBoxShowsItsTextsScrollsItsThanksAndOpensItsLinks)
{
    const TextLookup text(m_system);
    // The box has no parent and destroys itself on closing. The guarded pointer becomes null at
    // that moment, which the last check waits for.
    QPointer<TfrmAbout1> about = new TfrmAbout1(text, "3.1.4", "https://example.org/vistrello");
    about->show();
    EXPECT_EQ(about->windowTitle(), Q("About"));
    EXPECT_EQ(Named<QLabel>(*about, "pnlTitle1")->text(), Q("Vistrello"));
    EXPECT_EQ(Named<QLabel>(*about, "lblVersion1")->text(), Q("Version 3.1.4"));
    EXPECT_EQ(Named<QLabel>(*about, "lblCreatedBy1")->text(), Q("Created by The Vistrello Team"));
    // Asks whether the label itself is hidden, whatever the state of the windows around it.
    EXPECT_FALSE(Named<QLabel>(*about, "lblContributorsInfo1")->isVisibleTo(about));

    auto* thanks = Named<QLabel>(*about, "lblThanksTo1");
    // Ten breaks separate eleven lines.
    EXPECT_EQ(thanks->text().count(QStringLiteral("<br>")), 10) << "eleven lines";
    EXPECT_GE(thanks->height(), 198);
    auto* scroller = Named<QScrollArea>(*about, "sbThanksTo1");
    // The view is 56 high and the label at least 198, so most of the list lies outside and has to
    // be scrolled to.
    EXPECT_EQ(scroller->size(), QSize(354, 56));
    EXPECT_GT(scroller->verticalScrollBar()->maximum(), 0) << "the list scrolls";

    // The author's link lies over the name in the author line.
    auto* author = Named<QLabel>(*about, "lblQuendel1");
    auto* line = Named<QLabel>(*about, "lblCreatedBy1");
    EXPECT_EQ(author->x() + author->fontMetrics().horizontalAdvance(author->text()),
        line->fontMetrics().horizontalAdvance(line->text()));
    EXPECT_EQ(author->cursor().shape(), Qt::PointingHandCursor);

    auto* link = Named<QLabel>(*about, "lblLink1");
    // Sent directly to the label, so the test does not depend on where the real mouse pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(link, &enter);
    EXPECT_TRUE(link->font().underline());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    EXPECT_FALSE(link->font().underline());

    testsupport::RecordingOpener opener;
    // A different mouse button for each label, as the links do not answer to the left one alone.
    // The first two open the address given to the constructor, the third a mail address.
    const struct {
        const char* label;
        Qt::MouseButton button;
        const char* opened;
    } clicks[] = {
        {"lblLink1", Qt::RightButton, "https://example.org/vistrello"},
        {"imgLogo1", Qt::LeftButton, "https://example.org/vistrello"},
        {"lblQuendel1", Qt::MiddleButton, "mailto:team@vistrello.org"},
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.label);
        QTest::mouseClick(Named<QLabel>(*about, click.label), click.button);
        // Read after each click, so every run is matched with the label that caused it; the opener
        // must get the address as its only argument.
        EXPECT_EQ(opener.NextRun(), std::vector<std::string>{click.opened});
    }

    // Its own Close button, and the box frees itself when closed.
    Named<QPushButton>(*about, "btnClose1")->click();
    EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return about.isNull(); })) << "frees itself when closed";
}

TEST_F(SessionIntegrationTest, AnAddressNothingCanOpenIsToldWithTheAddress)
{
    const auto window = Create();
    const std::string told = "No program was found to open this address:\n\nhttps://vistrello.org/";
    // Help > Visit Website: first without any opener on PATH, then with one
    // that finds no browser, as xdg-open ends then.
    const std::string empty = testsupport::MakeFolder("no-opener");
    // Copied into a string, because the pointer from getenv may no longer hold the old value after
    // setenv. PATH belongs to the whole process and is put back before the next opener is used.
    const std::string path = std::getenv("PATH");
    ::setenv("PATH", empty.c_str(), 1);
    // With an empty folder as PATH no opener can be started, so the failure is known at once and
    // the box comes within the trigger.
    EXPECT_EQ(BoxOf([&] { Command(*window, "Action1")->trigger(); }), std::make_pair(QMessageBox::Warning, told));
    ::setenv("PATH", path.c_str(), 1);

    testsupport::RecordingOpener opener;
    // Replaces the opener's script with one that starts properly but ends with status 3. That is
    // known only when the process has ended, hence LaterBoxOf from here on.
    testsupport::WriteFile(opener.Path(), "#!/bin/sh\nexit 3\n");
    EXPECT_EQ(LaterBoxOf([&] { Command(*window, "Action1")->trigger(); }), std::make_pair(QMessageBox::Warning, told));
    // The about box's links, the same way (an opener that opens tells
    // nothing: the test of the links above would wait on a box for ever).
    const TextLookup text(m_system);
    QPointer<TfrmAbout1> about = new TfrmAbout1(text, "3.1.4", "https://example.org/vistrello");
    about->show();
    // The message names the address given to this box, not the one of the menu command.
    EXPECT_EQ(LaterBoxOf([&] { QTest::mouseClick(Named<QLabel>(*about, "lblLink1"), Qt::LeftButton); }).second,
        "No program was found to open this address:\n\nhttps://example.org/vistrello");
    about->close();
}

} // namespace
