#include "main/VistrelloApplication.h"

#include "main/ui/ErrorBox.h"

#include <exception>

VistrelloApplication::VistrelloApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // No display name: Qt would append it to every window title, and the
    // main window's title carries the countdown on its own.
    setApplicationName(QStringLiteral("Vistrello"));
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
