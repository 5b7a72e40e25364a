/*
 * Drives the options dialog through its real widgets and checks what reaches the screen, the ini
 * file and the settings store. The first fixture builds the dialog alone over a store with
 * recorded effects; the second opens it through the main window, as the program does. A typical
 * test opens the dialog, finds controls by object name, clicks or types, waits until the dialog
 * has deleted itself and then reads the settings back. The two ways of saving run through it:
 * options wait for OK, apart from two boxes that store at once, while date rules are saved however
 * the dialog closes.
 */
#include "main/ui/TfrmOptions1.h"

#include "main/logic/Durations.h"
#include "main/logic/MainSettings.h"
#include "main/logic/TextLookup.h"
#include "platform/ini/IniFile.h"
#include "platform/system/Paths.h"
#include "tests/support/Lists.h"
#include "tests/support/MainWindow.h"
#include "tests/support/Pictures.h"
#include "tests/support/Process.h"
#include "tests/support/QtApplication.h"
#include "tests/support/RecordingOpener.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

#include <chrono>
#include <ctime>
#include <functional>

namespace {

using testsupport::Q;
using namespace std::chrono_literals;
using testsupport::Named;
using testsupport::ProcessEventsUntil;

// Has to be called before the click that raises the box: that click returns to the test once the
// box is answered, so the answer must already be waiting. The box must offer the button asked for,
// since button() gives null for one it lacks. The ASSERT leaves just the lambda, so a wrong kind
// of window marks the test failed without ending it.
void AnswerNextBox(QMessageBox::StandardButton button)
{
    testsupport::AnswerNextModal([button](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr) << "a message box, not " << modal->objectName().toStdString();
        box->button(button)->click();
    });
}

// Turns the store's effects into strings in one list, so a single comparison checks which effects
// ran, with what value, how often and in what order: IntervalApplied(600) adds "interval=600".
// Start delay requests leave no entry.
struct RecordingEffects : SettingsEffects {
    std::vector<std::string> calls;
    void DisableCyclingApplied(bool d) override { calls.push_back(std::string("cycling-disabled=") + (d ? "1" : "0")); }
    void ShowTrayApplied(bool s) override { calls.push_back(std::string("tray=") + (s ? "1" : "0")); }
    void IntervalApplied(int s) override { calls.push_back("interval=" + std::to_string(s)); }
    void StartDelayRequested() override {}
};

// The dialog on its own, over a store whose effects are recorded.
class PreferencesDialogTest : public testing::Test {
protected:
    // Declared first because members are initialised in order and Qt needs an application before
    // any widget exists. The order below matters too: the path is built from the folder, the ini
    // file from the path, and the store from the ini file and the effects.
    QApplication& m_application = testsupport::EnsureQApplication();
    std::string m_system = testsupport::MakeFolder("System");
    // File names are appended to m_system without a separator, so the folder path has to end in
    // one.
    std::string m_settingsPath = m_system + "Settings.ini";
    platform::IniFile m_settings{m_settingsPath};
    RecordingEffects m_effects;
    MainSettingsStore m_store{m_settings, m_effects};
    TextLookup m_text{m_system};
    int m_listViewCalls = 0;
    // Read by a callback when the dialog asks, so a test can change it between two Open calls and
    // see the difference in the second dialog.
    bool m_installed = false;

    // Deletes dialogs a test left open. The destructor body runs before the members go, so the
    // callbacks, store and settings the dialogs use still exist while they are torn down.
    ~PreferencesDialogTest() override
    {
        // Guarded pointers, because deleting one dialog may take another with it; the entry then
        // turns null, and deleting null does nothing.
        std::vector<QPointer<TfrmOptions1>> dialogs;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<TfrmOptions1*>(window))
                dialogs.emplace_back(dialog);
        for (const auto& dialog : dialogs)
            delete dialog.data();
    }

    // Shows the dialog without blocking, so the test goes on driving it. The guarded pointer turns
    // null when the dialog deletes itself, which WaitUntilClosed relies on. The two optional texts
    // say why a pause cannot work here; left empty, the matching box stays usable. The callbacks
    // capture the fixture, so the dialog must not outlive it.
    QPointer<TfrmOptions1> Open(Settings::ScreenSize screen = {1280, 1024},
        std::optional<std::string> fullScreenUnknown = {}, std::optional<std::string> batteryUnknown = {})
    {
        auto* dialog = new TfrmOptions1(PreferencesServices{m_settings, m_store, m_text, m_system, screen,
            [this] { ++m_listViewCalls; }, [this] { return m_installed; }, {}, std::move(fullScreenUnknown),
            std::move(batteryUnknown), [](std::size_t count) {
                // Invents as many names as are asked for, numbered from 0: a count of 30 gives
                // picture0.jpg to picture29.jpg, which the preview test matches row by row.
                std::vector<std::string> names;
                for (std::size_t i = 0; i < count; ++i)
                    names.push_back("picture" + std::to_string(i) + ".jpg");
                return names;
            }});
        dialog->show();
        return dialog;
    }

    static bool Checked(const QObject& dialog, const char* name) { return Named<QCheckBox>(dialog, name)->isChecked(); }
    static QString Text(const QObject& dialog, const char* name) { return Named<QLineEdit>(dialog, name)->text(); }
    // click() does nothing on a disabled button, so a test that depends on the effect should check
    // isEnabled first, as AddRule does.
    static void Click(const QObject& dialog, const char* name) { Named<QAbstractButton>(dialog, name)->click(); }

    // Adds a rule the way a user would: kind from the list, number typed, Add pressed. kindIndex
    // is the row in cbList1, for example 0 for a day of each month, 2 for January, 15 for an hour
    // and 16 for a month. A refused number fails the ASSERT, which returns from this helper but
    // lets the calling test continue.
    static void AddRule(const QObject& dialog, const char* number, int kindIndex)
    {
        Named<QComboBox>(dialog, "cbList1")->setCurrentIndex(kindIndex);
        Named<QComboBox>(dialog, "cbNr1")->setEditText(Q(number));
        ASSERT_TRUE(Named<QPushButton>(dialog, "btnAdd1")->isEnabled()) << number;
        Click(dialog, "btnAdd1");
    }

    // Runs the event loop until the guarded pointer is null. It takes the pointer by reference so
    // that the lambda watches the caller's own. Tests call it before reading the file or opening
    // the dialog again.
    static void WaitUntilClosed(const QPointer<TfrmOptions1>& dialog)
    {
        EXPECT_TRUE(ProcessEventsUntil([&] { return dialog.isNull(); })) << "the dialog frees itself on closing";
    }
};

