#pragma once
// Recent, in the Tools menu and the tray's popup: the pictures the desktop
// took lately, newest first, each with its thumbnail where the list has one;
// choosing one sets it as the wallpaper, as Set as wallpaper does. Filled
// afresh each time it opens.

#include <QObject>

class MainProgram;
class QMenu;
class ThumbnailLoader;

class RecentMenu : public QObject {
    Q_OBJECT

public:
    // `menu` (miRecent1) is filled before it opens; every reference outlives this.
    RecentMenu(MainProgram& program, QMenu& menu, ThumbnailLoader& thumbnails, QObject* parent);

    void miRecent1Popup();

private:
    MainProgram& m_program;
    QMenu& m_menu;
    ThumbnailLoader& m_thumbnails;
};
