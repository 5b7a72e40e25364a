#include "main/VistrelloApplication.h"

#include <QMessageBox>

#include <exception>

namespace {

const QString kApplicationTitle = QStringLiteral("Vistrello");

} // namespace

VistrelloApplication::VistrelloApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // No display name: Qt would append it to every window title, and the
    // main window's title carries the countdown on its own.
    setApplicationName(kApplicationTitle);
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

void ShowErrorBox(const QString& message)
{
    static bool showing = false;
    if (showing)
        return;
    showing = true;
    QMessageBox::critical(nullptr, kApplicationTitle, message, QMessageBox::Ok);
    showing = false;
}
