#include "main/app/InstanceRequestServer.h"

#include "main/app/StartupController.h"
#include "main/logic/Startup.h"
#include "main/ui/ErrorBox.h"
#include "platform/instance/InstanceChannel.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

// Replies are small and the asking process waits for them: never block the
// window for an asker that went away.
constexpr std::chrono::milliseconds kReplyNoWait {0};

} // namespace

InstanceRequestServer::InstanceRequestServer(ProgramCommands& program, StartupController& controller, QObject* parent)
    : QObject(parent)
    , m_program(program)
    , m_controller(controller)
{
    m_controller.SetPacketHandler([this](const platform::InstancePacket& packet) { PacketArrived(packet); });
    // Connected after the window's list save and the controller's shutdown
    // writes, so the reply to --quit tells of an end that is complete.
    ConnectGuarded(qApp, &QCoreApplication::aboutToQuit, this, &InstanceRequestServer::SendQuitReplies);
}

InstanceRequestServer::~InstanceRequestServer()
{
    m_controller.SetPacketHandler({});
}

void InstanceRequestServer::PacketArrived(const platform::InstancePacket& packet)
{
    auto received = m_assembler.AddRequestPacket(packet);
    if (!received)
        return;
    const bool quit = received->Request.Command == RemoteCommand::Quit;
    Dispatch(received->Request,
        [this, quit, channel = received->ReplyChannel, messageId = received->MessageId](InstanceReply reply) {
            if (quit)
                m_quitReplies.push_back({channel, messageId, std::move(reply)});
            else
                SendPackets(channel, FrameReply(reply, messageId), kReplyNoWait);
        });
}

void InstanceRequestServer::Dispatch(const InstanceRequest& request, ReplyFunction reply)
{
    // Once, and never to a server that has gone: a change may end after it.
    auto once = [server = QPointer(this), reply = std::move(reply), replied = std::make_shared<bool>(false)](
                    InstanceReply answer) {
        if (server && !std::exchange(*replied, true))
            reply(std::move(answer));
    };
    try {
        DispatchRequest(request, m_program, *this, once);
    } catch (const std::exception& error) {
        // The asker reports it; the window shows no box for a request it did not make.
        once({1, {}, std::string(error.what()) + "\n"});
    }
}

void InstanceRequestServer::SendQuitReplies()
{
    for (const auto& pending : m_quitReplies)
        SendPackets(pending.Channel, FrameReply(pending.Reply, pending.MessageId), kReplyNoWait);
    m_quitReplies.clear();
}

void InstanceRequestServer::Show()
{
    m_controller.HandleInstanceMessage({Startup::kShowRequest, 0, 0});
}

void InstanceRequestServer::OpenPreferences()
{
    // The preferences are modal: the reply goes out first.
    QTimer::singleShot(0, this, [this] {
        RunGuarded([this] { m_controller.RequestPreferences(); });
    });
}

void InstanceRequestServer::Quit()
{
    m_controller.EndInOrder();
}