TEST_F(PreferencesDialogTest, ShapeCaptionsAndDefaultsWithoutSettingsIni)
{
    const auto dialog = Open({1280, 1024});
    EXPECT_EQ(dialog->windowTitle(), Q("Vistrello - Options"));
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal) << "the tray icon keeps working";
    EXPECT_GE(dialog->width(), 366);
    EXPECT_GE(dialog->height(), 287);
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "fixed size";
    const auto* tabs = Named<QTabWidget>(*dialog, "PageControl1");
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), Q("Basic Options"));
    EXPECT_EQ(tabs->tabText(1), Q("Screensaver"));
    EXPECT_EQ(tabs->tabText(2), Q("Advanced Options"));
    EXPECT_EQ(tabs->tabText(3), Q("Time Based Cycling"));
    EXPECT_EQ(tabs->currentIndex(), 0);
    const auto* ok = Named<QPushButton>(*dialog, "btnOK1");
    EXPECT_EQ(ok->text(), Q("&OK"));
    EXPECT_TRUE(ok->font().bold());
    EXPECT_FALSE(ok->isDefault());
    EXPECT_EQ(Named<QPushButton>(*dialog, "btnCancel1")->text(), Q("&Cancel"));
    EXPECT_EQ(Named<QCheckBox>(*dialog, "chkStretchSmaller1")->text(), Q("Don't stretch when smaller than "));
    EXPECT_EQ(Named<QLabel>(*dialog, "lblTimer1")->text(), Q("---"));
    EXPECT_EQ(Named<QPushButton>(*dialog, "btnCreateScreensaver1")->text(), Q("&Create Screensaver"));
    EXPECT_FALSE(Named<QLabel>(*dialog, "lblSystemPath1")->text().isEmpty());

    EXPECT_FALSE(Checked(*dialog, "chkDisableCycling1"));
    // The unit is chosen along with the number: 600 / 60 = 10, shown beside "minutes".
    EXPECT_EQ(Text(*dialog, "edtInterval1"), Q("10")) << "600 seconds";
    EXPECT_EQ(Named<QComboBox>(*dialog, "cbxIntervalUnit1")->currentText(), Q("minutes"));
    EXPECT_TRUE(Checked(*dialog, "chkRandom1"));
    EXPECT_FALSE(Checked(*dialog, "chkGreyscale1"));
    EXPECT_TRUE(Checked(*dialog, "chkStretchLarger1"));
    EXPECT_FALSE(Checked(*dialog, "chkStretchSmaller1"));
    EXPECT_TRUE(Checked(*dialog, "chkShowTray1"));
    EXPECT_TRUE(Checked(*dialog, "chkShowImages1"));
    EXPECT_FALSE(Checked(*dialog, "chkSaveImage1"));
    EXPECT_EQ(Text(*dialog, "edtSSInterval1"), Q("20"));
    EXPECT_FALSE(Checked(*dialog, "chkCloseImmediately1"));
    // Both size boxes offer the same four entries and start on the one equal to the screen, if
    // there is one.
    for (const char* box : {"cbxResolutions1", "cbxResolutions2"}) {
        const auto* sizes = Named<QComboBox>(*dialog, box);
        ASSERT_EQ(sizes->count(), 4);
        EXPECT_EQ(sizes->itemText(2), Q("1052x864"));
        EXPECT_EQ(sizes->currentText(), Q("1280x1024")) << "the screen's size";
    }
    // 1920x1080 is not among the four sizes, so the box falls back to 1024x768. The returned
    // pointer is dropped at once, but the dialog lives on until the fixture's destructor collects
    // it.
    EXPECT_EQ(Named<QComboBox>(*Open({1920, 1080}), "cbxResolutions1")->currentText(), Q("1024x768"));
    const auto* kinds = Named<QComboBox>(*dialog, "cbList1");
    ASSERT_EQ(kinds->count(), 17);
    EXPECT_EQ(kinds->currentText(), Q("of each month"));
    EXPECT_EQ(kinds->itemText(16), Q("Month"));
    EXPECT_FALSE(Named<QPushButton>(*dialog, "btnAdd1")->isEnabled());
    EXPECT_FALSE(platform::FileExists(m_settingsPath)) << "opening writes nothing";

    // The first dialog keeps its caption; a second one is opened to ask for the installed state
    // afresh.
    m_installed = true;
    EXPECT_EQ(Named<QPushButton>(*Open(), "btnCreateScreensaver1")->text(), Q("&Delete Screensaver"));
}

