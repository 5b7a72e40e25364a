#include "main/app/StartupController.h"

#include "main/logic/Startup.h"
#include "main/ui/ErrorBox.h"
#include "platform/instance/InstanceChannel.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

StartupController::StartupController(StartupSession& session, platform::InstanceChannel* channel, QWidget& mainWindow,
    QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_channel(channel)
    , m_mainWindow(mainWindow)
    , tmrMain1(new QTimer(this))
{
    tmrMain1->setObjectName(QStringLiteral("tmrMain1"));
    tmrMain1->setInterval(Startup::kHeartbeatIntervalMs);
    // On whole seconds, like the window's timers, so an idle program wakes
    // once a second for all of them.
    tmrMain1->setTimerType(Qt::VeryCoarseTimer);
    ConnectGuarded(tmrMain1, &QTimer::timeout, this, &StartupController::tmrMain1Timer);

    if (m_channel != nullptr) {
        m_channelNotifier = new QSocketNotifier(m_channel->FileDescriptor(), QSocketNotifier::Read, this);
        ConnectGuarded(m_channelNotifier, &QSocketNotifier::activated, this, &StartupController::TakeInstanceMessages);
    }
    // Logging out ends the session's programs through a quit (or a signal):
    // either way the shutdown runs before the event loop's return.
    ConnectGuarded(qApp, &QCoreApplication::aboutToQuit, this, &StartupController::ShutDown);
}

void StartupController::MainWindowCreated(const std::string& executablePath)
{
    RecordRegistryValues(m_session.SystemFolder(), executablePath);
    m_session.WriteTickCount();
}

void StartupController::StartHeartbeat()
{
    tmrMain1->start();
}

void StartupController::ShutDown()
{
    tmrMain1->stop();
    try {
        m_session.ShutDown();
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromLocal8Bit(error.what()));
    }
}

void StartupController::StopListening()
{
    delete m_channelNotifier;
    m_channelNotifier = nullptr;
    m_channel = nullptr;
}

bool StartupController::HandleInstanceMessage(const platform::InstanceMessage& message)
{
    if (message.Message != Startup::kShowRequest && message.Message != Startup::kConfigureRequest)
        return false;
    m_mainWindow.show();
    m_mainWindow.raise();
    m_mainWindow.activateWindow();
    if (message.Message == Startup::kConfigureRequest)
        emit ConfigureRequested();
    return true;
}

void StartupController::RequestPreferences()
{
    HandleInstanceMessage({Startup::kShowRequest, 0, 0});
    emit PreferencesRequested();
}

void StartupController::SetPacketHandler(std::function<void(const platform::InstancePacket&)> handler)
{
    m_packetHandler = std::move(handler);
}

void StartupController::TakeInstanceMessages()
{
    auto input = m_channel->TakeInput();
    for (const auto& message : input.Messages)
        HandleInstanceMessage(message);
    if (m_packetHandler) {
        for (const auto& packet : input.Packets)
            m_packetHandler(packet);
    }
}

void StartupController::tmrMain1Timer()
{
    m_session.HeartbeatTick();
}

void StartupController::EndInOrder()
{
    m_endRequested = true;
    // exit, not quit: it also ends a modal dialog's loop (the close-immediately
    // save dialog runs before the main loop), and asks no window whether it
    // may close, since the main window's close button only hides it.
    QCoreApplication::exit(0);
}
