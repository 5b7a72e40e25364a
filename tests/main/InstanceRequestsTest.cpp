/*
 * Exercises the path of a remote request from end to end: cutting it into packets, putting the
 * packets together again, dispatching the request to the program, and asking a running instance
 * over real channels. The framing tests feed packets to an assembler by hand, so they choose
 * order, sender and damage. The dispatch tests use a fake target that logs the commands it gets
 * and can end a picture change at once or leave that to the test. The last group joins both
 * halves: a serving thread assembles, dispatches and replies while the test asks. There a session
 * must claim the system folder before another session can find an instance to talk to.
 */
#include "main/logic/InstanceRequests.h"

#include "main/logic/RemoteControl.h"
#include "main/logic/RequestDispatcher.h"
#include "main/logic/Startup.h"
#include "platform/ini/IniFile.h"
#include "platform/instance/InstanceChannel.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <cstring>
#include <thread>
#include <utility>

namespace {

using namespace std::chrono_literals;
using C = RemoteCommand;

// The pid stands for the sending process. The assembler keeps senders apart by it, so tests vary
// it to play several processes, or repeat it to play one.
platform::InstancePacket From(int pid, const Packet& bytes)
{
    return {pid, bytes};
}

// Each path is 93 to 96 bytes long for the counts used here: 28 for the folder and word, 1 to 4
// digits, 60 fill characters and 4 for the ending. 5000 paths thus come to nearly 479,000 bytes,
// which has to be split.
InstanceRequest ManyFiles(std::size_t count)
{
    InstanceRequest request {C::Add, {}};
    for (std::size_t i = 0; i < count; ++i)
        request.Arguments.push_back("/home/user/pictures/holiday " + std::to_string(i) + std::string(60, 'x') + ".jpg");
    return request;
}

TEST(InstanceFraming, RequestsAndRepliesSurviveTheTripWhateverTheirSize)
{
    // None, one and very many: a request without arguments, one that fits a single packet, and one
    // that cannot.
    for (const std::size_t files : {0u, 1u, 5000u}) {
        SCOPED_TRACE(files);
        const InstanceRequest request = files == 0 ? InstanceRequest {C::Status, {}} : ManyFiles(files);
        const auto packets = FrameRequest(request, 4711, 99);
        // Compares two truth values, so it also fails if one of the small requests is split.
        EXPECT_EQ(packets.size() > 1, files == 5000) << "a large request spans packets";
        PacketAssembler assembler;
        std::optional<ReceivedRequest> received;
        for (std::size_t i = 0; i < packets.size(); ++i) {
            EXPECT_GT(packets[i].size(), 24u) << "never the size of an instance message";
            EXPECT_LE(packets[i].size(), platform::kMaxInstancePacketSize);
            received = assembler.AddRequestPacket(From(10, packets[i]));
            // The assembler must hand out the request with the last packet and not before. For a
            // single packet, that is the first call.
            EXPECT_EQ(received.has_value(), i + 1 == packets.size());
        }
        ASSERT_TRUE(received);
        EXPECT_EQ(received->Request, request);
        EXPECT_EQ(received->ReplyChannel, 4711);
        EXPECT_EQ(received->MessageId, 99u);
    }
    const InstanceReply reply {1, "wallpaper: /a b.jpg\n", "Vistrello is busy\n"};
    PacketAssembler assembler;
    // Only the front packet is passed on, so this also needs a reply this short to fit in one
    // packet; otherwise the assembler would still be waiting and the next assertion would fail.
    const auto received = assembler.AddReplyPacket(From(1, FrameReply(reply, 7).front()));
    ASSERT_TRUE(received);
    EXPECT_EQ(received->Reply, reply);
    EXPECT_EQ(received->MessageId, 7u);
    // The packet is intact and was accepted as a reply above, so what turns it down here is its
    // kind, not damage.
    EXPECT_FALSE(assembler.AddRequestPacket(From(1, FrameReply(reply, 7).front()))) << "a reply is no request";
}

TEST(InstanceFraming, SendersAreAssembledApartAndBrokenMessagesDropped)
{
    const auto first = FrameRequest(ManyFiles(2000), 1, 1);
    // With the message id equal, only the pid can tell the two apart. The different file counts,
    // 2000 and 2100, show afterwards whether packets were mixed up.
    const auto second = FrameRequest(ManyFiles(2100), 2, 1); // same message id, other process
    // The gap made further down leaves out packet 1. At least three packets are needed so that
    // another one still follows the gap.
    ASSERT_GE(first.size(), 3u);
    PacketAssembler assembler;
    std::optional<ReceivedRequest> a, b;
    // Packets of both senders arrive in turn. Each result is assigned only while its message still
    // has packets, so the value from its last packet is kept when the other message runs longer.
    for (std::size_t i = 0; i < std::max(first.size(), second.size()); ++i) {
        if (i < first.size())
            a = assembler.AddRequestPacket(From(100, first[i]));
        if (i < second.size())
            b = assembler.AddRequestPacket(From(200, second[i]));
    }
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Request.Arguments.size(), 2000u);
    EXPECT_EQ(b->Request.Arguments.size(), 2100u);