TEST_F(PreferencesDialogTest, OkWithoutChangesWritesEveryKeyButCloseImmediatelyInOrder)
{
    const auto dialog = Open({800, 600});
    Click(*dialog, "btnOK1");
    WaitUntilClosed(dialog);
    // Comparing the whole file fixes key order, line ends and the absence of further keys.
    // StretchSmaller is 1 although its box is clear, because the caption reads "Don't stretch" and
    // the stored value is the opposite of the tick. Res1 and Res2 hold list positions, 0 being
    // 800x600. CloseImmediately is missing since its own click stores it.
    EXPECT_EQ(testsupport::ReadFile(m_settingsPath),
        "[Options]\r\nDisableCycling=0\r\nShowTray=1\r\nRandom=1\r\nGreyScale=0\r\nStretchLarger=1\r\n"
        "StretchSmaller=1\r\nShowImages=1\r\nSaveImage=0\r\nRes1=0\r\nRes2=0\r\nInterval=600\r\n"
        "ScreenSaverInterval=20\r\nKeepAspect=1\r\nNoRepeat=1\r\nPauseFullScreen=0\r\nPauseOnBattery=0\r\n"
        "BlackBars=0\r\n[DefiniteDate]\r\nCount=0\r\n");
    // Exactly one round of effects, from OK. Opening adds none while cycling is enabled; the
    // disabled case is covered further down.
    EXPECT_EQ(m_effects.calls, (std::vector<std::string>{"cycling-disabled=0", "tray=1", "interval=600"}));
    // The store is checked as well as the file, since the running program works from these values:
    // list position 0 has become the size 800x600.
    EXPECT_EQ(m_store.Values().Wallpaper.LargerThan, (Settings::ScreenSize{800, 600}));
    EXPECT_TRUE(m_store.Values().Wallpaper.StretchSmaller);
    EXPECT_FALSE(m_store.Values().SaveImage);
    EXPECT_EQ(m_listViewCalls, 1);
}

TEST_F(PreferencesDialogTest, KeepProportionsBoxShowsAndStoresKeepAspect)
{
    testsupport::WriteFile(m_settingsPath, "[Options]\r\nKeepAspect=1\r\n");
    const auto dialog = Open();
    auto* box = Named<QCheckBox>(*dialog, "chkKeepAspect1");
    auto* bars = Named<QCheckBox>(*dialog, "chkBlackBars1");
    EXPECT_EQ(box->text(), Q("Keep &proportions when stretching"));
    EXPECT_EQ(bars->text(), Q("B&lack bars around pictures that do not fill the screen"));
    EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(bars->isChecked());
    // On the Basic Options tab, their whole captions shown, clear of every other control there.
    const QWidget* tab = Named<QWidget>(*dialog, "tsBasicOptions1");
    for (const QCheckBox* shown : {static_cast<const QCheckBox*>(box), static_cast<const QCheckBox*>(bars)}) {
        EXPECT_EQ(shown->parentWidget(), tab);
        // A box narrower than its size hint would cut off the caption, which may happen when a
        // text is lengthened in a fixed layout.
        EXPECT_GE(shown->width(), shown->sizeHint().width());
        EXPECT_TRUE(tab->rect().contains(shown->geometry()));
        // Direct children share the tab's coordinates, so their geometries can be compared as they
        // are; deeper widgets would be relative to another parent. Hidden ones are skipped because
        // they cover nothing.
        for (const QWidget* other : tab->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other != shown && other->isVisible()) {
                EXPECT_FALSE(other->geometry().intersects(shown->geometry())) << other->objectName().toStdString();
            }
        }
    }
    // Sent as a mouse event to the middle of the widget, so it passes Qt's hit test, which click()
    // would bypass.
    QTest::mouseClick(bars, Qt::LeftButton);
    EXPECT_TRUE(bars->isChecked());

    // Both boxes now differ from how they opened, KeepAspect going from 1 to 0 and BlackBars from
    // 0 to 1, so leftover values cannot satisfy the checks below.
    box->setChecked(false);
    Click(*dialog, "btnOK1");
    WaitUntilClosed(dialog);
    EXPECT_NE(testsupport::ReadFile(m_settingsPath).find("KeepAspect=0\r\n"), std::string::npos);
    EXPECT_NE(testsupport::ReadFile(m_settingsPath).find("BlackBars=1\r\n"), std::string::npos);
    EXPECT_FALSE(m_store.Values().Wallpaper.KeepAspect);
    EXPECT_TRUE(m_store.Values().Wallpaper.BlackBars);
}

