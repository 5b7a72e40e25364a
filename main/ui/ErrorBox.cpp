/*
 * Reports errors in a message box or on standard error, and turns exceptions from guarded work
 * into such reports.
 */
#include "main/ui/ErrorBox.h"

#include "main/ui/MessageBoxes.h"

#include <cstdio>

namespace {

bool toStandardError = false;

} // namespace

void SendErrorBoxesToStandardError()
{
    toStandardError = true;
}

void ShowErrorBox(const QString& message)
{
    if (toStandardError) {
        std::fprintf(stderr, "Vistrello: %s\n", message.toLocal8Bit().constData());
        return;
    }
    // Static, so a call that arrives before Show has returned finds it set and drops its message.
    static bool showing = false;
    if (showing)
        return;
    showing = true;
    MessageBoxes::Show(nullptr, QMessageBox::Critical, QStringLiteral("Vistrello"), message, QMessageBox::Ok);
    showing = false;
}

void RunGuarded(const std::function<void()>& work)
{
    try {
        work();
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromLocal8Bit(error.what()));
    }
}
