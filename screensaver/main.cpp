// Driftglow: the screensaver's program entry.

#include "common/VslTools.h"
#include "platform/system/NamedMutex.h"
#include "platform/system/Paths.h"
#include "screensaver/TfrmMain1.h"
#include "screensaver/logic/SaverStart.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Held until the program ends, so a second copy started meanwhile ends.
    platform::NamedMutex singleCopy;
    if (!singleCopy.TryAcquire(Saver::ApplicationTitle(platform::ExecutablePath())))
        return 0;

    const Saver::RegistryValues registry = Saver::ReadRegistryValues();
    const Saver::CommandLine commandLine
        = Saver::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), std::getenv("XSCREENSAVER_WINDOW"));

    switch (commandLine.Action) {
    case Saver::StartAction::End:
        return 0;
    case Saver::StartAction::Configure: {
        if (Saver::MainProgramExists(registry.MainProgram)) {
            VslTools::StartProgram(registry.MainProgram, "/c");
            return 0;
        }
        QApplication app(argc, argv);
        QMessageBox::critical(nullptr, QString::fromUtf8(Saver::kTitle.data(), Saver::kTitle.size()),
            QString::fromUtf8(Saver::kCouldNotFindConfigure.data(), Saver::kCouldNotFindConfigure.size()));
        return 0;
    }
    case Saver::StartAction::Show: {
        QApplication app(argc, argv);
        TfrmMain1 form(commandLine.DaemonWindow);
        if (!form.FormCreate())
            return 0;
        return app.exec();
    }
    }
    return 0;
}