TEST_F(PreferencesDialogTest, UnusableIntervalIsRefusedAndNothingIsWritten)
{
    // Two kinds of unusable number: nothing at all, and 99999999999, which is beyond the
    // 2147483647 a 32-bit int can hold.
    for (const auto& [box, text] : {std::pair{"edtInterval1", ""}, std::pair{"edtSSInterval1", "99999999999"}}) {
        const auto dialog = Open();
        Named<QLineEdit>(*dialog, box)->setText(Q(text));
        // Moves to a tab that holds neither interval box, so the box can be visible afterwards
        // only if the refusal switched tabs.
        Named<QTabWidget>(*dialog, "PageControl1")->setCurrentIndex(3);
        AnswerNextBox(QMessageBox::Ok);
        Click(*dialog, "btnOK1");
        ASSERT_FALSE(dialog.isNull());
        EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
        EXPECT_TRUE(Named<QLineEdit>(*dialog, box)->isVisible()) << "on the tab of the box at fault";
        EXPECT_FALSE(platform::FileExists(m_settingsPath)) << box;
        EXPECT_TRUE(m_effects.calls.empty());
        dialog->close();
        WaitUntilClosed(dialog);
        // Closing saves the date rules even after a refused OK, so a file exists by now. It is
        // removed to let the next round test for its absence again.
        std::remove(m_settingsPath.c_str());
    }
}

TEST_F(PreferencesDialogTest, NumberBoxesTakeDigitsAndBackspaceOnly)
{
    const auto dialog = Open();
    auto* number = Named<QComboBox>(*dialog, "cbNr1");
    // Keys go where the platform sends them: the combo box keeps the focus itself.
    const std::pair<QWidget*, QLineEdit*> boxes[] = {
        {Named<QLineEdit>(*dialog, "edtInterval1"), Named<QLineEdit>(*dialog, "edtInterval1")},
        {Named<QLineEdit>(*dialog, "edtSSInterval1"), Named<QLineEdit>(*dialog, "edtSSInterval1")},
        {number, number->lineEdit()},
    };
    for (const auto& [target, box] : boxes) {
        box->clear();
        // Letters, the minus sign, the space and the dot are dropped while the digits around them
        // stay, leaving 1234.
        QTest::keyClicks(target, QStringLiteral("1a2-3 .x4"));
        EXPECT_EQ(box->text(), Q("1234")) << target->objectName().toStdString();
        QTest::keyClick(target, Qt::Key_Backspace);
        EXPECT_EQ(box->text(), Q("123"));
        // Editing keys still have to work beside the digit filter: Home goes to the front and
        // Delete removes the 1, turning 123 into 23.
        QTest::keyClick(target, Qt::Key_Home);
        QTest::keyClick(target, Qt::Key_Delete);
        EXPECT_EQ(box->text(), Q("23"));
    }
}

TEST_F(PreferencesDialogTest, DisableCyclingActsAtOnceAndStaysAfterCancel)
{
    const auto dialog = Open();
    Click(*dialog, "chkDisableCycling1");
    EXPECT_EQ(m_effects.calls, (std::vector<std::string>{"cycling-disabled=1"}));
    // The "?" is what ReadString returns for an absent key, so a value that was never written
    // fails the comparison instead of passing as a default. Checked before the dialog closes, to
    // show that the click itself stored it.
    EXPECT_EQ(m_settings.ReadString("Options", "DisableCycling", "?"), "1");
    EXPECT_FALSE(Named<QLineEdit>(*dialog, "edtInterval1")->isEnabled());
    EXPECT_FALSE(Named<QLabel>(*dialog, "lblTimer1")->isEnabled());
    Click(*dialog, "btnCancel1");
    WaitUntilClosed(dialog);
    EXPECT_TRUE(m_store.Values().DisableCycling);
    EXPECT_EQ(m_settings.ReadString("Options", "DisableCycling", "?"), "1");

    // Opened again, the stored state greys the interval out and is applied once more.
    m_effects.calls.clear();
    const auto again = Open();
    EXPECT_TRUE(Checked(*again, "chkDisableCycling1"));
    EXPECT_FALSE(Named<QLineEdit>(*again, "edtInterval1")->isEnabled());
    EXPECT_EQ(m_effects.calls, (std::vector<std::string>{"cycling-disabled=1"}));
}

