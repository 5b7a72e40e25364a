#pragma once
// The running instance's side of requests from the command line: packets from
// the instance channel are put together into requests, each is handed to the
// handler its menu command uses, and the reply goes back to the asking
// process's own channel.

#include "main/logic/InstanceRequests.h"
#include "main/logic/RequestDispatcher.h"

#include <QObject>

#include <vector>

class StartupController;

namespace platform {
struct InstancePacket;
}

class InstanceRequestServer : public QObject, private SessionCommands {
    Q_OBJECT

public:
    // Takes the packets `controller` receives. Both must outlive the server,
    // which must be made after the controller: the reply to --quit goes out
    // once the controller's shutdown writes are done.
    InstanceRequestServer(ProgramCommands& program, StartupController& controller, QObject* parent = nullptr);
    ~InstanceRequestServer() override;

    // The replies to --quit, once the end is complete: sent when the
    // application is about to quit, or by the program when it ends without
    // its event loop having run.
    void SendQuitReplies();

private:
    struct PendingReply {
        int Channel;
        std::uint64_t MessageId;
        InstanceReply Reply;
    };

    void PacketArrived(const platform::InstancePacket& packet);
    // `reply` hears the reply once, perhaps after a change has ended.
    void Dispatch(const InstanceRequest& request, ReplyFunction reply);

    // SessionCommands
    void Show() override;
    void OpenPreferences() override;
    void Quit() override;

    ProgramCommands& m_program;
    StartupController& m_controller;
    PacketAssembler m_assembler;
    std::vector<PendingReply> m_quitReplies;
};
