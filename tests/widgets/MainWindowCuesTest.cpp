// What the main window tells the user at a glance and where it opens: the
// current picture, pictures that cannot be used, command states that must
// not leak between the popup and the menu bar, the title while cycling is
// off, the folders its file dialogs start in, and its remembered placement.

#include "tests/support/MainWindow.h"

#include "main/logic/WindowPlacement.h"
#include "main/ui/ListFilesView.h"
#include "platform/ini/IniFile.h"
#include "tests/support/Lists.h"
#include "tests/support/Pictures.h"
#include "tests/support/QtApplication.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>

namespace {

using testsupport::Named;
using testsupport::ProcessEventsUntil;

// Each test writes its pictures, list and settings first and creates the window last, because the
// window takes them in while it is being created.
class MainWindowCuesTest : public testsupport::MainWindowFixture {
protected:
    // Row i of the list is picture i, so the returned paths can be indexed by row number. All
    // pictures are flat mid-grey, and an empty listPath means Files.vrl in m_system.
    std::vector<std::string> WritePicturesAndList(int count, const std::string& listPath = {})
    {
        std::vector<std::string> paths;
        const std::string folder = testsupport::MakeFolder("pictures");
        for (int i = 0; i < count; ++i) {
            paths.push_back(folder + "picture" + std::to_string(i) + ".jpg");
            testsupport::WriteJpegFile(paths.back(), testsupport::TwoColourPicture(64, 48, 0x808080, 0x808080));
        }
        testsupport::WriteListOf(listPath.empty() ? m_system + "Files.vrl" : listPath, paths);
        return paths;
    }

