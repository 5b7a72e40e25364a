#pragma once
// The preferences dialog "Vistrello - Options": four tabs of settings, the
// calendar rule editor, OK and Cancel. Modal to the main window only and run
// without a nested event loop: the main window's timers, the tray icon with
// its menu and requests from later starts go on while it is open, and a
// second request to open it raises this one. It closes itself and is deleted on closing; every
// close saves the rule list.

#include "common/Settings.h"
#include "main/logic/DateRules.h"
#include "main/logic/Preferences.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class MainSettingsStore;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class TextLookup;

namespace platform {
class IniFile;
}

// The tabs, in their order.
enum class PreferencesPage { BasicOptions, Screensaver, AdvancedOptions, TimeBasedCycling };

// What the dialog works on; every reference outlives it.
struct PreferencesServices {
    platform::IniFile& SettingsFile;
    MainSettingsStore& Store;
    const TextLookup& Text;
    std::string SystemFolder; // ends with '/'
    Settings::ScreenSize Screen;
    // After OK: the list view repaints and lays out its rows again, so row
    // heights follow ShowImages.
    std::function<void()> ListViewSettingsChanged;
    // Whether the screensaver is installed, read afresh whenever asked.
    std::function<bool()> ScreensaverInstalled;
    // The screensaver button's work (install, or remove when installed); the
    // tab's texts follow what is on disk afterwards. Empty: the button is off.
    std::function<void()> ToggleScreensaver;
    // Why a pause cannot work here (English, looked up as the dialog's
    // texts); none when it can. Such a box is greyed with the reason as its tooltip.
    std::optional<std::string> FullScreenUnknown;
    std::optional<std::string> BatteryUnknown;
    // The names of the pictures the next n cycles would show in list order;
    // none while the order is random (the calendar preview).
    std::function<std::vector<std::string>(std::size_t)> NextPictures;
};

class TfrmOptions1 : public QDialog {
    Q_OBJECT

public:
    // Creates and fills the controls (FormCreate); does not show the dialog.
    TfrmOptions1(PreferencesServices services, QWidget* parent = nullptr);

    void ShowPage(PreferencesPage page);
    // The main window's interval timer: seconds left until the next cycle.
    void ShowCountdown(int seconds, const std::string& pausedNote = {});

    // Handlers, named as their controls' events are.
    void btnOK1Click();
    void chkDisableCycling1Click();
    void chkCloseImmediately1Click();
    void btnCreateScreensaver1Click();
    void cbNr1Change();
    void btnAdd1Click();
    void PopupMenu1Popup();
    void Delete1Click();
    void Clear1Click();
    // "Show the next 30 days": the rules as listed now, day by day.
    void btnNextDays1Click();

    // Closing by any way saves the rule list (FormClose).
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* CreateBasicOptionsTab();
    QWidget* CreateScreensaverTab();
    QWidget* CreateAdvancedOptionsTab();
    QWidget* CreateTimeBasedCyclingTab();
    void FormCreate();
    void ShowValues(const PreferencesValues& values);
    PreferencesValues ValuesShown() const;
    void SetScreensaverTexts();
    void ShowSystemPath();
    void ShowPauseAvailability();
    void AppendRule(DateRule rule);
    // The row of the selected rule line, or -1.
    int SelectedRuleRow() const;
    void FormClose();
    QString Translated(const char* english) const;

    PreferencesServices m_services;
    std::vector<DateRule> m_rules;
    bool Loading = false;

    QTabWidget* PageControl1;
    QCheckBox* chkDisableCycling1;
    QLabel* lblInterval1;
    QLineEdit* edtInterval1;
    QComboBox* cbxIntervalUnit1;
    QLabel* lblTimer1;
    QCheckBox* chkRandom1;
    QCheckBox* chkNoRepeat1;
    QCheckBox* chkGreyscale1;
    QCheckBox* chkStretchLarger1;
    QComboBox* cbxResolutions1;
    QCheckBox* chkStretchSmaller1;
    QComboBox* cbxResolutions2;
    QCheckBox* chkShowTray1;
    QCheckBox* chkShowImages1;
    QCheckBox* chkSaveImage1;
    QCheckBox* chkKeepAspect1;
    QCheckBox* chkPauseFullScreen1;
    QCheckBox* chkPauseOnBattery1;
    QCheckBox* chkBlackBars1;
    QLabel* lblScreenSaver1;
    QPushButton* btnCreateScreensaver1;
    QLineEdit* edtSSInterval1;
    QCheckBox* chkCloseImmediately1;
    QLabel* lblSystemPath1;
    QListWidget* lbList1;
    QMenu* PopupMenu1;
    QAction* Delete1;
    QAction* Clear1;
    QComboBox* cbNr1;
    QComboBox* cbList1;
    QPushButton* btnAdd1;
    QPushButton* btnDeleteRule1;
    QPushButton* btnNextDays1;
    QPushButton* btnCancel1;
    QPushButton* btnOK1;
};
