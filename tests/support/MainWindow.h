#pragma once
// The main window as the program runs it, for widget tests and benchmarks:
// the program core built first and torn down last, the window attached to it
// (header only: the support library does not link Qt).

#include "main/logic/BackgroundWork.h"
#include "main/logic/MainProgram.h"
#include "main/ui/ListFilesView.h"
#include "main/ui/ScreenSize.h"
#include "main/ui/TfrmMain1.h"
#include "main/ui/TrayController.h"
#include "main/ui/WorkerPool.h"
#include "tests/support/Pictures.h"
#include "tests/support/QtApplication.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace testsupport {

// Built before the window it sits under (a base class listed first). The
// wallpaper changes end before the command that asked returns, so tests see
// their effects at once; thumbnails and the preview decode on workers.
struct ProgramCoreHolder {
    ProgramCoreHolder(const std::string& systemFolder, platform::Desktop& desktop)
        : Program(systemFolder, desktop, Work, PrimaryScreenSize)
    {
    }
    ImmediateWork Work;
    WorkerPool Pool;
    MainProgram Program;
};

class MainWindow : private ProgramCoreHolder, public TfrmMain1 {
public:
    MainWindow(const std::string& systemFolder, platform::Desktop& desktop)
        : ProgramCoreHolder(systemFolder, desktop)
        , TfrmMain1(ProgramCoreHolder::Program, ProgramCoreHolder::Pool)
    {
    }

    MainProgram& Program() { return ProgramCoreHolder::Program; }
    const WallpaperList& List() const { return ProgramCoreHolder::Program.List(); }
    const CycleEngine& Engine() const { return ProgramCoreHolder::Program.Engine(); }
    const MainSettings& CurrentSettings() const { return ProgramCoreHolder::Program.CurrentSettings(); }

    // The popup about to open, as the tray icon or a right-click opens it.
    void OpenPopup() const { emit findChild<QMenu*>(QStringLiteral("pmMenu1"))->aboutToShow(); }
    TrayController& Tray() const { return *findChild<TrayController*>(); }
};

// What the main window's tests start from: the application, a System
// folder of the test's own, a desktop that records what it is given.
class MainWindowFixture : public testing::Test {
protected:
    QApplication& m_application = EnsureQApplication();
    std::string m_system = MakeFolder("System");
    RecordingDesktop m_desktop;

    std::string SettingsPath() const { return m_system + "Settings.ini"; }
    void WriteSettings(std::string_view options) const
    {
        WriteFile(SettingsPath(), "[Options]\r\n" + std::string(options));
    }

    // The window as a start creates it, hidden unless creation shows it.
    std::unique_ptr<MainWindow> Create(bool configureRequest = false)
    {
        auto window = std::make_unique<MainWindow>(m_system, m_desktop);
        window->FormCreate(configureRequest);
        return window;
    }

    static QAction* Command(const QObject& window, const char* name) { return Named<QAction>(window, name); }
    static ListFilesView* ListView(const QObject& window) { return Named<ListFilesView>(window, "vdtListFiles1"); }
};

} // namespace testsupport
