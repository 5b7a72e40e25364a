/*
 * Drives the main window as a user would, through commands, keys, clicks and dialogs, and checks
 * the list, the settings on disk and the calls recorded by m_desktop. The usual order is to write
 * the pictures, list and settings, then create the window, then arrange the answer to a dialog,
 * and only then trigger the command that opens it. Tests of a list that cannot be loaded construct
 * the window themselves and call FormCreate, so that they keep the window after the exception.
 * Much of the code guards one rule: a stored list file is not overwritten or lost without the
 * user's consent.
 */
#include "tests/support/MainWindow.h"

#include "common/ListFile.h"
#include "main/ui/ListFilesView.h"
#include "main/ui/MessageBoxes.h"
#include "platform/ini/IniFile.h"
#include "platform/system/Paths.h"
#include "tests/support/Lists.h"
#include "tests/support/Pictures.h"
#include "tests/support/Privileges.h"
#include "tests/support/Process.h"
#include "tests/support/QtApplication.h"
#include "tests/support/RecordingOpener.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

using testsupport::Q;
using namespace std::chrono_literals;
using testsupport::Named;
using testsupport::ProcessEventsUntil;

class MainWindowTest : public testsupport::MainWindowFixture {
protected:
    // Makes a new IniFile for each call, so a check does not reuse an object created before the
    // command under test ran.
    platform::IniFile SettingsFile() const { return platform::IniFile(SettingsPath()); }

    // Pictures of distinct colours and a list file naming them, as Files.vrl.
    std::vector<std::string> WritePicturesAndList(int count)
    {
        std::vector<std::string> paths;
        const std::string folder = testsupport::MakeFolder("pictures");
        for (int i = 0; i < count; ++i) {
            paths.push_back(folder + "picture" + std::to_string(i) + ".jpg");
            // The first colour is a grey that grows with the index: 0x101010 for picture 0,
            // 0x202020 for picture 1. It fits 24 bits for up to 15 pictures, ending at 0xF0F0F0; a
            // sixteenth would carry into the byte above.
            testsupport::WriteJpegFile(paths.back(), testsupport::TwoColourPicture(64, 48, 0x101010u * (i + 1), 0x2040C0));
        }
        testsupport::WriteListOf(m_system + "Files.vrl", paths);
        return paths;
    }


    // Types the full path into the save dialog and confirms, as a user would.
    static void ChooseFile(QWidget* dialog, const std::string& path)
    {
        // A failed ASSERT leaves only this helper, not the test, and the dialog would then stay
        // open.
        auto* save = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(save, nullptr);
        // This is the object name of the name field inside Qt's own file dialog, so the lookup
        // needs the Qt dialog and not a native one.
        auto* name = save->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(path));
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        // That way the dialog's own checks run as well, such as asking before an existing file is
        // replaced or refusing a missing one.
        QMetaObject::invokeMethod(save, "accept");
    }

    static void ClickButton(QWidget* box, QMessageBox::StandardButton button)
    {
        auto* messageBox = qobject_cast<QMessageBox*>(box);
        ASSERT_NE(messageBox, nullptr);
        // button() returns null for a button the box does not have, so callers must name one it
        // offers.
        messageBox->button(button)->click();
    }

    // The order matters: a widget has the keyboard focus only while its window is active, so
    // activation is awaited before the list is given the focus. Both ASSERTs end this helper
    // alone, and a caller goes on after a failure.
    static void FocusList(testsupport::MainWindow& window)
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.isActiveWindow(); }));
        ListView(window)->setFocus();
        ASSERT_TRUE(ProcessEventsUntil([&] { return ListView(window)->hasFocus(); }));
    }

    // Replaces the selection with the given rows; an empty vector clears it. The current index
    // moves to the first row given, and stays where it was when there is none.
    static void SelectRows(testsupport::MainWindow& window, const std::vector<int>& rows)
    {
        QItemSelection selection;
        const QAbstractItemModel* model = ListView(window)->model();
        for (const int row : rows)
            selection.select(model->index(row, 0), model->index(row, 1));
        ListView(window)->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        // NoUpdate moves the current index without touching the selection just made, so several
        // rows stay selected.
        if (!rows.empty())
            ListView(window)->selectionModel()->setCurrentIndex(model->index(rows.front(), 0), QItemSelectionModel::NoUpdate);
    }
};

TEST_F(MainWindowTest, WindowTakesItsShapeAndCommands)
{
    // Only constructed, without FormCreate: no list has been read, and the file count shows 0.
    testsupport::MainWindow window(m_system, m_desktop);
    EXPECT_EQ(window.windowTitle(), Q("Vistrello"));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::Tool)) << "no taskbar button";
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    // Room at first for both columns and eight rows of thumbnails, or as
    // many rows as nine tenths of the screen hold.
    window.show();
    ASSERT_TRUE(ProcessEventsUntil([&] { return window.isVisible(); }));
    const ListFilesView* list = ListView(window);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_GE(list->viewport()->width(), list->columnWidth(0) + 250) << "both columns at their first widths";
    // Either condition is enough, since a low screen cannot hold eight rows. With 600 available
    // pixels, for example, the window must then be exactly 540 high.
    EXPECT_TRUE(list->viewport()->height() >= 8 * ListFilesDelegate::kThumbnailRowHeight
        || window.height() == screen.height() * 9 / 10)
        << list->viewport()->height() << " high in a window of " << window.height();
    EXPECT_TRUE(screen.contains(window.geometry()));
    EXPECT_EQ(Named<QLabel>(window, "lblFiles1")->text(), Q("0"));
    EXPECT_EQ(Named<QPushButton>(window, "btnCycle1")->text(), Q("&Cycle!"));
    const QList<QAction*> menus = window.menuBar()->actions();
    // The size is asserted because the checks below index the first and the fifth menu.
    ASSERT_EQ(menus.size(), 5);
    EXPECT_EQ(menus[0]->text(), Q("&File"));
    EXPECT_EQ(menus[4]->text(), Q("&Help"));
    EXPECT_NE(Named<QMenu>(window, "pmMenu1"), nullptr);
}