TEST_F(PreferencesDialogTest, PausesGreyWhereNothingTellsAndNoRepeatFollowsRandom)
{
    // Only the full-screen reason is given. The battery one stays empty, so its box must remain
    // enabled, which shows the two are handled apart.
    const auto dialog = Open({1280, 1024}, std::string("Vistrello cannot see full-screen programs on a Wayland desktop."));
    auto* fullScreen = Named<QCheckBox>(*dialog, "chkPauseFullScreen1");
    EXPECT_FALSE(fullScreen->isEnabled());
    EXPECT_EQ(fullScreen->toolTip(), Q("Vistrello cannot see full-screen programs on a Wayland desktop."));
    EXPECT_TRUE(Named<QCheckBox>(*dialog, "chkPauseOnBattery1")->isEnabled());
    auto* random = Named<QCheckBox>(*dialog, "chkRandom1");
    auto* noRepeat = Named<QCheckBox>(*dialog, "chkNoRepeat1");
    EXPECT_TRUE(noRepeat->isChecked()) << "on where the key is absent";
    random->click();
    EXPECT_FALSE(noRepeat->isEnabled()) << "it refines Random";
    // Random has to be on again first: a click on the greyed No Repeat box would change nothing,
    // and the stored value would stay 1.
    random->click();
    noRepeat->click();
    Click(*dialog, "btnOK1");
    EXPECT_EQ(m_settings.ReadString("Options", "NoRepeat", "?"), "0");
    EXPECT_FALSE(m_store.Values().NoRepeat);
}

TEST_F(PreferencesDialogTest, TheNextThirtyDaysShowTheRulesAsListedAndThePicturesTheyWouldShow)
{
    const auto dialog = Open();
    Named<QTabWidget>(*dialog, "PageControl1")->setCurrentIndex(3);
    Named<QComboBox>(*dialog, "cbNr1")->setEditText(Q("8"));
    Named<QComboBox>(*dialog, "cbList1")->setCurrentIndex(15);
    Click(*dialog, "btnAdd1");
    Click(*dialog, "btnNextDays1");
    // The preview is looked up as a child of the dialog, and is already open when the click
    // returns, so it does not block the test.
    auto* preview = dialog->findChild<QDialog*>(QStringLiteral("frmRulePreview1"));
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    auto* firings = Named<QTreeWidget>(*preview, "lvFirings1");
    // Every day at 8, in the order the cycle would show the list.
    ASSERT_EQ(firings->topLevelItemCount(), 30);
    // Column 1 holds the rule in words and column 2 the picture. With one firing a day, row n
    // takes name n from the list that Open supplies, so row 29 shows picture29.jpg.
    EXPECT_EQ(firings->topLevelItem(0)->text(1), Q("Every day at 08:00"));
    EXPECT_EQ(firings->topLevelItem(0)->text(2), Q("picture0.jpg"));
    EXPECT_EQ(firings->topLevelItem(29)->text(2), Q("picture29.jpg"));
    preview->close();
}

TEST_F(PreferencesDialogTest, CloseImmediatelyAsksFirstAndCancelStoresNothing)
{
    const std::string marker = m_system + "DontStartup.qsf";
    const auto dialog = Open();
    auto* box = Named<QCheckBox>(*dialog, "chkCloseImmediately1");

    // The tick appears before the question is answered, so Cancel has to take it back, and neither
    // the ini key nor the marker file may be left behind.
    AnswerNextBox(QMessageBox::Cancel);
    box->click();
    EXPECT_FALSE(box->isChecked()) << "the box shows what is in force";
    EXPECT_FALSE(platform::FileExists(m_settingsPath));
    EXPECT_FALSE(platform::FileExists(marker));

    AnswerNextBox(QMessageBox::Ok);
    box->click();
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(m_settings.ReadString("Options", "CloseImmediately", "?"), "1");
    // Agreeing leaves two traces, the ini key and the marker file next to it, without waiting for
    // OK.
    EXPECT_TRUE(platform::FileExists(marker));

    // Clearing asks nothing.
    box->click();
    EXPECT_EQ(m_settings.ReadString("Options", "CloseImmediately", "?"), "0");
}