    // A lost packet drops its message; what comes after it is not taken
    // for a message of its own.
    std::optional<ReceivedRequest> gapped;
    // Sender and message id are those of a request already completed above, so this also starts
    // the same id anew. Packet 0 opens the message, packet 2 shows the gap, and nothing after it
    // may complete.
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (i != 1)
            gapped = assembler.AddRequestPacket(From(100, first[i]));
    }
    EXPECT_FALSE(gapped);

    // Damaged single packets: wrong magic, a count that lies, arguments past the end.
    const Packet good = FrameRequest({C::Set, {"/a.jpg"}}, 3, 5).front();
    Packet badMagic = good;
    badMagic[0] ^= 0xff;
    Packet badArgumentCount = good;
    const std::uint32_t huge = 0x7fffffff;
    // The payload starts after a header of 24 bytes, and the argument count lies 8 bytes into it.
    // The value claims 2,147,483,647 arguments where one follows, so the parser must check it
    // against the bytes present before relying on it.
    std::memcpy(badArgumentCount.data() + 24 + 8, &huge, sizeof huge);
    // Two bytes short, the last argument runs past the end. The next case is the reverse: one byte
    // too many, which must be refused although the arguments can be read.
    Packet truncated(good.begin(), good.end() - 2);
    Packet trailing = good;
    trailing.push_back(0);
    for (const Packet& bad : {badMagic, badArgumentCount, truncated, trailing})
        EXPECT_FALSE(assembler.AddRequestPacket(From(300, bad)));
    // Same sender and message id as the damaged packets: a refused packet must leave nothing
    // behind that blocks the good one.
    EXPECT_TRUE(assembler.AddRequestPacket(From(300, good)));
}

TEST(InstanceFraming, OnlyAFewUnfinishedMessagesAreKept)
{
    PacketAssembler assembler;
    std::vector<std::vector<Packet>> messages;
    // The bound is inclusive, so one message more than the limit is begun. Each gets only its
    // first packet and stays unfinished, which needs 1000 files to span several packets.
    for (std::size_t i = 0; i <= PacketAssembler::kMaxPending; ++i) {
        messages.push_back(FrameRequest(ManyFiles(1000), 1, i));
        ASSERT_FALSE(assembler.AddRequestPacket(From(1, messages.back().front())));
    }
    // The oldest gave way to the newest; the others complete.
    const auto finish = [&](std::size_t message) {
        std::optional<ReceivedRequest> done;
        // Starts at 1 because packet 0 went in when the message was begun.
        for (std::size_t i = 1; i < messages[message].size(); ++i)
            done = assembler.AddRequestPacket(From(1, messages[message][i]));
        return done.has_value();
    };
    // The dropped message is tried first on purpose: its late packets must neither complete nor
    // push out one of the messages still kept, which are finished next.
    EXPECT_FALSE(finish(0));
    for (std::size_t i = 1; i <= PacketAssembler::kMaxPending; ++i)
        EXPECT_TRUE(finish(i)) << i;
}

