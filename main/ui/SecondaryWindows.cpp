/*
 * Opens the windows and boxes beside the main one: preferences, about, user guide, website, and
 * those of the screensaver and login commands. The preferences window is built on first use with
 * callbacks into the program core, then reused while m_options is set; countdown and cancel reach
 * it only then. Both ways to install the screensaver save the list first.
 */
#include "main/ui/SecondaryWindows.h"

#include "main/logic/MainProgram.h"
#include "main/logic/PauseSources.h"
#include "main/logic/ScreensaverInstall.h"
#include "main/logic/StartAtLogin.h"
#include "main/logic/TextLookup.h"
#include "main/ui/ErrorBox.h"
#include "main/ui/HelpWindow.h"
#include "main/ui/MessageBoxes.h"
#include "main/ui/OpenAddress.h"
#include "main/ui/PathText.h"
#include "main/ui/ScreensaverCommands.h"
#include "main/ui/TfrmAbout1.h"
#include "main/ui/TfrmOptions1.h"
#include "platform/system/Paths.h"
#include "platform/system/SystemFolder.h"
#include "platform/version/FileVersionInfo.h"

namespace {

// The web address Visit Website opens, set at build time; empty shows the user guide.
constexpr const char* kWebsiteAddress = VISTRELLO_WEBSITE;

// Used for both the full-screen and the battery reason when Pauses() is null.
std::optional<std::string> NothingTellsPauses()
{
    return "Vistrello cannot tell this on this desktop.";
}

} // namespace

// The version is read from the executable once, here, and each about box reuses it.
SecondaryWindows::SecondaryWindows(SecondaryWindowServices services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_versionText(platform::ReadFileVersionInfo(platform::ExecutablePath()).FileVersion)
{
}

void SecondaryWindows::OpenPreferences(PreferencesPage page)
{
    // A reference to the program itself, not to a local object, so the lambda below that captures
    // it stays valid after this returns.
    MainProgram& program = m_services.Program;
    if (!m_options) {
        m_options = new TfrmOptions1(
            PreferencesServices{program.SettingsFile(), program.SettingsStore(), program.Text(),
                program.SystemFolder(), program.PrimaryScreen(), m_services.ListViewSettingsChanged,
                [] { return ScreensaverInstall::IsInstalled(); },
                [this] {
                    // Saved before the toggle knows its direction, so a removal saves the list
                    // too.
                    SaveListForScreensaver();
                    ScreensaverCommands::Toggle(m_options, m_services.Program.Text(), ShippedScreensaver());
                },
                program.Pauses() ? program.Pauses()->FullScreenUnknown() : NothingTellsPauses(),
                program.Pauses() ? program.Pauses()->BatteryUnknown() : NothingTellsPauses(),
                [&program](std::size_t count) { return program.NextPicturesInOrder(count); }},
            &m_services.Window);
        m_options->ShowPage(page);
    } else if (page != PreferencesPage::BasicOptions) {
        // BasicOptions leaves an existing window on the page it is at; a request for another page
        // switches it.
        m_options->ShowPage(page);
    }
    // show() alone would leave a window that is already visible behind others; raising and
    // activating bring it forward.
    m_options->show();
    m_options->raise();
    m_options->activateWindow();
}

void SecondaryWindows::ShowCountdown(int seconds, const std::string& pausedNote)
{
    // With no preferences window the countdown is dropped, not kept for later.
    if (m_options)
        m_options->ShowCountdown(seconds, pausedNote);
}

void SecondaryWindows::CancelPreferences()
{
    if (m_options)
        m_options->reject();
}

void SecondaryWindows::ShowAbout()
{
    // Modal to the main window, without a loop of its own, so the tray icon
    // keeps working; it deletes itself when closed.
    auto* about = new TfrmAbout1(m_services.Program.Text(), m_versionText, kWebsiteAddress, &m_services.Window);
    about->setWindowModality(Qt::WindowModal);
    about->show();
}

void SecondaryWindows::ShowUserGuide()
{
    HelpWindow::Show(m_services.Program.SystemFolder(), m_services.Program.Text(), m_services.Window);
}

void SecondaryWindows::VisitWebsite()
{
    if (kWebsiteAddress[0] == '\0')
        ShowUserGuide();
    else
        OpenAddress::Open(&m_services.Window, kWebsiteAddress, m_services.Program.Text());
}

void SecondaryWindows::CreateScreensaver()
{
    SaveListForScreensaver();
    ScreensaverCommands::Install(&m_services.Window, m_services.Program.Text(), kMainForm, ShippedScreensaver());
}

void SecondaryWindows::SaveListForScreensaver()
{
    // Driftglow reads the list file: it must hold what the window shows. A
    // failed save is shown, and the screensaver is installed all the same.
    RunGuarded([this] { m_services.Program.Autosave().SaveNow(); });
}

std::string SecondaryWindows::ShippedScreensaver() const
{
    // SystemFoldersFor turns the one folder into the list that is searched for the file.
    return platform::FindSystemFile(platform::SystemFoldersFor(m_services.Program.SystemFolder()), "Driftglow.scr");
}

void SecondaryWindows::ToggleStartAtLogin()
{
    // An empty result means there is nothing to report; otherwise it holds what goes into %1
    // below.
    const std::string problem = StartAtLogin::Toggle(platform::ExecutablePath());
    if (problem.empty())
        return;
    const QString text = QString::fromStdString(
        m_services.Program.Text().TranslateText("Start at login could not be changed: %1", kMainForm));
    MessageBoxes::Show(&m_services.Window, QMessageBox::Warning, QString(), text.arg(FromPath(problem)), QMessageBox::Ok);
}
