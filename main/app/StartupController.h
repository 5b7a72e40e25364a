#pragma once
// The running instance's side of start-up and shutdown in the event loop:
// requests from later starts, the heartbeat timer tmrMain1, and the orderly
// end on quit (a termination signal or the end of the desktop session ends
// the loop, TerminationWatch). The decisions live in StartupSession; this class only wires them
// to Qt.

#include <QObject>

#include <functional>
#include <string>

class QSocketNotifier;
class QTimer;
class QWidget;
class StartupSession;

namespace platform {
class InstanceChannel;
struct InstanceMessage;
struct InstancePacket;
}

class StartupController : public QObject {
    Q_OBJECT

public:
    // `session` has claimed the instance; `channel` (may be null: no requests
    // then) is the one whose number it stored. The requests make
    // `mainWindow` visible. All three must outlive the controller.
    StartupController(StartupSession& session, platform::InstanceChannel* channel, QWidget& mainWindow,
        QObject* parent = nullptr);

    // The start-up steps of main window creation: the registry values and
    // the first tick count.
    void MainWindowCreated(const std::string& executablePath);
    // Starts tmrMain1; the message loop is about to run.
    void StartHeartbeat();
    // The orderly end: stops the heartbeat and makes the shutdown writes.
    // Runs once; also when the application is about to quit.
    void ShutDown();
    // No more requests are taken from the channel; its owner may close it.
    void StopListening();

    // The message hook: the show and configure requests; others are ignored.
    // Returns whether the message was handled.
    bool HandleInstanceMessage(const platform::InstanceMessage& message);
    // Packets on the channel (requests from the command line) go here;
    // without a handler they are dropped.
    void SetPacketHandler(std::function<void(const platform::InstancePacket&)> handler);
    // The orderly end --quit asks for, as a termination signal makes it: every event loop ends,
    // modal ones included, and the shutdown runs.
    void EndInOrder();
    // EndInOrder was called: code that ran a modal box before the event
    // loop ends the program instead of going on.
    bool EndRequested() const { return m_endRequested; }

    // `vistrello --preferences`: the window shown, the preferences asked for
    // on their first page, as the menu opens them.
    void RequestPreferences();

signals:
    // A configure request arrived and the window is visible: the
    // preferences are to open on their Screensaver page.
    void ConfigureRequested();
    // The preferences are to open on their first page.
    void PreferencesRequested();

private:
    void TakeInstanceMessages();
    void tmrMain1Timer();

    StartupSession& m_session;
    platform::InstanceChannel* m_channel;
    QWidget& m_mainWindow;
    QTimer* tmrMain1;
    QSocketNotifier* m_channelNotifier = nullptr;
    std::function<void(const platform::InstancePacket&)> m_packetHandler;
    bool m_endRequested = false;
};