// --- Dispatching ---------------------------------------------------------------

struct FakeTarget : ProgramCommands, SessionCommands {
    // Plain fields stand in for the program's state, so that a test sets what the dispatcher will
    // be told before it sends a request.
    bool busy = false;
    bool canGoBack = true;
    InstanceStatus status {"/p/a.jpg", 3, true, 41, {"/p/a.jpg", "/p/b.jpg"}};
    // Changes end before the request returns, as applied.
    bool endChanges = true;
    // Commands are logged in the order they arrive. An empty log after a request shows that it was
    // refused before anything was started.
    std::vector<std::string> calls;
    // Holds one listener at a time and is emptied when it is used, so an outcome is told once.
    std::function<void(const ChangeOutcome&)> changeEnded;

    bool ChangeInProgress() const override { return busy; }
    bool CanGoBack() const override { return canGoBack; }
    InstanceStatus Status() const override { return status; }
    void OnNextChangeEnded(std::function<void(const ChangeOutcome&)> listener) override
    {
        changeEnded = std::move(listener);
    }
    void Cycle() override { Changed("Cycle", "/p/b.jpg"); }
    void Previous() override { Changed("Previous", "/p/a.jpg"); }
    void SetDisableCycling(bool disabled) override { calls.push_back(disabled ? "Disable" : "Enable"); }
    void SetAsWallpaper(const std::string& path) override { Changed("Set " + path, path); }
    // Shared end of the commands that change the picture. With endChanges set, the outcome is told
    // inside this call, so the dispatcher has to register its listener before it starts the
    // change; registered afterwards, the listener would wait for a change already over and no
    // reply would come.
    void Changed(std::string call, const std::string& path)
    {
        calls.push_back(std::move(call));
        // The member is emptied before the listener runs, so a listener that registers another one
        // does not have it wiped out.
        if (endChanges && changeEnded)
            std::exchange(changeEnded, nullptr)({path, VslTools::WallpaperChange::Changed});
    }
    std::size_t AddFiles(std::vector<std::string> paths) override
    {
        calls.push_back("AddFiles");
        // The count goes into the reply text: two paths give "2 pictures added", while the 1 from
        // AddFolder gives the singular "1 picture added".
        return paths.size();
    }
    std::size_t AddFolder(const std::string& folder) override
    {
        calls.push_back("AddFolder " + folder);
        return 1;
    }
    void Show() override { calls.push_back("Show"); }
    void OpenPreferences() override { calls.push_back("Preferences"); }
    void Quit() override { calls.push_back("Quit"); }
};

// One request with the state it meets, and both results to check: the commands logged and the
// reply sent. A refused request has an empty call list.
struct DispatchRow {
    const char* name;
    InstanceRequest request;
    bool busy;
    std::vector<std::string> calls;
    InstanceReply reply;
};

// GoogleTest prints a parameter through this operator, so a failing row is reported by its name.
std::ostream& operator<<(std::ostream& os, const DispatchRow& row) { return os << row.name; }

class Dispatch : public testing::TestWithParam<DispatchRow> {};

// The reply the dispatcher gave, exactly once.
InstanceReply Dispatched(const InstanceRequest& request, FakeTarget& target)
{
    std::vector<InstanceReply> replies;
    // The fake serves as both command interfaces, so calls through either one land in the same
    // log. The reply is expected before DispatchRequest returns, which holds as long as the fake
    // ends its changes at once.
    DispatchRequest(request, target, target, [&](InstanceReply reply) { replies.push_back(std::move(reply)); });
    EXPECT_EQ(replies.size(), 1u);
    // An empty reply equals a plain success, but a missing reply has already been reported by the
    // check above; this merely avoids front() on an empty vector.
    return replies.empty() ? InstanceReply {} : replies.front();
}