TEST_F(PreferencesDialogTest, RulesAreAddedDeletedAndClearedAndSavedOnEveryClose)
{
    auto dialog = Open();
    auto* number = Named<QComboBox>(*dialog, "cbNr1");
    auto* add = Named<QPushButton>(*dialog, "btnAdd1");
    EXPECT_EQ(add->toolTip(), Q("day 1-31")) << "a greyed Add says why from the start";
    // The hint names the numbers the kind takes, whether Add is greyed or not.
    for (const auto& [text, kind, enabled, hint] : {std::tuple{"6", 0, true, "day 1-31"},
             std::tuple{"32", 0, false, "day 1-31"}, std::tuple{"99999999999", 0, false, "day 1-31"},
             std::tuple{"23", 15, true, "hour 0-23"}, std::tuple{"24", 15, false, "hour 0-23"},
             std::tuple{"30", 3, false, "day 1-29"}, std::tuple{"31", 5, false, "day 1-30"},
             std::tuple{"13", 16, false, "month 1-12"}, std::tuple{"6", 14, true, ""}, std::tuple{"", 0, false, "day 1-31"}}) {
        // Rows 2 onwards are months starting with January, so row 3 is February with 29 days and
        // row 5 April with 30. Each limit is tried just past its end, such as 32, 24 and 13. Row
        // 14 gives no hint, and the empty text shows that a missing number also disables Add.
        Named<QComboBox>(*dialog, "cbList1")->setCurrentIndex(kind);
        number->setEditText(Q(text));
        EXPECT_EQ(add->isEnabled(), enabled) << text << " at " << kind;
        EXPECT_EQ(add->toolTip(), Q(hint)) << text << " at " << kind;
        EXPECT_EQ(number->toolTip(), Q(hint));
    }
    AddRule(*dialog, "6", 0);
    AddRule(*dialog, "8", 15);
    AddRule(*dialog, "1", 2);
    AddRule(*dialog, "6", 16);
    ASSERT_EQ(Named<QListWidget>(*dialog, "lbList1")->count(), 4);
    // In words; the stored text, which older versions list, as the tooltip.
    EXPECT_EQ(Named<QListWidget>(*dialog, "lbList1")->item(2)->text(), Q("On 1 January every year"));
    EXPECT_EQ(Named<QListWidget>(*dialog, "lbList1")->item(2)->toolTip(), Q("1st of January"));
    dialog->close(); // the close box
    WaitUntilClosed(dialog);
    // Each rule fills in the field it is about and has -2 in those it does not use; "1st of
    // January" sets both day and month. There is no [Options] section, because closing without OK
    // saves the rules alone.
    const char* saved = "[DefiniteDate]\r\nCount=4\r\n"
                        "Cmd0=6th of each month\r\nDay0=6\r\nMonth0=-2\r\nHour0=-2\r\n"
                        "Cmd1=First minute of each 8th Hour\r\nDay1=-2\r\nMonth1=-2\r\nHour1=8\r\n"
                        "Cmd2=1st of January\r\nDay2=1\r\nMonth2=1\r\nHour2=-2\r\n"
                        "Cmd3=First day of the 6th Month\r\nDay3=-2\r\nMonth3=6\r\nHour3=-2\r\n";
    EXPECT_EQ(testsupport::ReadFile(m_settingsPath), saved);

    dialog = Open();
    auto* list = Named<QListWidget>(*dialog, "lbList1");
    ASSERT_EQ(list->count(), 4);
    // Called directly because the menu is never shown here; this handler brings the Delete and
    // Clear actions up to date with the list.
    dialog->PopupMenu1Popup();
    EXPECT_FALSE(Named<QAction>(*dialog, "Delete1")->isEnabled()) << "no line selected";
    EXPECT_TRUE(Named<QAction>(*dialog, "Clear1")->isEnabled());
    list->setCurrentRow(1);
    dialog->PopupMenu1Popup();
    ASSERT_TRUE(Named<QAction>(*dialog, "Delete1")->isEnabled());
    // Removes row 1, the hourly rule, and Cancel still saves the shorter list. Count drops from 4
    // to 3 and the January rule moves from Cmd2 to Cmd1.
    Named<QAction>(*dialog, "Delete1")->trigger();
    Click(*dialog, "btnCancel1");
    WaitUntilClosed(dialog);
    const platform::IniFile& ini = m_settings;
    EXPECT_EQ(ini.ReadString("DefiniteDate", "Count", "?"), "3");
    EXPECT_EQ(ini.ReadString("DefiniteDate", "Cmd1", "?"), "1st of January") << "later rules move down";
    // The old last entry stays in the file beyond the new end. Count tells how many entries are
    // valid, so readers must go by it and not by which keys exist.
    EXPECT_EQ(ini.ReadString("DefiniteDate", "Cmd3", "?"), "First day of the 6th Month") << "nothing is removed";

    dialog = Open();
    Named<QAction>(*dialog, "Clear1")->trigger();
    dialog->PopupMenu1Popup();
    EXPECT_FALSE(Named<QAction>(*dialog, "Clear1")->isEnabled());
    Click(*dialog, "btnOK1");
    WaitUntilClosed(dialog);
    EXPECT_EQ(ini.ReadString("DefiniteDate", "Count", "?"), "0");
}

