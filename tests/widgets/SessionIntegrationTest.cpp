// Start at login, the screensaver commands and the about box, driven through
// the main window's commands.

#include "main/logic/ScreensaverInstall.h"
#include "main/logic/TextLookup.h"
#include "main/ui/TfrmAbout1.h"
#include "platform/registry/AutostartEntry.h"
#include "platform/system/Paths.h"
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

class SessionIntegrationTest : public testsupport::MainWindowFixture {
protected:
    SessionIntegrationTest() { WriteSettings("ShowTray=0\r\nDisableCycling=1\r\n"); }

    bool CheckedAfterPopup(testsupport::MainWindow& window)
    {
        window.OpenPopup();
        return Command(window, "miStartwithWindows1")->isChecked();
    }

    // Triggers `action`, answers the message box it opens with OK and returns
    // its icon and text.
    static std::pair<QMessageBox::Icon, std::string> BoxOf(const std::function<void()>& action)
    {
        std::pair<QMessageBox::Icon, std::string> seen{QMessageBox::NoIcon, "no box"};
        testsupport::AnswerNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            seen = {box->icon(), box->text().toStdString()};
            box->button(QMessageBox::Ok)->click();
        });
        action();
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
    EXPECT_EQ(platform::ReadAutostartEntry("Vistrello"), platform::ExecutablePath());
    EXPECT_TRUE(CheckedAfterPopup(*window));

    Command(*window, "miStartwithWindows1")->trigger();
    EXPECT_FALSE(platform::FileExists(entry));
    EXPECT_FALSE(CheckedAfterPopup(*window));

    // Written by another copy, then switched off in the desktop's settings.
    testsupport::WriteFile(entry, "[Desktop Entry]\nType=Application\nExec=/elsewhere/vistrello\n");
    EXPECT_TRUE(CheckedAfterPopup(*window));
    testsupport::WriteFile(entry, "[Desktop Entry]\nType=Application\nExec=/elsewhere/vistrello\nHidden=true\n");
    EXPECT_FALSE(CheckedAfterPopup(*window));
    Command(*window, "miStartwithWindows1")->trigger();
    EXPECT_EQ(platform::ReadAutostartEntry("Vistrello"), platform::ExecutablePath()) << "replaced";
    EXPECT_TRUE(CheckedAfterPopup(*window));
}

TEST_F(SessionIntegrationTest, StartAtLoginSaysSoWhenTheAutostartFolderCannotBeUsed)
{
    const auto window = Create();
    // Something else holds the folder's name.
    testsupport::WriteFile(platform::AutostartFolder(), "not a folder");
    EXPECT_EQ(BoxOf([&] { Command(*window, "miStartwithWindows1")->trigger(); }),
        std::make_pair(QMessageBox::Warning,
            "Start at login could not be changed: " + platform::AutostartFolder() + " (Not a directory)"));
    EXPECT_FALSE(CheckedAfterPopup(*window));
}

TEST_F(SessionIntegrationTest, CreateScreensaverInstallsOrReportsTheMissingProgram)
{
    const auto window = Create();
    const std::string couldNot = "Could not create the Screensaver. Please reinstall Vistrello.";
    QAction* create = Command(*window, "actCreateScreensaver1");
    ASSERT_TRUE(create->isEnabled());
    EXPECT_EQ(BoxOf([&] { create->trigger(); }), std::make_pair(QMessageBox::Critical, couldNot));
    EXPECT_FALSE(ScreensaverInstall::IsInstalled());

    testsupport::WriteFile(m_system + "Driftglow.scr", "program");
    const std::string hint = "To enable Vistrello's Screensaver, open the screensaver settings\n"
                             "and choose Driftglow from the list.";
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(BoxOf([&] { create->trigger(); }), std::make_pair(QMessageBox::Information, hint)) << "always installs";
        EXPECT_TRUE(ScreensaverInstall::IsInstalled());
    }
}

TEST_F(SessionIntegrationTest, PreferencesButtonTogglesAndItsTextsFollowTheDisk)
{
    const auto window = Create();
    Command(*window, "actPreferences1")->trigger();
    auto* dialog = Named<QDialog>(*window, "frmOptions1");
    ASSERT_NE(dialog, nullptr);
    auto* button = Named<QPushButton>(*dialog, "btnCreateScreensaver1");
    auto* explanation = Named<QLabel>(*dialog, "lblScreenSaver1");
    ASSERT_TRUE(button->isEnabled());

    EXPECT_EQ(BoxOf([&] { button->click(); }).first, QMessageBox::Critical) << "no program shipped";
    EXPECT_EQ(button->text(), Q("&Create Screensaver"));

    testsupport::WriteFile(m_system + "Driftglow.scr", "program");
    EXPECT_EQ(BoxOf([&] { button->click(); }).first, QMessageBox::Information);
    EXPECT_TRUE(ScreensaverInstall::IsInstalled());
    EXPECT_EQ(button->text(), Q("&Delete Screensaver"));
    EXPECT_EQ(explanation->text(), Q("Click here to delete the Vistrello screensaver."));

    button->click();
    EXPECT_FALSE(ScreensaverInstall::IsInstalled()) << "removed without a question";
    EXPECT_EQ(button->text(), Q("&Create Screensaver"));
    EXPECT_EQ(explanation->text(), Q("Click here to create a new screensaver which cycles through your pictures."));
}

TEST_F(SessionIntegrationTest, AboutBoxShowsItsTextsScrollsItsThanksAndOpensItsLinks)
{
    const TextLookup text(m_system);
    QPointer<TfrmAbout1> about = new TfrmAbout1(text, "3.1.4", "https://example.org/vistrello");
    about->show();
    EXPECT_EQ(about->windowTitle(), Q("About"));
    EXPECT_EQ(Named<QLabel>(*about, "pnlTitle1")->text(), Q("Vistrello"));
    EXPECT_EQ(Named<QLabel>(*about, "lblVersion1")->text(), Q("Version 3.1.4"));
    EXPECT_EQ(Named<QLabel>(*about, "lblCreatedBy1")->text(), Q("Created by The Vistrello Team"));
    EXPECT_FALSE(Named<QLabel>(*about, "lblContributorsInfo1")->isVisibleTo(about));

    auto* thanks = Named<QLabel>(*about, "lblThanksTo1");
    EXPECT_EQ(thanks->text().count(QStringLiteral("<br>")), 10) << "eleven lines";
    EXPECT_GE(thanks->height(), 198);
    auto* scroller = Named<QScrollArea>(*about, "sbThanksTo1");
    EXPECT_EQ(scroller->size(), QSize(354, 56));
    EXPECT_GT(scroller->verticalScrollBar()->maximum(), 0) << "the list scrolls";

    // The author's link lies over the name in the author line.
    auto* author = Named<QLabel>(*about, "lblQuendel1");
    auto* line = Named<QLabel>(*about, "lblCreatedBy1");
    EXPECT_EQ(author->x() + author->fontMetrics().horizontalAdvance(author->text()),
        line->fontMetrics().horizontalAdvance(line->text()));
    EXPECT_EQ(author->cursor().shape(), Qt::PointingHandCursor);

    auto* link = Named<QLabel>(*about, "lblLink1");
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(link, &enter);
    EXPECT_TRUE(link->font().underline());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    EXPECT_FALSE(link->font().underline());

    testsupport::RecordingOpener opener;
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
        EXPECT_EQ(opener.NextRun(), std::vector<std::string>{click.opened});
    }

    about->close();
    EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return about.isNull(); })) << "frees itself when closed";
}

} // namespace