TEST_P(Dispatch, EachRequestReachesItsHandler)
{
    const DispatchRow& row = GetParam();
    FakeTarget target;
    target.busy = row.busy;
    EXPECT_EQ(Dispatched(row.request, target), row.reply);
    EXPECT_EQ(target.calls, row.calls);
}

TEST(RequestDispatcher, AChangeIsAnsweredWhenItHasEndedAndAFailureSaysWhy)
{
    using Result = VslTools::WallpaperChange;
    // The texts name the picture and say that the old wallpaper stays. An empty text marks the one
    // case that counts as success.
    const std::pair<Result, const char*> cases[] = {
        {Result::Changed, ""},
        {Result::NoPictureFile, "/p/c.jpg: no such picture file; the wallpaper stays as it was.\n"},
        {Result::NotDecoded, "/p/c.jpg cannot be read as a picture; the wallpaper stays as it was.\n"},
        {Result::NotApplied, "The desktop did not take /p/c.jpg; the wallpaper stays as it was.\n"},
    };
    FakeTarget target;
    // The fake now keeps the listener instead of calling it, which opens the time between the
    // start of a change and its end to the test.
    target.endChanges = false;
    for (const auto& [result, error] : cases) {
        std::vector<InstanceReply> replies;
        // The callback refers to the local vector, so it has to run within this round of the loop;
        // the exchange below sees to that and also clears the listener for the next case.
        DispatchRequest({C::Set, {"/p/c.jpg"}}, target, target, [&](InstanceReply reply) { replies.push_back(reply); });
        EXPECT_TRUE(replies.empty()) << "not before the change has ended";
        ASSERT_TRUE(target.changeEnded);
        std::exchange(target.changeEnded, nullptr)({"/p/c.jpg", result});
        // The exit status follows from the text: 0 with an empty error, 1 with any other.
        EXPECT_EQ(replies, (std::vector<InstanceReply> {{*error ? 1 : 0, "", error}}));
    }
}

const InstanceReply kOk {};
// Message constants carry no line end, while the replies do; hence the newline added here and in
// the test of the empty list.
const InstanceReply kBusy {1, "", std::string(kBusyMessage) + "\n"};

INSTANTIATE_TEST_SUITE_P(RequestDispatcher, Dispatch,
    testing::Values(DispatchRow {"next", {C::Next, {}}, false, {"Cycle"}, kOk},
        DispatchRow {"previous", {C::Previous, {}}, false, {"Previous"}, kOk},
        DispatchRow {"pause", {C::Pause, {}}, false, {"Disable"}, kOk},
        DispatchRow {"resume", {C::Resume, {}}, false, {"Enable"}, kOk},
        DispatchRow {"set", {C::Set, {"/p/b.png"}}, false, {"Set /p/b.png"}, kOk},
        DispatchRow {"add", {C::Add, {"/a.jpg", "/b.jpg"}}, false, {"AddFiles"}, {0, "2 pictures added\n", ""}},
        DispatchRow {"add folder", {C::AddFolder, {"/p"}}, false, {"AddFolder /p"}, {0, "1 picture added\n", ""}},
        DispatchRow {"show", {C::Show, {}}, false, {"Show"}, kOk},
        DispatchRow {"preferences", {C::Preferences, {}}, false, {"Preferences"}, kOk},
        DispatchRow {"quit", {C::Quit, {}}, false, {"Quit"}, kOk},
        DispatchRow {"status",
            {C::Status, {}},
            false,
            {},
            {0, "wallpaper: /p/a.jpg\ncount: 3\ncycling: on\nnext-change: 41\n", ""}},
        DispatchRow {"status with the recent wallpapers",
            {C::Status, {"recent"}},
            false,
            {},
            {0, "wallpaper: /p/a.jpg\ncount: 3\ncycling: on\nnext-change: 41\nrecent: /p/a.jpg\nrecent: /p/b.jpg\n", ""}},
        // The busy rule: refused, nothing queued.
        DispatchRow {"next while busy", {C::Next, {}}, true, {}, kBusy},
        DispatchRow {"previous while busy", {C::Previous, {}}, true, {}, kBusy},
        DispatchRow {"set while busy", {C::Set, {"/p/b.png"}}, true, {}, kBusy},
        DispatchRow {"add while busy", {C::Add, {"/a.jpg"}}, true, {}, kBusy},
        DispatchRow {"add folder while busy", {C::AddFolder, {"/p"}}, true, {}, kBusy},
        DispatchRow {"preferences while busy", {C::Preferences, {}}, true, {}, kBusy},
        // What changes no picture and opens nothing modal still works.
        DispatchRow {"pause while busy", {C::Pause, {}}, true, {"Disable"}, kOk},
        DispatchRow {"show while busy", {C::Show, {}}, true, {"Show"}, kOk},
        DispatchRow {"quit while busy", {C::Quit, {}}, true, {"Quit"}, kOk}),
    [](const auto& info) { return testsupport::TestCaseName(info.param.name); });