TEST_F(PreferencesDialogTest, RulesReadInTheLanguageShownAndGoWithTheDeleteButtonOrKey)
{
    // A translation may use another placeholder than its English key: here %1 gives the bare 6
    // where the key has %2. The bytes C3 B6 are an o with umlaut in UTF-8.
    testsupport::WriteFile(m_system + "deutsch.lng",
        "[WordList#PrefForm]\r\nOn the %2 of every month=Am %1. jedes Monats\r\nEvery day at %1=Jeden Tag um %1\r\n"
        "&Delete=&L\xC3\xB6schen\r\n");
    m_text.SetLanguage("deutsch");
    auto dialog = Open();
    // The rules tab must be in front for the visibility check, the mouse click and the keyboard
    // focus further down.
    Named<QTabWidget>(*dialog, "PageControl1")->setCurrentIndex(3);
    AddRule(*dialog, "6", 0);
    AddRule(*dialog, "20", 15);
    AddRule(*dialog, "9", 0);
    auto* list = Named<QListWidget>(*dialog, "lbList1");
    auto* remove = Named<QPushButton>(*dialog, "btnDeleteRule1");
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), Q("Am 6. jedes Monats"));
    EXPECT_EQ(list->item(1)->text(), Q("Jeden Tag um 20:00"));
    EXPECT_EQ(remove->text(), Q("&L\u00F6schen"));
    EXPECT_TRUE(remove->isVisible());
    EXPECT_FALSE(remove->isEnabled()) << "no rule selected";

    list->setCurrentRow(1);
    ASSERT_TRUE(remove->isEnabled());
    // Takes out the 20:00 rule, so the rule for the 9th moves up to row 1. The Delete key then
    // removes the 6th, leaving the 9th as the sole rule to be saved.
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), Q("Am 9. jedes Monats"));

    list->setFocus();
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(list->count(), 1);
    Click(*dialog, "btnOK1");
    WaitUntilClosed(dialog);
    EXPECT_EQ(m_settings.ReadString("DefiniteDate", "Count", "?"), "1");
    // The language file has no entry for "of each month", so the stored text keeps its English
    // wording while the list shows German.
    EXPECT_EQ(m_settings.ReadString("DefiniteDate", "Cmd0", "?"), "9th of each month") << "the stored text is unchanged";
}

TEST_F(PreferencesDialogTest, AnIntervalInHoursIsStoredInSecondsAndShownInHoursAgain)
{
    auto dialog = Open();
    auto* interval = Named<QLineEdit>(*dialog, "edtInterval1");
    auto* unit = Named<QComboBox>(*dialog, "cbxIntervalUnit1");
    interval->setFocus();
    interval->selectAll();
    QTest::keyClicks(interval, Q("3"));
    unit->setFocus();
    // One step down from minutes is hours. The cast in the next check needs the rows of the box to
    // follow the order of IntervalUnit.
    QTest::keyClick(unit, Qt::Key_Down);
    ASSERT_EQ(unit->currentIndex(), static_cast<int>(IntervalUnit::Hours));
    Click(*dialog, "btnOK1");
    WaitUntilClosed(dialog);
    // 3 x 3600 = 10800 seconds. On reopening, the same number comes back as 3 hours, not as 180
    // minutes.
    EXPECT_EQ(m_settings.ReadString("Options", "Interval", "?"), "10800");

    dialog = Open();
    EXPECT_EQ(Named<QLineEdit>(*dialog, "edtInterval1")->text(), Q("3"));
    EXPECT_EQ(Named<QComboBox>(*dialog, "cbxIntervalUnit1")->currentText(), Q("hours"));
    Click(*dialog, "btnCancel1");
    WaitUntilClosed(dialog);
}

// Here the kind's caption is translated, so the stored text is half German. The rule must fire all
// the same, so firing cannot depend on the English wording.
TEST_F(PreferencesDialogTest, RuleAddedUnderAnotherLanguageFires)
{
    testsupport::WriteFile(m_system + "deutsch.lng", "[WordList#PrefForm]\r\nof each month=jeden Monats\r\nday 1-31=Tag 1-31\r\n");
    m_text.SetLanguage("deutsch");
    const auto dialog = Open();
    EXPECT_EQ(Named<QPushButton>(*dialog, "btnAdd1")->toolTip(), Q("Tag 1-31"));
    AddRule(*dialog, "6", 0);
    EXPECT_EQ(Named<QListWidget>(*dialog, "lbList1")->item(0)->toolTip(), Q("6th jeden Monats"));
    Click(*dialog, "btnCancel1");
    WaitUntilClosed(dialog);

    std::tm sixth{};
    // tm counts years from 1900 and months from 0, so this is noon on 6 May 2026. The -1 leaves it
    // to mktime to work out whether summer time applies.
    sixth.tm_year = 2026 - 1900;
    sixth.tm_mon = 4;
    sixth.tm_mday = 6;
    sixth.tm_hour = 12;
    sixth.tm_isdst = -1;
    const auto when = std::chrono::system_clock::from_time_t(std::mktime(&sixth));
    int cycles = 0;
    // Reads the rule the cancelled dialog saved. The clock always returns the same moment, so the
    // second Tick falls in a period that has already fired and must not count again.
    DateRuleTimer timer(m_settings, [&] { ++cycles; }, [when] { return when; });
    timer.Tick();
    timer.Tick();
    EXPECT_EQ(cycles, 1);
}

// The dialog as the program opens it.
class PreferencesOpeningTest : public testsupport::MainWindowFixture {
protected:
    // Settings are written in the constructor so that they are in place before a test calls
    // Create.
    PreferencesOpeningTest() { WriteSettings("ShowTray=0\r\nInterval=600\r\n"); }

    // The dialog is a child of the main window; null means that none is open.
    static TfrmOptions1* OpenDialog(const QObject& window) { return window.findChild<TfrmOptions1*>(); }
    static int CurrentTab(const TfrmOptions1& dialog) { return Named<QTabWidget>(dialog, "PageControl1")->currentIndex(); }
};