    // The darkest grey drawn in the row's cells right of the current-entry bar:
    // black text is near 0, greyed text well above.
    static int DarkestInRow(testsupport::MainWindow& window, int row)
    {
        // visualRect() gives viewport coordinates, which is why the viewport is grabbed and not
        // the whole view. Only the right edge is clamped to the image, so the row must be fully
        // visible from top to bottom.
        ListFilesView* view = ListView(window);
        const QImage shot = view->viewport()->grab().toImage();
        const QRect first = view->visualRect(view->model()->index(row, 0));
        const QRect last = view->visualRect(view->model()->index(row, 1));
        // If no pixel is scanned, 255 comes back, which would pass a check for greyed text but
        // fail one for black text.
        int darkest = 255;
        // QRect::bottom() is top + height - 1, so "<" leaves out the row's last pixel line. The
        // scan starts 4 pixels in, to keep the bar's colour out of the result.
        for (int y = first.top(); y < first.bottom(); ++y)
            for (int x = first.left() + 4; x <= last.right() && x < shot.width(); ++x)
                darkest = std::min(darkest, qGray(shot.pixel(x, y)));
        return darkest;
    }
};

TEST_F(MainWindowCuesTest, TheCurrentPictureIsNamedInTheTrayTooltipAndMarkedInTheList)
{
    WritePicturesAndList(3);
    // With Random=0 and CurrIndex=0 the next cycle must land on row 1. DisableCycling=1 leaves the
    // triggered command as the one source of cycles.
    WriteSettings("ShowTray=0\r\nDisableCycling=1\r\nRandom=0\r\nShowImages=0\r\nCurrIndex=0\r\n");
    const auto window = Create();
    window->show();
    const auto* tray = Named<QSystemTrayIcon>(*window, "trayIcon1");
    EXPECT_EQ(tray->toolTip(), QStringLiteral("Vistrello - picture0.jpg")) << "the entry current when the program ended";

    Command(*window, "Cycle1")->trigger();
    EXPECT_EQ(tray->toolTip(), QStringLiteral("Vistrello - picture1.jpg"));
    ListFilesView* view = ListView(*window);
    const QImage shot = view->viewport()->grab().toImage();
    const QColor mark = view->palette().color(QPalette::Highlight);
    // Samples one pixel, at x = 1 and half the row's height. This lies inside the 4 pixel strip
    // that DarkestInRow skips.
    const auto barAt = [&](int row) { return QColor(shot.pixel(1, view->visualRect(view->model()->index(row, 0)).center().y())); };
    EXPECT_EQ(barAt(1), mark) << "the current row is marked";
    EXPECT_NE(barAt(0), mark);
    EXPECT_NE(barAt(2), mark);
}

TEST_F(MainWindowCuesTest, APictureAWallpaperChangeCannotUseIsGreyedUntilItsFileChanges)
{
    const auto pictures = WritePicturesAndList(3);
    // Row 1 now has a file that exists but cannot be decoded, and row 2 has none at all. Row 0
    // stays the one usable picture.
    testsupport::WriteFile(pictures[1], "not a picture");
    std::filesystem::remove(pictures[2]);
    WriteSettings("ShowTray=0\r\nDisableCycling=1\r\nRandom=0\r\nShowImages=0\r\nCurrIndex=0\r\n");
    const auto window = Create();
    window->show();
    EXPECT_LT(DarkestInRow(*window, 1), 90) << "not known yet: nothing is decoded to draw a row";

    Command(*window, "Cycle1")->trigger(); // onto the undecodable picture
    EXPECT_EQ(Named<QSystemTrayIcon>(*window, "trayIcon1")->toolTip(), QStringLiteral("Vistrello - picture0.jpg"))
        << "the desktop still shows the picture before";
    EXPECT_LT(DarkestInRow(*window, 0), 90);
    // Black text stays below 90 and greyed text reaches 120 or more. The gap between the two
    // limits leaves room for differences in font rendering.
    EXPECT_GE(DarkestInRow(*window, 1), 120);
    EXPECT_GE(DarkestInRow(*window, 2), 120) << "a missing file";

    // The same path gets a valid picture again, and no cycle follows. Drawing the row once more
    // has to be enough to notice the new file.
    testsupport::WriteJpegFile(pictures[1], testsupport::TwoColourPicture(64, 48, 0x808080, 0x808080));
    EXPECT_LT(DarkestInRow(*window, 1), 90) << "a replaced file is no longer known to fail";
}

TEST_F(MainWindowCuesTest, ThePopupFromTheTrayLeavesTheMenuBarsItemsVisible)
{
    WritePicturesAndList(2);
    WriteSettings("ShowTray=0\r\nDisableCycling=1\r\n");
    const auto window = Create();
    window->hide(); // the list has no focus: the popup comes from the tray
    auto* popup = Named<QMenu>(*window, "pmMenu1");
    // This one QAction also sits in the Edit menu, as the last check shows. Hiding it for the
    // popup therefore hides it in the menu bar until it is made visible again.
    QAction* clear = Command(*window, "actClearNonExisting1");
    popup->popup(QPoint(20, 20));
    ASSERT_TRUE(ProcessEventsUntil([&] { return popup->isVisible(); }));
    EXPECT_FALSE(clear->isVisible()) << "not offered in the popup from the tray";
    popup->hide();
    // The state is checked only after the popup has gone, since the action is expected to be
    // hidden while the popup is up.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !popup->isVisible(); }));
    EXPECT_TRUE(clear->isVisible()) << "the Edit menu still offers it";
    EXPECT_TRUE(Named<QMenu>(*window, "mnuEdit1")->actions().contains(clear));
}

TEST_F(MainWindowCuesTest, ADisabledCycleButtonLooksDisabled)
{
    const auto window = Create();
    const QPalette palette = Named<QPushButton>(*window, "btnCycle1")->palette();
    const QColor navy(0, 0, 128);
    // The navy text belongs to the Active and Inactive groups alone. A colour set for all groups
    // would reach Disabled too, and a disabled button would look like one that can be pressed.
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::ButtonText), navy);
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::ButtonText), navy);
    EXPECT_NE(palette.color(QPalette::Disabled, QPalette::ButtonText), navy);
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::ButtonText),
        window->palette().color(QPalette::Disabled, QPalette::ButtonText));
}

TEST_F(MainWindowCuesTest, WhileCyclingIsOffTheTitleShowsNoCountdown)
{
    WritePicturesAndList(2);
    WriteSettings("ShowTray=0\r\nInterval=600\r\n");
    const auto window = Create();
    auto* timer = Named<QTimer>(*window, "tmrCycle1");
    timer->setTimerType(Qt::PreciseTimer);
    // A tick every 20 ms brings the countdown into the title quickly. Interval=600 is long enough
    // that no cycle falls into the test.
    timer->setInterval(20);
    // Matches "Vistrello - 9:59" but not the bare "Vistrello", so it tells a running countdown
    // from none.
    const QRegularExpression countdown(QStringLiteral("^Vistrello - [0-9]+:[0-9]{2}$"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return countdown.match(window->windowTitle()).hasMatch(); }));

    Command(*window, "actDisableCycling1")->trigger();
    // No events are processed between the trigger and this check, so the command itself must clear
    // the title and not leave it to a later tick.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vistrello"));
    Command(*window, "actDisableCycling1")->trigger();
    // Set again so that the wait does not depend on the interval with which cycling was restarted.
    timer->setInterval(20);
    EXPECT_TRUE(ProcessEventsUntil([&] { return countdown.match(window->windowTitle()).hasMatch(); }))
        << "the countdown comes back with cycling";
}