// Refusals that have nothing to do with being busy: Next depends on the count in the status,
// Previous on CanGoBack, and neither may reach its command.
TEST(RequestDispatcher, NothingToShowIsSaidPlainly)
{
    FakeTarget target;
    target.status.Count = 0;
    target.canGoBack = false;
    EXPECT_EQ(Dispatched({C::Next, {}}, target), (InstanceReply {1, "", std::string(kEmptyListMessage) + "\n"}));
    EXPECT_EQ(Dispatched({C::Previous, {}}, target), (InstanceReply {1, "", std::string(kNoPreviousMessage) + "\n"}));
    EXPECT_TRUE(target.calls.empty());
    // The 7 given as the next change does not show up: with cycling off and no pictures, the line
    // reads "none".
    EXPECT_EQ(FormatStatus({"", 0, false, 7, {}}), "wallpaper: \ncount: 0\ncycling: off\nnext-change: none\n");
}

// --- The asking side over real channels ---------------------------------------

// A running instance in a thread of the test: it claims through the
// handshake and answers requests through the dispatcher.
class RunningInstance {
public:
    explicit RunningInstance(const std::string& systemFolder)
        : m_session(systemFolder, [] { return 1000u; })
        , m_channel(platform::InstanceChannel::Listen())
    {
        // The claim is made before the thread exists. If it fails, the constructor throws with
        // nothing to join, which matters because the destructor does not run then.
        if (!m_channel || m_session.Handshake(false, m_channel->Number()) != HandshakeOutcome::Claimed)
            throw std::runtime_error("no instance");
        m_thread = std::thread([this] { Serve(); });
    }
    ~RunningInstance()
    {
        // The thread uses the channel, the target and the flag, so it is joined before the members
        // are destroyed. Without the join, destroying a thread still running would end the
        // process.
        m_stop = true;
        m_thread.join();
    }
    // Written by the serving thread. The test reads it after the reply has arrived, when the
    // request has been dispatched in full.
    FakeTarget target;

private:
    void Serve()
    {
        // Lives outside the loop because a large request arrives over many rounds, and its parts
        // must be kept between them.
        PacketAssembler assembler;
        while (!m_stop) {
            for (const auto& packet : m_channel->TakeInput().Packets) {
                if (auto received = assembler.AddRequestPacket(packet))
                    SendPackets(received->ReplyChannel, FrameReply(Dispatched(received->Request, target),
                        received->MessageId), 0ms);
            }
            std::this_thread::sleep_for(5ms);
        }
    }

    StartupSession m_session;
    std::optional<platform::InstanceChannel> m_channel;
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};

