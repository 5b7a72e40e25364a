#pragma once
// The windows the main window opens beside itself: the preferences (one at
// a time; asked again, the open one comes to the front), the about box, the
// user guide, the website, and Create Screensaver with its boxes.

#include <QObject>
#include <QPointer>

#include <functional>
#include <string>

class MainProgram;
class QWidget;
class TfrmOptions1;
enum class PreferencesPage;

// What the windows work with; every reference outlives them.
struct SecondaryWindowServices {
    MainProgram& Program;
    // The main window: the windows open over it.
    QWidget& Window;
    // After the preferences' OK: the list view follows ShowImages.
    std::function<void()> ListViewSettingsChanged;
};

class SecondaryWindows : public QObject {
    Q_OBJECT

public:
    SecondaryWindows(SecondaryWindowServices services, QObject* parent);

    // Opens the preferences on `page`, or raises the open ones (turned to
    // `page` unless that is the first tab, so F4 keeps the tab in use).
    void OpenPreferences(PreferencesPage page);
    // Seconds to the next change, for the open preferences' timer label.
    void ShowCountdown(int seconds, const std::string& pausedNote);
    // The program ends: open preferences close as with Cancel (what acted at
    // once stays, the rule list is saved).
    void CancelPreferences();

    void ShowAbout();
    void ShowUserGuide();
    // The build's web address; without one the user guide.
    void VisitWebsite();
    void CreateScreensaver();
    // Start at login on or off; a failure says why. The check mark follows
    // the entry on disk the next time the menu opens.
    void ToggleStartAtLogin();

private:
    // Before the screensaver is handed to the daemon: changes not yet saved.
    void SaveListForScreensaver();
    // Driftglow.scr as shipped in the System folder.
    std::string ShippedScreensaver() const;

    SecondaryWindowServices m_services;
    // FileVersion of the executable's version block, read once.
    std::string m_versionText;
    QPointer<TfrmOptions1> m_options;
};