TEST_F(MainWindowTest, StartLoadsTheListAndSettingsAndStaysHidden)
{
    WritePicturesAndList(3);
    // Only these two keys are given. The others checked at the end must have been written with
    // their defaults during creation.
    WriteSettings("ShowTray=0\r\nInterval=120\r\n");
    const auto window = Create();

    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Named<QLabel>(*window, "lblFiles1")->text(), Q("3"));
    EXPECT_EQ(ListView(*window)->model()->rowCount(), 3);
    EXPECT_EQ(ListView(*window)->model()->headerData(0, Qt::Horizontal).toString(), Q("Filename"));
    EXPECT_EQ(ListView(*window)->columnWidth(0), 105) << "ShowImages is on by default";
    EXPECT_FALSE(Command(*window, "actDisableCycling1")->isChecked());
    EXPECT_FALSE(Command(*window, "actShowTray1")->isChecked());
    EXPECT_FALSE(Named<QSystemTrayIcon>(*window, "trayIcon1")->isVisible());
    EXPECT_TRUE(Named<QTimer>(*window, "tmrCycle1")->isActive());
    EXPECT_TRUE(Named<QTimer>(*window, "tmrStart1")->isActive());
    EXPECT_TRUE(Named<QTimer>(*window, "tmrDefiniteDate1")->isActive());
    EXPECT_TRUE(Named<QPushButton>(*window, "btnCycle1")->isEnabled());
    EXPECT_FALSE(Command(*window, "actDelete1")->isEnabled()) << "nothing selected";
    EXPECT_FALSE(Command(*window, "miPrevious1")->isEnabled());
    // The first tick takes the countdown from 1 to 0 and the second one cycles.
    EXPECT_EQ(window->Engine().Countdown(), 1) << "the first cycle comes two ticks after start";

    // The fallback "?" makes a key that was never written differ from one stored as "0" or as
    // empty.
    const platform::IniFile settings = SettingsFile();
    EXPECT_EQ(settings.ReadString("Options", "DisableCycling", "?"), "0");
    EXPECT_EQ(settings.ReadString("Options", "ShowTray", "?"), "0");
    EXPECT_EQ(settings.ReadString("Options", "GreyScale", "?"), "0");
    EXPECT_EQ(settings.ReadString("Options", "CloseImmediately", "?"), "0");
    EXPECT_EQ(settings.ReadString("Options", "List", "?"), m_system + "Files.vrl");
}

TEST_F(MainWindowTest, WithoutANotificationAreaTheWindowStandsInForTheIcon)
{
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the offscreen platform has no tray";
    // No settings are written, so ShowTray has its default, and the icon is wanted but cannot be
    // shown. Without the window the user would have no way to reach the program.
    const auto window = Create();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(Named<QLabel>(*window, "lblNoTray1")->isVisible());

    // Switching the icon off leaves no trace to stand in for.
    Command(*window, "actShowTray1")->trigger();
    EXPECT_FALSE(Named<QLabel>(*window, "lblNoTray1")->isVisible());
    EXPECT_EQ(SettingsFile().ReadString("Options", "ShowTray", "?"), "0");
}

TEST_F(MainWindowTest, ShowCommandTogglesTheWindowAndItsCaption)
{
    WriteSettings("ShowTray=0\r\n");
    const auto window = Create();
    ASSERT_FALSE(window->isVisible());
    // Makes sure that the timer runs at first; otherwise the later check that it stopped would
    // prove nothing.
    ASSERT_TRUE(Named<QTimer>(*window, "tmrStart1")->isActive());

    Command(*window, "miShow1")->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Command(*window, "miShow1")->text(), Q("&Hide"));
    EXPECT_FALSE(Named<QTimer>(*window, "tmrStart1")->isActive()) << "Show/Hide stops the start delay";

    Command(*window, "miShow1")->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Command(*window, "miShow1")->text(), Q("S&how"));
}

TEST_F(MainWindowTest, CloseButtonHidesAndCtrlWithItEndsTheProgram)
{
    WriteSettings("ShowTray=0\r\n");
    // The file serves as a marker: hiding leaves it in place and ending the program deletes it.
    // Its content is never looked at here.
    testsupport::WriteFile(m_system + "WallPaper.bmp", "BM");
    const auto window = Create();
    window->show();

    window->close();
    EXPECT_FALSE(window->isVisible());
    // No list file was written beforehand, so its presence shows that the close request saved one.
    EXPECT_TRUE(platform::FileExists(m_system + "Files.vrl")) << "every close request saves the list";
    EXPECT_TRUE(platform::FileExists(m_system + "WallPaper.bmp"));
    EXPECT_EQ(SettingsFile().ReadString("Options", "CurrIndex", "?"), "0");

    window->show();
    // The key stays down until keyRelease, so close() runs with Ctrl held. This is the only
    // difference from the first close.
    QTest::keyPress(window.get(), Qt::Key_Control, Qt::ControlModifier);
    window->close();
    QTest::keyRelease(window.get(), Qt::Key_Control, Qt::NoModifier);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(platform::FileExists(m_system + "WallPaper.bmp")) << "a real close deletes it";
}

TEST_F(MainWindowTest, CloseCommandEndsTheProgramEvenWhileHidden)
{
    WriteSettings("ShowTray=0\r\n");
    testsupport::WriteFile(m_system + "WallPaper.bmp", "BM");
    const auto window = Create();
    ASSERT_FALSE(window->isVisible());
    // No Ctrl is needed here, and the window was never shown. The deleted bitmap and the saved
    // list together show a full end and not a mere hide.
    Command(*window, "Close1")->trigger();
    EXPECT_FALSE(platform::FileExists(m_system + "WallPaper.bmp"));
    EXPECT_TRUE(platform::FileExists(m_system + "Files.vrl"));
}

