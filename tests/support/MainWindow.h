#pragma once
// The main window as the program runs it, for widget tests and benchmarks:
// the program core built first and torn down last, the window attached to it
// (header only: the support library does not link Qt).

#include "main/logic/MainProgram.h"
#include "main/ui/ScreenSize.h"
#include "main/ui/TfrmMain1.h"
#include "main/ui/TrayController.h"

#include <QMenu>

#include <string>

namespace testsupport {

// Built before the window it sits under (a base class listed first).
struct ProgramCoreHolder {
    MainProgram Program;
};

class MainWindow : private ProgramCoreHolder, public TfrmMain1 {
public:
    MainWindow(const std::string& systemFolder, platform::Desktop& desktop)
        : ProgramCoreHolder {MainProgram(systemFolder, desktop, PrimaryScreenSize)}
        , TfrmMain1(ProgramCoreHolder::Program)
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

} // namespace testsupport
