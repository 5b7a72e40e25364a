/*
 * Multiplies the primary screen's logical size by its pixel ratio: 1280x720 at 1.5 gives
 * 1920x1080.
 */
#include "main/ui/ScreenSize.h"

#include <QGuiApplication>
#include <QScreen>

Settings::ScreenSize PrimaryScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {0, 0};
    const QSize physical = screen->geometry().size() * screen->devicePixelRatio();
    return {physical.width(), physical.height()};
}