TEST_F(MainWindowTest, HidingAfterAFailedSaveAsksToSaveTheList)
{
    WritePicturesAndList(2);
    WriteSettings("ShowTray=0\r\n");
    const auto window = Create();
    window->show();

    // A folder that refuses writes: the save fails and "List" is emptied.
    const std::string readOnly = testsupport::MakeFolder("read-only");
    ::chmod(readOnly.c_str(), 0555);
    const std::string blockedFile = readOnly + "Files.vrl";
    QString error;
    // Two boxes follow one command: the save dialog, then the error. Both answers must be in place
    // before the trigger, because it does not return until they have been dealt with.
    testsupport::AnswerNextModal([&](QWidget* dialog) {
        auto* save = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(save->windowTitle(), Q("Save Vistrello List"));
        EXPECT_EQ(save->defaultSuffix(), Q("vrl"));
        ChooseFile(save, blockedFile);
    });
    MessageBoxes::SetNextAnswer(QMessageBox::Ok, [&](const MessageBoxes::Asked& box) { error = box.Text; });
    {
        // Mode 0555 alone does not stop a process running as root, so enforcement is switched on,
        // and only for the save itself.
        const testsupport::ScopedFilePermissionsEnforced enforced;
        Command(*window, "actSave1")->trigger();
    }
    // An empty value differs from a missing key, which would read "?". The questions below depend
    // on this state, hence the ASSERT.
    ASSERT_EQ(SettingsFile().ReadString("Options", "List", "?"), "");
    EXPECT_EQ(error, QString::fromStdString("Unable to write to " + blockedFile + " (Permission denied)"));

    // No leaves "List" empty: the question comes again at the next hide.
    int questions = 0;
    // The counter is checked after hide(), so a question that never came fails the test as surely
    // as a wrong text would.
    MessageBoxes::SetNextAnswer(QMessageBox::No, [&](const MessageBoxes::Asked& box) {
        ++questions;
        EXPECT_EQ(box.Text, Q("Do you want to save your list of wallpapers?"));
    });
    window->hide();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(Command(*window, "miShow1")->text(), Q("S&how"));
    EXPECT_EQ(SettingsFile().ReadString("Options", "List", "?"), "");

    // Yes runs the save command.
    const std::string good = testsupport::MakeFolder("lists") + "Mine.vrl";
    window->show();
    MessageBoxes::SetNextAnswer(QMessageBox::Yes, [&](const MessageBoxes::Asked&) { ++questions; });
    // Yes leads on to the save dialog within the same hide(), so its answer has to be ready as
    // well.
    testsupport::AnswerNextModal([&](QWidget* dialog) { ChooseFile(dialog, good); });
    window->hide();
    EXPECT_EQ(questions, 2);
    // A successful save stores the new path under "List", which ends the state that made hiding
    // ask.
    EXPECT_EQ(SettingsFile().ReadString("Options", "List", "?"), good);
    EXPECT_TRUE(platform::FileExists(good));
}

TEST_F(MainWindowTest, AStoredListSurvivesAFailedSaveAndAnUnreadListNeverReplacesItByDefault)
{
    // Twelve entries make the list file clearly larger than Settings.ini, as the size limit below
    // requires.
    WritePicturesAndList(12);
    WriteSettings("ShowTray=0\r\nDisableCycling=1\r\n");
    const std::string stored = m_system + "Files.vrl";
    {
        const auto window = Create();
        // The close's save fails as on a full disk: Settings.ini still fits,
        // the list file does not. Its error is shown.
        QString error;
        MessageBoxes::SetNextAnswer(QMessageBox::Ok, [&](const MessageBoxes::Asked& box) { error = box.Text; });
        const auto settingsSize = std::filesystem::file_size(SettingsPath());
        ASSERT_GT(std::filesystem::file_size(stored), settingsSize + 200);
        {
            // The limit lies between the two files. If Settings.ini has 300 bytes, the limit is
            // 400 and the list has more than 500, so the settings may grow by up to 100 bytes and
            // still be written while the list cannot be. The limit ends with this block, before
            // the next window is created.
            const testsupport::ScopedFileSizeLimit limit(settingsSize + 100);
            window->ApplicationEnding();
        }
        EXPECT_EQ(error, QString::fromStdString("Unable to write to " + stored + " (File too large)"));
    }
    ASSERT_EQ(SettingsFile().ReadString("Options", "List", "?"), "");
    {
        // "List" is empty now, yet the twelve entries come back: an empty value makes the start
        // fall back to Files.vrl.
        const auto window = Create();
        EXPECT_EQ(Named<QLabel>(*window, "lblFiles1")->text(), Q("12")) << "the stored list is loaded at the next start";
    }

    // A list that failed to load: saving through the dialog's proposed name
    // asks first, and the default answer keeps the file.
    testsupport::WriteFile(stored, "damaged");
    // FormCreate throws here, so the window is constructed separately and remains usable for the
    // save that follows.
    auto window = std::make_unique<testsupport::MainWindow>(m_system, m_desktop);
    EXPECT_THROW(window->FormCreate(false), ListFileError);
    QString question;
    // Accepts the dialog without typing, so the name it proposes is the one that is used.
    testsupport::AnswerNextModal([&](QWidget* dialog) { QMetaObject::invokeMethod(dialog, "accept"); });
    // Enter on the question: its default.
    MessageBoxes::SetNextAnswer(QMessageBox::NoButton, [&](const MessageBoxes::Asked& box) { question = box.Text; });
    Command(*window, "actSave1")->trigger();
    EXPECT_TRUE(question.startsWith(QString::fromStdString(stored + " already exists"))) << question.toStdString();
    // The content is compared, not just the presence of the file, because a save would have
    // replaced it under the same name.
    EXPECT_EQ(testsupport::ReadFile(stored), "damaged");
}