TEST(RemoteControl, ARequestLargerThanTheQueueReachesTheRunningInstance)
{
    const std::string system = testsupport::MakeFolder("System");
    const std::string pictures = testsupport::MakeFolder("pictures");
    InstanceRequest request {C::Add, {}};
    // Far more packets than a datagram queue holds at once.
    for (int i = 0; i < 6000; ++i) {
        request.Arguments.push_back(pictures + "picture number " + std::to_string(i) + std::string(40, '_') + ".jpg");
        // The files have to exist, since a path that leads nowhere can be answered on the asking
        // side without being sent. They may be empty, because the fake does not decode them.
        testsupport::WriteFile(request.Arguments.back(), "");
    }
    RunningInstance running(system);
    StartupSession asking(system, [] { return 1000u; });
    auto channel = platform::InstanceChannel::Listen();
    const auto reply = AskRunningInstance(asking, request, channel ? &*channel : nullptr);
    ASSERT_TRUE(reply);
    // The number comes from the arguments the other side counted, so 6000 shows that none was lost
    // on the way, and the single call below that they arrived as one request.
    EXPECT_EQ(*reply, (InstanceReply {0, "6000 pictures added\n", ""}));
    EXPECT_EQ(running.target.calls, std::vector<std::string> {"AddFiles"});
}

TEST(RemoteControl, WithoutARunningInstanceOnlyChangesStartTheProgram)
{
    const std::string system = testsupport::MakeFolder("System");
    // Status and Quit make sense only for a program already running, so they get an error reply
    // and must leave the start-up entry unclaimed.
    for (const InstanceRequest& request : {InstanceRequest {C::Status, {}}, InstanceRequest {C::Quit, {}}}) {
        StartupSession asking(system, [] { return 1000u; });
        auto channel = platform::InstanceChannel::Listen();
        EXPECT_EQ(AskRunningInstance(asking, request, &*channel), (InstanceReply {1, "", "Vistrello is not running\n"}));
        EXPECT_EQ(platform::IniFile(system + "Startup.ini").ReadInteger("StartUp", "Value", 0), 0) << "nothing claimed";
    }
    StartupSession starting(system, [] { return 1000u; });
    auto channel = platform::InstanceChannel::Listen();
    // No reply means that the asking process is to become the instance and carry out the request
    // itself; by then the claim has been made.
    EXPECT_EQ(AskRunningInstance(starting, {C::Next, {}}, &*channel), std::nullopt);
    const platform::IniFile startup(system + "Startup.ini");
    EXPECT_EQ(startup.ReadInteger("StartUp", "Value", 0), 1);
    EXPECT_EQ(startup.ReadInteger("StartUp", "Handle", 0), channel->Number()) << "its reply channel became its own";

    // A bad path is reported before anything is sent or claimed.
    const auto reply = AskRunningInstance(starting, {C::Set, {"/nowhere/gone.jpg"}}, &*channel);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->ExitStatus, 1);
    EXPECT_NE(reply->Error.find("/nowhere/gone.jpg"), std::string::npos);
}

TEST(RemoteControl, AnInstanceThatNeverAnswersIsReported)
{
    const std::string system = testsupport::MakeFolder("System");
    StartupSession silent(system, [] { return 1000u; });
    auto silentChannel = platform::InstanceChannel::Listen();
    // Claims the folder but never reads its channel, which makes it alive and mute. Session and
    // channel stay in scope until the question has been given up.
    ASSERT_EQ(silent.Handshake(false, silentChannel->Number()), HandshakeOutcome::Claimed);
    StartupSession asking(system, [] { return 1000u; });
    auto channel = platform::InstanceChannel::Listen();
    // Passes short waits in place of the default ones, so that the test does not have to sit
    // through the full time for an answer that never comes.
    const auto reply = AskRunningInstance(asking, {C::Next, {}}, &*channel, {100ms, 200ms});
    ASSERT_TRUE(reply) << "a live but silent instance is not replaced";
    EXPECT_EQ(reply->ExitStatus, 1);
    EXPECT_EQ(reply->Error, "Vistrello did not answer.\n");
}

} // namespace