TEST_F(MainWindowCuesTest, FileDialogsStartInTheUsersFoldersAndSaveProposesTheListInUse)
{
    const std::string home = testsupport::MakeFolder("home");
    const std::string lists = testsupport::MakeFolder("lists");
    WritePicturesAndList(1, lists + "mine.vrl");
    const std::string browsed = testsupport::MakeFolder("browsed");
    // The name Bilder shows that the folder is taken from user-dirs.dirs and not from a fixed
    // English name.
    const std::string pictures = testsupport::MakeFolder("home/Bilder");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Stops here when the variable is unset, because building a std::string from a null pointer is
    // undefined.
    ASSERT_NE(config, nullptr);
    std::filesystem::create_directories(config);

    // BrowsePath and UserDirs are the input, and Expected is the folder the Add dialog must open
    // in. The order goes from the remembered folder to the pictures folder to home.
    const struct {
        const char* Name;
        std::string BrowsePath;
        bool UserDirs;
        std::string Expected;
    } cases[] = {
        {"the folder added from last", browsed, true, browsed},
        {"a remembered folder that is gone", home + "gone/", true, pictures},
        {"the user's pictures folder", "", true, pictures},
        {"no pictures folder: home", "", false, home},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.UserDirs)
            testsupport::WriteFile(std::string(config) + "/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
        else
            std::filesystem::remove(std::string(config) + "/user-dirs.dirs");
        // BrowsePath lives in a section of its own. List must stay above the [Settings] header, or
        // it would be read as a key of that section.
        WriteSettings("ShowTray=0\r\nDisableCycling=1\r\nList=" + lists + "mine.vrl\r\n[Settings]\r\nBrowsePath="
            + c.BrowsePath + "\r\n");
        const auto window = Create();
        QString shown;
        // The answer is arranged before the trigger, because the modal dialog holds up trigger()
        // until it is closed. Rejecting it leaves the list unchanged.
        testsupport::AnswerNextModal([&](QWidget* dialog) {
            // absolutePath() has no slash at the end, while the folders from MakeFolder do, so one
            // is added before comparing.
            shown = qobject_cast<QFileDialog*>(dialog)->directory().absolutePath() + QLatin1Char('/');
            qobject_cast<QFileDialog*>(dialog)->reject();
        });
        Command(*window, "actAdd1")->trigger();
        EXPECT_EQ(shown.toStdString(), std::filesystem::path(c.Expected).lexically_normal().string());
    }

    // Reads the settings of the last case, in which List still names mine.vrl.
    const auto window = Create();
    QStringList proposed;
    testsupport::AnswerNextModal([&](QWidget* dialog) {
        proposed = qobject_cast<QFileDialog*>(dialog)->selectedFiles();
        qobject_cast<QFileDialog*>(dialog)->reject();
    });
    Command(*window, "actSave1")->trigger();
    EXPECT_EQ(proposed, QStringList{QString::fromStdString(lists + "mine.vrl")});
}

TEST_F(MainWindowCuesTest, TheWindowOpensWhereTheUserLeftItWhenItFitsAScreen)
{
    WritePicturesAndList(2);
    WriteSettings("ShowTray=0\r\nDisableCycling=1\r\nShowImages=0\r\n");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Fits the screen with a margin on each side: on an 800 x 800 area at 0,0 it is 740 x 750 at
    // 30,20.
    const QRect chosen(screen.left() + 30, screen.top() + 20, screen.width() - 60, screen.height() - 50);
    {
        const auto window = Create();
        const QSize first = window->size();
        EXPECT_GT(first.height(), 428) << "roomier than the design size at first";
        window->show();
        window->resize(chosen.size());
        window->move(chosen.topLeft());
        ListView(*window)->setColumnWidth(0, 150);
        ListView(*window)->setColumnWidth(1, 420);
        // The first window is hidden and then destroyed, so the second can know the placement only
        // from what was stored.
        window->hide();
    }
    {
        const auto window = Create();
        EXPECT_EQ(QRect(window->pos(), window->size()), chosen);
        EXPECT_EQ(ListView(*window)->columnWidth(0), 150);
        EXPECT_GE(ListView(*window)->columnWidth(1), 420) << "the last one takes the spare width";
    }

    // A rectangle from a screen that is gone: the first size, centred.
    platform::IniFile(m_system + "Settings.ini")
        .WriteString(WindowPlacement::kSection, "frmMain1",
            std::to_string(screen.right() + 100) + ",10," + std::to_string(chosen.width()) + ",400");
    // The stored rectangle, written as x, y, width, height, begins 100 pixels beyond the right
    // edge. A window narrower than chosen shows that its width was dropped along with its
    // position.
    const auto window = Create();
    EXPECT_LT(window->width(), chosen.width());
    EXPECT_TRUE(screen.contains(window->geometry()));
    EXPECT_EQ(platform::IniFile(m_system + "Settings.ini").ReadString("Options", "ShowImages", "?"), "0")
        << "the settings' own keys are untouched";
}

} // namespace