TEST_F(MainWindowTest, CountdownRunsInTheTitleAndTheFirstCycleComesOnTheSecondTick)
{
    const auto pictures = WritePicturesAndList(2);
    // With Interval=3 the title runs through 0:00 on the first tick, 0:02 on the second, which
    // cycles, and 0:01 on the third. The 0:02 shows that the cycling tick already counts as one of
    // the three seconds.
    WriteSettings("ShowTray=0\r\nInterval=3\r\nRandom=0\r\n");
    const auto window = Create();
    // Seconds pass faster here; each poll runs at most one tick.
    Named<QTimer>(*window, "tmrCycle1")->setTimerType(Qt::PreciseTimer);
    Named<QTimer>(*window, "tmrCycle1")->setInterval(50);

    ASSERT_TRUE(ProcessEventsUntil([&] { return window->windowTitle() == Q("Vistrello - 0:00"); }));
    // The first tick shows 0:00 but must not change the wallpaper yet.
    EXPECT_TRUE(m_desktop.Calls.empty());
    ASSERT_TRUE(ProcessEventsUntil([&] { return window->windowTitle() == Q("Vistrello - 0:02"); }));
    ASSERT_EQ(m_desktop.Calls.size(), 1u);
    EXPECT_EQ(window->Engine().CurrentWallpaperFile(), pictures[1]) << "sequential, after CurrIndex 0";
    EXPECT_TRUE(Command(*window, "miPrevious1")->isEnabled());
    EXPECT_TRUE(Command(*window, "actCycle1")->isEnabled());
    ASSERT_TRUE(ProcessEventsUntil([&] { return window->windowTitle() == Q("Vistrello - 0:01"); }));
}

// One case of the popup test: the first fields set the window up and the rest are the states
// expected afterwards. The table fills them by position, so moving one of the bool fields would
// still compile but change what every case means.
struct PopupCase {
    const char* Name;
    bool ListFocused;
    std::vector<int> SelectedRows;
    // Removes the picture file the cycle has just set, so it makes sense only with a list that is
    // not empty.
    bool CurrentFileDeleted;
    bool EmptyList;
    // Expected after pmMenu1Popup.
    bool DeleteEnabled;
    bool ClearNonExistingVisible;
    bool DeleteCurrentEnabled;
    bool ClearAllEnabled;
};

TEST_F(MainWindowTest, PopupMenuRefreshesTheCommandStates)
{
    // In the tray case row 0 is selected and Delete is still expected to be disabled, because a
    // hidden window's list has no focus. In the case with the deleted file the selected row 1 is
    // the very entry whose file is gone: Delete stays enabled for it, and only deleting the
    // current wallpaper is switched off.
    const PopupCase cases[] = {
        {"from the tray", false, {0}, false, false, false, false, true, true},
        {"focused list, one selected", true, {0}, false, false, true, true, true, true},
        {"focused list, two selected", true, {0, 1}, false, false, true, true, true, true},
        {"focused list, none selected", true, {}, false, false, false, true, true, true},
        {"current wallpaper file deleted", true, {1}, true, false, true, true, false, true},
        {"empty list", true, {}, false, true, false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from empty folders, so settings and lists of the case before cannot
        // leak in. m_system has to be made again after the reset and before anything is written to
        // it.
        testsupport::ResetTestFolders();
        m_system = testsupport::MakeFolder("System");
        const auto pictures = WritePicturesAndList(c.EmptyList ? 0 : 3);
        WriteSettings("ShowTray=0\r\nDisableCycling=1\r\nRandom=0\r\n");
        const auto window = Create();
        // Gives the window a current wallpaper to delete. With an empty list there is none, which
        // is why that case expects the command to be disabled.
        if (!c.EmptyList)
            Command(*window, "Cycle1")->trigger();
        if (c.CurrentFileDeleted)
            std::filesystem::remove(window->Engine().CurrentWallpaperFile());
        if (c.ListFocused)
            FocusList(*window);
        else
            window->hide();
        // Comes after the focus step and is done for the hidden window too, so the tray case
        // differs in focus and not in selection.
        SelectRows(*window, c.SelectedRows);

        window->OpenPopup();
        EXPECT_EQ(Command(*window, "actDelete1")->isEnabled(), c.DeleteEnabled);
        // These three commands have no column in the table, because they must share the state of
        // Delete.
        for (QAction* follower : {Command(*window, "actSetAsWallPaper1"), Command(*window, "miSetaswallpaper1"), Command(*window, "actEditImage1")})
            EXPECT_EQ(follower->isEnabled(), c.DeleteEnabled) << follower->objectName().toStdString();
        EXPECT_EQ(Command(*window, "actClearNonExisting1")->isVisible(), c.ClearNonExistingVisible);
        EXPECT_EQ(Command(*window, "Cycle1")->isEnabled(), !c.EmptyList) << "Cycle1 follows btnCycle1";
        EXPECT_EQ(Command(*window, "Deletecurrentwallpaper1")->isEnabled(), c.DeleteCurrentEnabled);
        EXPECT_EQ(Command(*window, "miClear1")->isEnabled(), c.ClearAllEnabled);
        EXPECT_TRUE(Command(*window, "actDisableCycling1")->isChecked());
        EXPECT_FALSE(Command(*window, "miStartwithWindows1")->isChecked());
    }
}

TEST_F(MainWindowTest, F9AlwaysCyclesAndEnterInTheListSetsTheSelectedEntry)
{
    // As after a restart: one row selected (the list file keeps it) and the list focused.
    const auto pictures = WritePicturesAndList(3);
    WriteSettings("ShowTray=0\r\nDisableCycling=1\r\nRandom=0\r\n");
    const auto window = Create();
    FocusList(*window);
    SelectRows(*window, {0});

    // The number serves twice: as the count of wallpaper changes so far and as the row reached.
    // From row 0 the first F9 sets picture 1 and the second picture 2. Row 0 stays selected
    // meanwhile, which shows that F9 ignores the selection.
    for (const std::size_t expected : {1, 2}) {
        QTest::keyClick(ListView(*window), Qt::Key_F9);
        ASSERT_EQ(m_desktop.Calls.size(), expected);
        EXPECT_EQ(window->Engine().CurrentWallpaperFile(), pictures[expected]) << "each F9 is one more cycle";
    }

    // Key_Return is the main key and Key_Enter the one on the keypad; both must work.
    for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        SelectRows(*window, {0});
        QTest::keyClick(ListView(*window), enter);
        // Two changes came from F9, so Return makes the third and Enter the fourth, although the
        // same picture is set again.
        ASSERT_EQ(m_desktop.Calls.size(), enter == Qt::Key_Return ? 3u : 4u);
        EXPECT_EQ(window->Engine().CurrentWallpaperFile(), pictures[0]);
        EXPECT_EQ(window->Engine().CurrentEntry(), window->List().At(0).Id()) << "as a double-click does";
    }

    SelectRows(*window, {1, 2});
    QTest::keyClick(ListView(*window), Qt::Key_Return);
    // Still four, the count after the keypad's Enter.
    EXPECT_EQ(m_desktop.Calls.size(), 4u) << "two rows: nothing is set";
}

