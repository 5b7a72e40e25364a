#pragma once
// The notification-area icon trayIcon1: its gestures and the refresh of the
// popup menu pmMenu1 before it opens. It works on the commands only; what it
// needs to know of the window and the list comes in through PopupFacts.

#include "main/logic/CycleEngine.h"

#include <QObject>

#include <functional>
#include <optional>
#include <string>

class MainCommands;
class QIcon;
class QSystemTrayIcon;

// What the popup's command states depend on, read when it is about to open.
struct PopupFacts {
    bool ListFocused = false;
    bool AnySelected = false;
    bool CycleButtonEnabled = false;
    bool PreviewOpen = false;
    bool CurrentWallpaperFileExists = false;
    bool ListEmpty = true;
    bool DisableCycling = false;
    // The autostart entry exists; nullopt when that cannot be told.
    std::optional<bool> StartsWithSession;
};

class TrayController : public QObject {
    Q_OBJECT

public:
    TrayController(MainCommands& commands, const QIcon& icon, std::function<PopupFacts()> facts, QObject* parent);

    void SetVisible(bool visible);
    bool IsVisible() const;
    // A balloon from the icon, titled Vistrello.
    void ShowMessage(const std::string& text);

    // A mouse button on the icon, with the modifiers held at that moment:
    // Ctrl cycles, then Alt goes back when Previous is enabled.
    void trayIcon1MouseDown(Qt::KeyboardModifiers modifiers);
    // The command states the popup shows, refreshed before it opens.
    void pmMenu1Popup();
    // From now on the tooltip names each picture `engine` puts on the
    // desktop; `engine` outlives the controller.
    void FollowWallpaperChanges(CycleEngine& engine);
    // At start: most desktops still show the picture of the last run. No
    // name is taken once a change has been applied.
    void ShowPictureAtStart(const std::string& fileName);

private:
    void Activated(int reason);
    // The tooltip names the picture on the desktop; empty: none yet.
    void ShowCurrentPicture(const std::string& fileName);

    MainCommands& m_commands;
    std::function<PopupFacts()> m_facts;
    QSystemTrayIcon* trayIcon1;
    bool m_changeApplied = false;
    Subscribers<ChangeOutcome>::Subscription m_changes;
};
