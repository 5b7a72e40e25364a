/*
 * Builds both icons from pictures in the program's resources, adding each with its pixel size so
 * that Qt can choose by the size wanted.
 */
#include "main/ui/ApplicationIcon.h"

QIcon ApplicationIcon()
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/hicolor/%1x%1/apps/vistrello.png").arg(size), QSize(size, size));
    return icon;
}

QIcon TrayIcon()
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 96})
        icon.addFile(QStringLiteral(":/icons/tray/vistrello-symbolic-%1.png").arg(size), QSize(size, size));
    return icon;
}