TEST_F(MainWindowTest, DoubleClickAppliesTheEntryAndMakesItCurrent)
{
    const auto pictures = WritePicturesAndList(3);
    WriteSettings("ShowTray=0\r\nDisableCycling=1\r\n");
    const auto window = Create();
    FocusList(*window);
    // visualRect() is in viewport coordinates, so the mouse events are sent to the viewport and
    // not to the view.
    const QRect row = ListView(*window)->visualRect(ListView(*window)->model()->index(2, 0));
    QTest::mouseClick(ListView(*window)->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(ListView(*window)->viewport(), Qt::LeftButton, {}, row.center());

    // Exactly one call: the single click before the double-click must not set anything.
    ASSERT_EQ(m_desktop.Calls.size(), 1u);
    EXPECT_EQ(window->Engine().CurrentWallpaperFile(), pictures[2]);
    EXPECT_EQ(window->Engine().CurrentEntry(), window->List().At(2).Id());
    EXPECT_TRUE(Command(*window, "miPrevious1")->isEnabled()) << "Previous leads back to the entry current before";
    // Making an entry current by hand does not move the position that sequential cycling counts
    // from.
    EXPECT_EQ(window->CurrentSettings().CurrIndex, 0) << "sequential cycling goes on from where it was";
}

TEST_F(MainWindowTest, NeitherAStrayClickNorAMistypedNameEmptiesTheList)
{
    WritePicturesAndList(3);
    WriteSettings("ShowTray=0\r\nDisableCycling=1\r\n");
    const auto window = Create();
    // Triggers the clear command, answers its question with the given button and returns the text
    // that was asked. An empty result means that no question came.
    const auto clearAll = [&](QMessageBox::StandardButton answer) {
        QString question;
        testsupport::AnswerNextModal([&](QWidget* box) {
            auto* messageBox = qobject_cast<QMessageBox*>(box);
            question = messageBox->text();
            // No is the default, so pressing Enter without reading keeps the list.
            EXPECT_EQ(messageBox->defaultButton(), messageBox->button(QMessageBox::No));
            ClickButton(box, answer);
        });
        Command(*window, "miClear1")->trigger();
        return question;
    };
    EXPECT_EQ(clearAll(QMessageBox::No), Q("Remove all 3 entries from the list? The picture files stay on disk."));
    EXPECT_EQ(window->List().Count(), 3u);

    // A name that does not exist is refused in the dialog; the list stays.
    const std::string missing = testsupport::MakeFolder("lists") + "Missing.vrl";
    bool refused = false;
    testsupport::AnswerNextModal([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), Q("Load a Vistrello List"));
        // The warning opens from inside the file dialog's accept, so its answer is arranged here,
        // before ChooseFile confirms the name.
        testsupport::AnswerNextModal([&](QWidget* warning) {
            auto* messageBox = qobject_cast<QMessageBox*>(warning);
            refused = messageBox != nullptr;
            if (refused)
                messageBox->buttons().front()->click();
        });
        ChooseFile(dialog, missing);
        // A refused name leaves the file dialog open, and the load command would not return until
        // it is closed.
        QMetaObject::invokeMethod(dialog, "reject");
    });
    Command(*window, "actLoad1")->trigger();
    EXPECT_TRUE(refused);
    EXPECT_EQ(Named<QLabel>(*window, "lblFiles1")->text(), Q("3"));

    // Loading another list over unsaved edits asks; No keeps them.
    const std::string other = testsupport::MakeFolder("other") + "Other.vrl";
    testsupport::WriteListOf(other, {"/p/other.jpg"});
    SelectRows(*window, {0});
    // trigger() does nothing on a disabled action. Enabling it by hand keeps this step independent
    // of how the selection updates the commands.
    Command(*window, "actDelete1")->setEnabled(true);
    Command(*window, "actDelete1")->trigger();
    // The deletion is the unsaved edit that makes the load below ask its question.
    ASSERT_EQ(window->List().Count(), 2u);
    QString question;
    testsupport::AnswerNextModal([&](QWidget* dialog) { ChooseFile(dialog, other); });
    MessageBoxes::SetNextAnswer(QMessageBox::No, [&](const MessageBoxes::Asked& box) { question = box.Text; });
    Command(*window, "actLoad1")->trigger();
    EXPECT_EQ(question, QString::fromStdString("The list has changes that are not saved. Replace it with " + other + "?"));
    // Both answers that keep the list have now been tried; the last step shows that Yes really
    // does clear it.
    EXPECT_EQ(window->List().Count(), 2u);

    EXPECT_EQ(clearAll(QMessageBox::Yes), Q("Remove all 2 entries from the list? The picture files stay on disk."));
    EXPECT_EQ(Named<QLabel>(*window, "lblFiles1")->text(), Q("0"));
}

