#include "main/ui/ErrorBox.h"

#include <QMessageBox>

void ShowErrorBox(const QString& message)
{
    static bool showing = false;
    if (showing)
        return;
    showing = true;
    QMessageBox::critical(nullptr, QStringLiteral("Vistrello"), message, QMessageBox::Ok);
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
