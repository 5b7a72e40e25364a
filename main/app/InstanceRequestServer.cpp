#include "main/app/InstanceRequestServer.h"

#include "main/app/StartupController.h"
#include "main/logic/Startup.h"
#include "main/ui/ErrorBox.h"
#include "platform/instance/InstanceChannel.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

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
    InstanceReply reply = Dispatch(received->Request);
    if (received->Request.Command == RemoteCommand::Quit) {
        m_quitReplies.push_back({received->ReplyChannel, received->MessageId, std::move(reply)});
        return;
    }
    SendPackets(received->ReplyChannel, FrameReply(reply, received->MessageId), kReplyNoWait);
}

InstanceReply InstanceRequestServer::Dispatch(const InstanceRequest& request)
{
    try {
        return DispatchRequest(request, m_program, *this);
    } catch (const std::exception& error) {
        // The asker reports it; the window shows no box for a request it did not make.
        return {1, {}, std::string(error.what()) + "\n"};
    }
}

void InstanceRequestServer::SendQuitReplies()
{
    for (const auto& pending : m_quitReplies)
        SendPackets(pending.Channel, FrameReply(pending.Reply, pending.MessageId), kReplyNoWait);
    m_quitReplies.clear();
}

void InstanceRequestServer::ActOnStart(const InstanceRequest& request)
{
    QTimer::singleShot(0, this, [this, request] {
        const InstanceReply reply = Dispatch(request);
        std::fputs(reply.Output.c_str(), stdout);
        std::fputs(reply.Error.c_str(), stderr);
        std::fflush(stdout);
    });
}

void InstanceRequestServer::Show()
{
    m_controller.HandleInstanceMessage({Startup::kShowRequest, 0, 0});
}

void InstanceRequestServer::OpenPreferences()
{
    // The preferences are modal: the reply goes out first.
    QTimer::singleShot(0, this, [this] {
        RunGuarded([this] { m_controller.HandleInstanceMessage({Startup::kConfigureRequest, 0, 0}); });
    });
}

void InstanceRequestServer::Quit()
{
    m_controller.EndInOrder();
}