TEST_F(MainWindowTest, CtrlAndAltWithATrayClickCycleThenGoBack)
{
    const auto pictures = WritePicturesAndList(3);
    WriteSettings("ShowTray=0\r\nDisableCycling=1\r\nRandom=0\r\n");
    const auto window = Create();

    // Alt alone means Previous, which has nothing to go back to yet and so changes nothing.
    window->Tray().trayIcon1MouseDown(Qt::AltModifier);
    EXPECT_TRUE(m_desktop.Calls.empty()) << "Previous is disabled before the first cycle";
    // The order of the two steps shows in the result. Cycling first and then going back gives two
    // changes and ends on picture 0; the other way round, Previous would do nothing and a single
    // change would end on picture 1.
    window->Tray().trayIcon1MouseDown(Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(window->Engine().CurrentWallpaperFile(), pictures[0]) << "a cycle to the second picture, then back";
    EXPECT_EQ(m_desktop.Calls.size(), 2u);
    window->Tray().trayIcon1MouseDown(Qt::NoModifier);
    EXPECT_EQ(m_desktop.Calls.size(), 2u);
}

TEST_F(MainWindowTest, EditImageOpensPicturesAndNeverRunsThem)
{
    // A list file from elsewhere naming native programs, one of them saved
    // under a picture's name. The stand-in leaves "<path>.started" behind
    // when it runs.
    const std::string folder = testsupport::MakeFolder("elsewhere");
    const std::string program = folder + "editor";
    const std::string disguised = folder + "holiday.jpg";
    // Both copies get execute permission, so starting either of them by mistake would succeed and
    // leave its ".started" file.
    for (const std::string& path : {program, disguised}) {
        std::filesystem::copy_file(std::string(VISTRELLO_BIN_DIR) + "/main-standin", path);
        ::chmod(path.c_str(), 0755);
    }
    // Differs from the disguised program only in the case of its extension, so the two need a file
    // system that tells upper from lower case.
    const std::string picture = folder + "holiday.JPG";
    testsupport::WriteFile(picture, "picture");
    // The order fixes the rows used below: 0 is the program, 1 the picture and 2 the program with
    // a picture's name.
    testsupport::WriteListOf(m_system + "Files.vrl", {program, picture, disguised});
    WriteSettings("ShowTray=0\r\nDisableCycling=1\r\n");
    testsupport::RecordingOpener opener;
    const auto window = Create();

    SelectRows(*window, {0});
    // Enabled by hand so that the trigger reaches the command's own code, whatever state the
    // action was in.
    Command(*window, "actEditImage1")->setEnabled(true);
    Command(*window, "actEditImage1")->trigger();
    // Waits a full second for a run that must not come, while the calls below wait for one that
    // must.
    EXPECT_FALSE(opener.NextRun(1s)) << "a program is no picture to open";

    for (const int row : {1, 2}) {
        SelectRows(*window, {row});
        Command(*window, "actEditImage1")->trigger();
        // The disguised program goes to the opener by its name, just like the real picture. What
        // counts is that it is handed over as a file and not started.
        EXPECT_EQ(opener.NextRun(), std::vector<std::string>{row == 1 ? picture : disguised});
    }
    EXPECT_FALSE(platform::FileExists(program + ".started"));
    EXPECT_FALSE(platform::FileExists(disguised + ".started"));
}

TEST_F(MainWindowTest, AListThatFailsToLoadIsNeverSavedOverItsFile)
{
    const std::string damaged = "this is no list file";
    testsupport::WriteFile(m_system + "Files.vrl", damaged);
    WriteSettings("ShowTray=0\r\n");
    auto window = std::make_unique<testsupport::MainWindow>(m_system, m_desktop);
    // The exception must reach the caller, and the window must still be usable afterwards, with an
    // empty list.
    EXPECT_THROW(window->FormCreate(false), ListFileError);
    EXPECT_EQ(Named<QLabel>(*window, "lblFiles1")->text(), Q("0"));

    // An empty list saved at this point would wipe out the file. No answer is arranged either,
    // since with no edits there is nothing to ask about.
    window->close();
    EXPECT_EQ(testsupport::ReadFile(m_system + "Files.vrl"), damaged);
}

TEST_F(MainWindowTest, AListWithADamagedEntryOrALinkLoopIsNeverSavedOver)
{
    WriteSettings("ShowTray=0\r\nDisableCycling=1\r\n");
    // The second entry's path runs past its data: listed with what was whole.
    const std::string stored = m_system + "Files.vrl";
    testsupport::WriteListOf(stored, {"/p/first.jpg", "/p/second.jpg"});
    std::string bytes = testsupport::ReadFile(stored);
    // Overwrites one byte in place, four before the text of the second path. The file keeps its
    // size, and the first entry is not touched.
    bytes[bytes.find("/p/second.jpg") - 4] = '\x7f';
    testsupport::WriteFile(stored, bytes);
    {
        const auto window = Create();
        // Creation does not throw for this damage, unlike for a file that is no list at all. The
        // loss would therefore come unnoticed with the next save.
        EXPECT_EQ(window->List().Count(), 2u);
        window->ApplicationEnding();
    }
    // Compared byte for byte with the damaged content, so rewriting just the readable part would
    // fail as well.
    EXPECT_EQ(testsupport::ReadFile(stored), bytes);

    // A link that loops, given as the list.
    const std::string loop = m_system + "loop.vrl";
    // The link names itself as its target, so opening it fails however often it is followed.
    std::filesystem::create_symlink(loop, loop);
    SettingsFile().WriteString("Options", "List", loop);
    {
        auto window = std::make_unique<testsupport::MainWindow>(m_system, m_desktop);
        EXPECT_THROW(window->FormCreate(false), ListFileError);
        window->ApplicationEnding();
    }
    // is_symlink() looks at the link itself without following it. A save that put a regular file
    // in its place would turn the answer to false.
    EXPECT_TRUE(std::filesystem::is_symlink(loop));
}

TEST_F(MainWindowTest, EditsAfterAListFailedToLoadAreNeverDiscardedAtClose)
{
    const std::string damaged = "this is no list file";
    const std::string stored = m_system + "Files.vrl";
    const std::string picture = testsupport::MakeFolder("pictures") + "added.jpg";
    testsupport::WriteFile(picture, "picture");
    WriteSettings("ShowTray=0\r\nDisableCycling=1\r\n");
    // Builds the state both halves start from: a window whose list failed to load and which then
    // got one picture through the Add dialog. That single entry is now the unsaved edit at stake.
    const auto createAndAdd = [&] {
        auto window = std::make_unique<testsupport::MainWindow>(m_system, m_desktop);
        EXPECT_THROW(window->FormCreate(false), ListFileError);
        testsupport::AnswerNextModal([&](QWidget* dialog) { ChooseFile(dialog, picture); });
        Command(*window, "actAdd1")->trigger();
        EXPECT_EQ(window->List().Count(), 1u);
        return window;
    };

    // The close button asks where to save, through the save dialog.
    testsupport::WriteFile(stored, damaged);
    const std::string chosen = testsupport::MakeFolder("lists") + "Mine.vrl";
    {
        const auto window = createAndAdd();
        window->show();
        QString asked;
        // The title tells the save dialog from any other box, and the chosen path lies away from
        // the damaged file.
        testsupport::AnswerNextModal([&](QWidget* dialog) {
            asked = dialog->windowTitle();
            ChooseFile(dialog, chosen);
        });
        window->close();
        EXPECT_EQ(asked, Q("Save Vistrello List"));
        EXPECT_EQ(testsupport::ReadList(chosen), std::vector<std::string>{picture});
        // From now on the list in use is the chosen file, so the second half has to point "List"
        // back at the damaged one.
        EXPECT_EQ(SettingsFile().ReadString("Options", "List", "?"), chosen);
    }
    EXPECT_EQ(testsupport::ReadFile(stored), damaged);

    // An end nobody can answer (a termination signal) puts them beside it.
    SettingsFile().WriteString("Options", "List", stored);
    {
        const auto window = createAndAdd();
        // No dialog answer is arranged, because this end must get by without asking anyone.
        window->ApplicationEnding();
    }
    EXPECT_EQ(testsupport::ReadFile(stored), damaged);
    // The name comes from the list's own with " (unsaved)" put before the extension, so both files
    // remain.
    EXPECT_EQ(testsupport::ReadList(m_system + "Files (unsaved).vrl"), std::vector<std::string>{picture});
}

TEST_F(MainWindowTest, CloseImmediatelyWithoutTheMarkerCyclesOnceAndStartsNormally)
{
    WritePicturesAndList(2);
    WriteSettings("ShowTray=0\r\nCloseImmediately=1\r\nShowImages=0\r\nRandom=0\r\n");
    const auto window = Create();

    // The cycle has already run when creation returns; no events need to be processed first.
    EXPECT_EQ(m_desktop.Calls.size(), 1u) << "one cycle";
    EXPECT_FALSE(Named<QTimer>(*window, "tmrCycle1")->isActive()) << "the interval timer stays stopped";
    // The key is reset from the 1 written above, so the next start does not repeat the single
    // cycle.
    EXPECT_EQ(SettingsFile().ReadString("Options", "CloseImmediately", "?"), "0");
    // The rest of creation ran: command states and column width.
    EXPECT_FALSE(Command(*window, "actDelete1")->isEnabled()) << "nothing selected";
    // Without images the first column is 200 wide, against 105 with them.
    EXPECT_EQ(ListView(*window)->columnWidth(0), 200);
}

TEST_F(MainWindowTest, ACommandThatFailsToWriteShowsOneErrorBoxAndTheProgramRunsOn)
{
    WriteSettings("ShowTray=0\r\nDisableCycling=1\r\n");
    const auto window = Create();
    ::chmod(m_system.c_str(), 0555);
    std::vector<QString> boxes;
    // Must be arranged before the trigger, since the error box keeps the command from returning.
    testsupport::AnswerNextModal([&](QWidget* box) {
        boxes.push_back(qobject_cast<QMessageBox*>(box)->text());
        ClickButton(box, QMessageBox::Ok);
    });
    {
        const testsupport::ScopedFilePermissionsEnforced enforced;
        Command(*window, "actDisableCycling1")->trigger();
    }
    ::chmod(m_system.c_str(), 0755);
    // The condition is never true, so this lets events run for the whole 300 ms and gives delayed
    // work time to appear.
    ProcessEventsUntil([] { return false; }, 300ms);
    // Comparing the whole vector also fails the test when no box was shown at all.
    EXPECT_EQ(boxes, std::vector<QString>{QString::fromStdString("Unable to write to " + SettingsPath())});
    EXPECT_TRUE(Command(*window, "actCycle1")->isEnabled());
}

} // namespace

