#include "main/app/VistrelloApplication.h"

#include "main/ui/ApplicationIcon.h"
#include "main/ui/ErrorBox.h"

#include <exception>

VistrelloApplication::VistrelloApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // No display name: Qt would append it to every window title, and the
    // main window's title carries the countdown on its own.
    setApplicationName(QStringLiteral("Vistrello"));
    // Ties the windows to the installed desktop entry (its icon, startup
    // notification); every window and message box shows the artwork.
    setDesktopFileName(QStringLiteral("org.vistrello.Vistrello"));
    setWindowIcon(ApplicationIcon());
}

bool VistrelloApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromLocal8Bit(error.what()));
    }
    return false;
}
