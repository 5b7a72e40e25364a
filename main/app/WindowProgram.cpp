// The window program: the module's entry points, loaded by the program entry
// once this start runs.

#include "common/ListFile.h"
#include "main/app/InstanceRequestServer.h"
#include "main/app/ProgramRestart.h"
#include "main/app/StartupController.h"
#include "main/app/TerminationWatch.h"
#include "main/app/VistrelloApplication.h"
#include "main/entry/WindowModule.h"
#include "main/logic/MainProgram.h"
#include "main/logic/Startup.h"
#include "main/logic/SystemPauseSources.h"
#include "main/ui/ErrorBox.h"
#include "main/ui/PooledWork.h"
#include "main/ui/ScreenSize.h"
#include "main/ui/TfrmMain1.h"
#include "main/ui/WorkerPool.h"
#include "platform/desktop/DesktopSession.h"
#include "platform/system/Paths.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <exception>
#include <optional>

#define VISTRELLO_ENTRY extern "C" __attribute__((visibility("default")))

VISTRELLO_ENTRY int VistrelloShowStartError(int& argc, char** argv, const char* message)
{
    VistrelloApplication app(argc, argv);
    const TerminationWatch termination;
    ShowErrorBox(QString::fromLocal8Bit(message));
    return 1;
}

VISTRELLO_ENTRY int VistrelloRunWindow(WindowStart& start)
{
    StartupSession& session = start.Session;
    VistrelloApplication app(start.Argc, start.Argv);
    const TerminationWatch termination;
    // The program lives in the notification area: a hidden window is no reason to end.
    QApplication::setQuitOnLastWindowClosed(false);
    try {
        // One desktop for the program's life: backends remember the previous picture.
        const auto desktop = platform::CreateDesktop(platform::CurrentEnvironment());
        // Decodes pictures away from the window: the wallpaper's, thumbnails, the preview.
        WorkerPool pictureWorkers;
        PooledWork pooledWork(pictureWorkers);
        SystemPauseSources pauses;
        // The core outlives the window, which attaches to it as its view.
        MainProgram program(session.SystemFolder(), *desktop, pooledWork, PrimaryScreenSize);
        program.SetPauseSources(&pauses);
        std::optional<QSocketNotifier> clockSet;
        if (program.ClockSetFd() >= 0) {
            clockSet.emplace(program.ClockSetFd(), QSocketNotifier::Read);
            ConnectGuarded(&*clockSet, &QSocketNotifier::activated, &*clockSet, [&program] { program.ClockSet(); });
        }
        TfrmMain1 frmMain1(program, pictureWorkers);
        StartupController controller(session, start.Channel ? &*start.Channel : nullptr, frmMain1);
        ConnectGuarded(&controller, &StartupController::ConfigureRequested, &frmMain1, &TfrmMain1::ConfigureRequested);
        ConnectGuarded(&controller, &StartupController::PreferencesRequested, &frmMain1, &TfrmMain1::actPreferences1Execute);
        InstanceRequestServer requests(program, controller);
        frmMain1.SetRestart([&] { RestartProgram(frmMain1, controller, start.Channel, platform::ExecutablePath()); });
        controller.MainWindowCreated(platform::ExecutablePath());
        try {
            frmMain1.FormCreate(start.ConfigureRequest);
        } catch (const ListFileError& error) {
            // The list that failed to load is shown as far as it was read and
            // never saved over its file; the program runs on, with its window
            // in view (there may be no notification area to find it in).
            ShowErrorBox(QString::fromStdString(program.Lists().StartLoadFailureText(error)));
            frmMain1.ShowAfterStartError();
        }
        if (termination.Requested() || controller.EndRequested()) {
            // A signal or --quit ended the box before the event loop ran: end
            // as the loop would have.
            frmMain1.ApplicationEnding();
            controller.ShutDown();
            requests.SendQuitReplies();
            return 0;
        }
        if (program.CloseImmediatelyRun()) {
            // The one change runs on a worker: once it has ended, the list is
            // saved where it came from, as any end saves it, and the program
            // ends quietly (a termination signal ends this loop as well).
            QEventLoop untilSaved;
            const auto saveAndEnd = [&] {
                RunGuarded([&] { frmMain1.ApplicationEnding(); });
                untilSaved.exit(0);
            };
            if (program.ChangeInProgress())
                program.OnNextChangeEnded(
                    [&](const ChangeOutcome&) { QTimer::singleShot(0, &untilSaved, saveAndEnd); });
            else
                QTimer::singleShot(0, &untilSaved, saveAndEnd);
            untilSaved.exec();
            controller.ShutDown();
            requests.SendQuitReplies();
            return 0;
        }
        controller.StartHeartbeat();
        const int exitCode = QApplication::exec();
        controller.ShutDown();
        return exitCode;
    } catch (const std::exception& error) {
        // This start runs no further: the next start is to claim, and nobody
        // is to wait for answers while the box is open.
        try {
            session.ShutDown();
        } catch (const std::exception&) {
            // The box tells of the failing System folder.
        }
        ShowErrorBox(QString::fromLocal8Bit(error.what()));
        return 1;
    }
}