TEST_F(PreferencesOpeningTest, CommandOpensTheFirstTabAndASecondRequestRaisesTheSameDialog)
{
    const auto window = Create();
    auto* preferences = Named<QAction>(*window, "actPreferences1");
    EXPECT_EQ(preferences->shortcut(), QKeySequence(Qt::Key_F4));
    preferences->trigger();
    const QPointer<TfrmOptions1> dialog = OpenDialog(*window);
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(CurrentTab(*dialog), 0);

    Named<QTabWidget>(*dialog, "PageControl1")->setCurrentIndex(2);
    preferences->trigger();
    EXPECT_EQ(window->findChildren<TfrmOptions1*>().size(), 1);
    EXPECT_EQ(OpenDialog(*window), dialog.data()) << "raised, not opened again";
    EXPECT_EQ(CurrentTab(*dialog), 2) << "where the user left it";

    // Unlike the menu command, which keeps the current tab, a configure request moves the open
    // dialog to tab 1.
    window->ConfigureRequested();
    EXPECT_EQ(OpenDialog(*window), dialog.data());
    EXPECT_EQ(CurrentTab(*dialog), 1) << "a configure request shows the Screensaver tab";
    dialog->reject();
    // Until the old dialog is really gone, findChild would still return it and the next request
    // would not prove that a new one was made.
    ASSERT_TRUE(ProcessEventsUntil([&] { return dialog.isNull(); }));

    preferences->trigger();
    ASSERT_NE(OpenDialog(*window), nullptr) << "a new one once the old one closed";
    EXPECT_EQ(CurrentTab(*OpenDialog(*window)), 0);
}

TEST_F(PreferencesOpeningTest, ProgramEndClosesTheDialogAndSavesItsRules)
{
    const auto window = Create();
    Named<QAction>(*window, "actPreferences1")->trigger();
    TfrmOptions1* dialog = OpenDialog(*window);
    ASSERT_NE(dialog, nullptr);
    Named<QComboBox>(*dialog, "cbNr1")->setEditText(Q("6"));
    Named<QPushButton>(*dialog, "btnAdd1")->click();
    window->ApplicationEnding();
    // A fresh IniFile on the same path, so the check does not go through the window's own objects.
    // The dialog pointer is not used after ApplicationEnding, which closes it.
    const platform::IniFile settings(m_system + "Settings.ini");
    EXPECT_EQ(settings.ReadString("DefiniteDate", "Count", "?"), "1");
    EXPECT_EQ(settings.ReadString("DefiniteDate", "Cmd0", "?"), "6th of each month");
}

TEST_F(PreferencesOpeningTest, StartWithSlashCOpensTheScreensaverTab)
{
    const auto window = Create(true);
    // The dialog is not expected as soon as Create returns, so events are processed until it turns
    // up.
    ASSERT_TRUE(ProcessEventsUntil([&] { return OpenDialog(*window) != nullptr; }));
    EXPECT_TRUE(OpenDialog(*window)->isVisible());
    EXPECT_EQ(CurrentTab(*OpenDialog(*window)), 1);
}

TEST_F(PreferencesOpeningTest, CountdownLabelTicksAndOkRestartsTheInterval)
{
    const auto window = Create();
    Named<QAction>(*window, "actPreferences1")->trigger();
    const QPointer<TfrmOptions1> dialog = OpenDialog(*window);
    ASSERT_FALSE(dialog.isNull());
    auto* label = Named<QLabel>(*dialog, "lblTimer1");
    ASSERT_TRUE(ProcessEventsUntil([&] { return label->text() != Q("---"); }, 5s));
    const QString first = label->text();
    // No events run between reading the label and asking the engine, so both belong to the same
    // tick.
    EXPECT_EQ(first.toInt(), window->Engine().Countdown());
    ASSERT_TRUE(ProcessEventsUntil([&] { return label->text() != first; }, 5s)) << "it ticks";
    EXPECT_EQ(label->text().toInt(), window->Engine().Countdown());

    // 600 seconds show as 10 minutes; typed as 5 seconds.
    auto* interval = Named<QLineEdit>(*dialog, "edtInterval1");
    auto* unit = Named<QComboBox>(*dialog, "cbxIntervalUnit1");
    EXPECT_EQ(interval->text(), Q("10"));
    EXPECT_EQ(unit->currentIndex(), static_cast<int>(IntervalUnit::Minutes));
    interval->selectAll();
    QTest::keyClicks(interval, Q("5"));
    // One step up from minutes is seconds, so the typed 5 means 5 seconds.
    QTest::keyClick(unit, Qt::Key_Up);
    Named<QPushButton>(*dialog, "btnOK1")->click();
    // Checked straight after the click, before another tick can lower it. A value left from the
    // 600-second countdown would show that OK had not restarted it.
    EXPECT_EQ(window->Engine().Countdown(), 5) << "the next cycle a full interval after OK";
    EXPECT_EQ(window->CurrentSettings().Interval, 5);
}

} // namespace