namespace {

// Returns whether all four actions have the expected state, not whether they are enabled. With a
// mixture it returns false for either value, so one action out of step is always noticed.
bool DeleteAndFollowersEnabled(const testsupport::MainWindow& window, bool expected)
{
    bool all = true;
    for (const char* name : {"actDelete1", "actSetAsWallPaper1", "miSetaswallpaper1", "actEditImage1"})
        all = all && Named<QAction>(window, name)->isEnabled() == expected;
    return all;
}

} // namespace

TEST_F(MainWindowTest, CommandStatesComeFromTheSelectionAlone)
{
    const auto pictures = WritePicturesAndList(3);
    WriteSettings("ShowTray=0\r\nDisableCycling=1\r\nShowImages=0\r\n");
    // The file goes before the window is created, so the entry is listed with its file already
    // missing.
    std::filesystem::remove(pictures[1]);
    const auto window = Create();
    FocusList(*window);
    ListFilesView* view = ListView(*window);
    EXPECT_TRUE(DeleteAndFollowersEnabled(*window, false));

    // From nothing selected down to the row whose file is gone: the one most worth deleting.
    view->selectionModel()->setCurrentIndex(view->model()->index(0, 0), QItemSelectionModel::NoUpdate);
    // Row 0 was made current without being selected, so Down moves to row 1 and makes the first
    // selection, with the keyboard alone.
    QTest::keyClick(view, Qt::Key_Down);
    ASSERT_EQ(window->List().SelectedIds(), std::vector<EntryId>{window->List().At(1).Id()});
    EXPECT_TRUE(DeleteAndFollowersEnabled(*window, true)) << "keyboard selection of a missing file";
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
    EXPECT_TRUE(DeleteAndFollowersEnabled(*window, true)) << "click";
    // Extends the selection from the clicked row 0 to row 1. Deleting both then leaves one of the
    // three entries.
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_TRUE(DeleteAndFollowersEnabled(*window, true)) << "two rows by keyboard";
    Command(*window, "actDelete1")->trigger();
    EXPECT_EQ(window->List().Count(), 1u);

    // Load FileList: the commands follow the list read, its stored selection too.
    WallpaperList stored;
    stored.Append(TListItemInfo{"a.jpg", pictures[0], {}});
    stored.Append(TListItemInfo{"c.jpg", pictures[2], {}});
    // The selection is stored in the list file. After the load nothing is clicked, so the commands
    // can be enabled only by what was read.
    stored.At(1).SetSelected(true);
    const std::string lists = testsupport::MakeFolder("lists");
    const std::string other = lists + "Other.vrl";
    WriteListFile(other, stored, {.SaveImage = false});
    const std::string empty = lists + "Empty.vrl";
    WallpaperList nothing;
    WriteListFile(empty, nothing, {.SaveImage = false});
    // The deletion above is an unsaved edit: Yes lets the load replace it.
    testsupport::AnswerNextModal([&](QWidget* dialog) { ChooseFile(dialog, empty); });
    MessageBoxes::SetNextAnswer(QMessageBox::Yes);
    Command(*window, "actLoad1")->trigger();
    ASSERT_EQ(window->List().Count(), 0u);
    EXPECT_FALSE(Named<QPushButton>(*window, "btnCycle1")->isEnabled()) << "an empty list read";
    // The popup's Cycle1 gets its state when the popup opens, so it is opened before each check of
    // it.
    window->OpenPopup();
    EXPECT_FALSE(Command(*window, "Cycle1")->isEnabled()) << "the tray's Cycle! follows the button";
    // No question is answered this time: the list just loaded has no unsaved changes, so another
    // one may replace it at once.
    testsupport::AnswerNextModal([&](QWidget* dialog) { ChooseFile(dialog, other); });
    Command(*window, "actLoad1")->trigger();
    ASSERT_EQ(window->List().Count(), 2u);
    EXPECT_TRUE(Named<QPushButton>(*window, "btnCycle1")->isEnabled());
    EXPECT_TRUE(DeleteAndFollowersEnabled(*window, true)) << "the stored selection";
    window->OpenPopup();
    EXPECT_TRUE(Command(*window, "Cycle1")->isEnabled());
}

