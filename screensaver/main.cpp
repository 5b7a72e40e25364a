// Driftglow: the screensaver's program entry.

#include "common/ProgramInfo.h"
#include "common/VslToolsShell.h"
#include "platform/system/FileLock.h"
#include "platform/system/Paths.h"
#include "screensaver/TfrmMain1.h"
#include "screensaver/logic/SaverStart.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Printed exactly as laid out here, line breaks included.
constexpr std::string_view kUsage = R"(Usage: Driftglow /s [-window-id ID] | /c | --help | --version
The screensaver of Vistrello: shows the pictures of Vistrello's list full
screen, one after another, until the mouse moves or a button is released.

  /s           show the pictures; a screensaver daemon may name the window to
               draw into with -window-id ID or XSCREENSAVER_WINDOW
  /c           open Vistrello's preferences on the screensaver page
  --help       print this help and end
  --version    print the version and end
)";

} // namespace

int main(int argc, char** argv)
{
    // Answered before the lock is taken, so it works while a show is running.
    if (const auto answer = ProgramInfo::Answer(argc, argv, "Driftglow", kUsage)) {
        std::fputs(answer->c_str(), stdout);
        return 0;
    }
    // Held until the program ends, so a second copy started meanwhile ends.
    const auto singleCopy = platform::FileLock::Acquire(
        Saver::ApplicationTitle(platform::ExecutablePath()), platform::FileLock::Wait::No);
    // Applies to each action, so "/c" also ends quietly here while another copy holds the lock.
    if (!singleCopy)
        return 0;

    const Saver::RegistryValues registry = Saver::ReadRegistryValues();
    // The range skips the program name, as ParseCommandLine expects.
    const Saver::CommandLine commandLine
        = Saver::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), std::getenv("XSCREENSAVER_WINDOW"));

    switch (commandLine.Action) {
    case Saver::StartAction::End:
        return 0;
    case Saver::StartAction::Configure: {
        // No QApplication is needed to hand over to the main program; one is created below only
        // for the error box.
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
        // Must come after the QApplication, which Qt requires before any widget. Declared later,
        // it is also destroyed first.
        TfrmMain1 form(commandLine.DaemonWindow);
        // The constructor has already shown the window, so error boxes from these checks have it
        // as their parent. On false the event loop is never entered.
        if (!form.FormCreate())
            return 0;
        return app.exec();
    }
    }
    return 0;
}