TEST_F(MainWindowTest, DoubleClickWithTwoRowsSelectedDoesNothing)
{
    WritePicturesAndList(3);
    WriteSettings("ShowTray=0\r\nDisableCycling=1\r\n");
    const auto window = Create();
    FocusList(*window);
    ListFilesView* view = ListView(*window);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
    const QPoint second = view->visualRect(view->model()->index(1, 0)).center();
    // Shift extends the selection from row 0 to row 1, giving the two rows the test is about.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, second);
    ASSERT_EQ(window->List().SelectedCount(), 2u);
    // The second click of a double-click does not change the selection.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, second);
    // Asserted again after the double-click. Had it reduced the selection to one row, the check
    // below would be testing something else.
    ASSERT_EQ(window->List().SelectedCount(), 2u);
    EXPECT_TRUE(m_desktop.Calls.empty());
}

TEST_F(MainWindowTest, TheCurrentRowSurvivesAddingAndDeleting)
{
    const auto pictures = WritePicturesAndList(6);
    WriteSettings("ShowTray=0\r\nDisableCycling=1\r\nShowImages=0\r\n");
    const auto window = Create();
    FocusList(*window);
    ListFilesView* view = ListView(*window);
    view->setCurrentIndex(view->model()->index(3, 0));
    // The entry is remembered by its id, because adding and deleting shift the row numbers.
    const EntryId current = window->List().At(3).Id();
    // Turns the view's current row into an entry id. It needs a valid current index, as a row of
    // -1 would become a huge number in the cast.
    const auto currentEntry = [&] { return window->List().At(static_cast<std::size_t>(view->currentIndex().row())).Id(); };

    testsupport::AnswerNextModal([&](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        // The copy has to exist before accept, because the dialog refuses names it cannot find.
        std::filesystem::copy_file(pictures[0], pictures[0] + ".copy.jpg");
        files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString(pictures[0] + ".copy.jpg"));
        QMetaObject::invokeMethod(files, "accept");
    });
    Command(*window, "actAdd1")->trigger();
    ASSERT_EQ(window->List().Count(), 7u);
    EXPECT_EQ(currentEntry(), current) << "after adding";

    SelectRows(*window, {0, 2, 5});
    // SelectRows has moved the current index to row 0, so it is put back on row 3, which is not
    // among the rows to delete.
    view->selectionModel()->setCurrentIndex(view->model()->index(3, 0), QItemSelectionModel::NoUpdate);
    Command(*window, "actDelete1")->trigger();
    ASSERT_EQ(window->List().Count(), 4u);
    // Rows 0 and 2 lie before the current entry and row 5 after it, so it moves from row 3 to row
    // 1. A current index kept as a plain number would now point to another entry.
    EXPECT_EQ(currentEntry(), current) << "after deleting";
}
