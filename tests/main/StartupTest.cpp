/*
 * Checks how a starting program decides between passing its request to a running instance and
 * claiming the System folder for itself. The decision rests on Startup.ini, a lock, the age of the
 * last tick count and whether the stored handle still takes messages. After a claim the session's
 * heartbeat refreshes the tick count until ShutDown marks an orderly end. The clock is moved by
 * hand, so ages are exact. Further tests cover write failures, the folder and registry set-up and
 * the marker for runs that close after one cycle.
 */
#include "main/logic/Startup.h"

#include "common/Settings.h"
#include "platform/instance/InstanceChannel.h"
#include "platform/registry/Registry.h"
#include "platform/system/Paths.h"
#include "tests/support/Privileges.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace {

using platform::InstanceMessage;

// The tick count the session sees; tests move it by hand.
struct FakeClock {
    std::uint32_t now = 0;
    // The returned function reads this object each time it is called, so the FakeClock must
    // outlive the session and stay where it is.
    TickClock Clock()
    {
        return [this] { return now; };
    }
};

std::string StartupFile(const std::string& folder)
{
    // The folder has to end in a slash, as the ones from MakeFolder do.
    return folder + "Startup.ini";
}

// The first five fields set the scene, the last is the expected decision.
struct HandshakeRow {
    const char* name;
    std::optional<int> value; // "Value" as stored, absent when nullopt
    std::uint32_t lastBeat;
    std::uint32_t now;
    bool configure;
    bool forwarded;
};

// Lets a failing test print the row's name instead of its raw bytes. It has to stand in the row's
// own namespace to be found.
std::ostream& operator<<(std::ostream& os, const HandshakeRow& row) { return os << row.name; }

class Handshake : public testing::TestWithParam<HandshakeRow> {};

TEST_P(Handshake, ForwardsToALiveInstanceOrClaims)
{
    const HandshakeRow& row = GetParam();
    const std::string folder = testsupport::MakeFolder("System");
    // A real channel stands in for the running instance, so a forwarded request can be read back
    // from it.
    auto running = platform::InstanceChannel::Listen();
    ASSERT_TRUE(running);
    // The section is spelt Startup here and StartUp in other tests, and a forwarded start is
    // expected with both, so the case of the name must not matter.
    std::string text = "[Startup]\r\n";
    if (row.value)
        text += "Value=" + std::to_string(*row.value) + "\r\n";
    // The file holds signed 32-bit numbers: a beat of 0xFFFFF000 is written as -4096 and has to be
    // turned back before the age is worked out.
    text += "TickCount=" + std::to_string(static_cast<std::int32_t>(row.lastBeat)) + "\r\nHandle="
        + std::to_string(running->Number()) + "\r\n";
    testsupport::WriteFile(StartupFile(folder), text);

    FakeClock clock {row.now};
    StartupSession session(folder, clock.Clock());
    // 777 is the starting program's own number. It travels in the message when the request is
    // forwarded and becomes the stored handle when it claims.
    const HandshakeOutcome outcome = session.Handshake(row.configure, 777);

    if (row.forwarded) {
        EXPECT_EQ(outcome, HandshakeOutcome::Forwarded);
        const std::uint32_t request = row.configure ? Startup::kConfigureRequest : Startup::kShowRequest;
        EXPECT_EQ(running->TakeMessages(), (std::vector<InstanceMessage> {{request, 777, 0}}));
        // Writing here would damage the running instance's claim, so the whole text is compared.
        EXPECT_EQ(testsupport::ReadFile(StartupFile(folder)), text) << "a forwarding start writes nothing";
    } else {
        EXPECT_EQ(outcome, HandshakeOutcome::Claimed);
        // A claiming start must not also wake the other instance, or both would act on the same
        // request.
        EXPECT_TRUE(running->TakeMessages().empty());
        const platform::IniFile ini(StartupFile(folder));
        EXPECT_EQ(ini.ReadInteger("StartUp", "Value", 0), 1);
        EXPECT_EQ(ini.ReadInteger("StartUp", "Handle", 0), 777);
        // The cast undoes the signed form in which the tick count is stored.
        EXPECT_EQ(static_cast<std::uint32_t>(ini.ReadInteger("StartUp", "TickCount", 0)), row.now);
    }
}

// An age of exactly 10000 still counts as alive and 10001 does not, and a beat that lies 10000
// ahead is accepted as well. Ages are taken modulo 2^32: from 0xFFFFF000 to 0x1000 it is 8192, so
// that row forwards, while from 0xFFFFFFFF to 10000 it is 10001 and that row claims.
INSTANTIATE_TEST_SUITE_P(Startup, Handshake,
    testing::Values(HandshakeRow {"NoValue", std::nullopt, 1000, 1000, false, false},
        HandshakeRow {"ValueZero", 0, 1000, 1000, false, false},
        HandshakeRow {"ValueTwo", 2, 1000, 1000, false, false},
        HandshakeRow {"Age0", 1, 50000, 50000, false, true},
        HandshakeRow {"Age0Configure", 1, 50000, 50000, true, true},
        HandshakeRow {"Age10000", 1, 50000, 60000, false, true},
        HandshakeRow {"Age10001", 1, 50000, 60001, true, false},
        HandshakeRow {"BeatAheadBy10000", 1, 60000, 50000, false, true},
        HandshakeRow {"AcrossTheWrap", 1, 0xFFFFF000u, 0x00001000u, true, true},
        HandshakeRow {"AcrossTheWrap10001", 1, 0xFFFFFFFFu, 10000u, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Startup, AStaleHandleInsideTheWindowClaimsInsteadOfEnding)
{
    const std::string folder = testsupport::MakeFolder("System");
    int deadHandle = 0;
    {
        // The channel closes at the end of this block, which leaves a number that nobody listens
        // on.
        auto died = platform::InstanceChannel::Listen();
        ASSERT_TRUE(died);
        deadHandle = died->Number();
    }
    testsupport::WriteFile(StartupFile(folder),
        "[StartUp]\r\nValue=1\r\nHandle=" + std::to_string(deadHandle) + "\r\nTickCount=9000\r\n");
    // The beat is only 1000 old, well inside the window. The claim can therefore only come from
    // the failed delivery, and a start must not give up in favour of an instance that is gone.
    FakeClock clock {10000};
    StartupSession session(folder, clock.Clock());
    EXPECT_EQ(session.Handshake(false, 42), HandshakeOutcome::Claimed);
    EXPECT_EQ(platform::IniFile(StartupFile(folder)).ReadInteger("StartUp", "Handle", 0), 42);
}

TEST(Startup, ALiveInstanceWithAFullQueueIsStillAlive)
{
    // Many starts at once can fill its queue before its event loop runs.
    const std::string folder = testsupport::MakeFolder("System");
    auto running = platform::InstanceChannel::Listen();
    ASSERT_TRUE(running);
    // Posts until the queue takes no more; nothing reads from it during the test.
    while (platform::PostInstanceMessage(running->Number(), {Startup::kShowRequest, 0, 0})
        == platform::PostResult::Delivered) {
    }
    testsupport::WriteFile(StartupFile(folder),
        "[StartUp]\r\nValue=1\r\nHandle=" + std::to_string(running->Number()) + "\r\nTickCount=9000\r\n");
    FakeClock clock {10000};
    StartupSession session(folder, clock.Clock());
    // A full queue proves that somebody owns the channel, so the start steps back even though its
    // own message may not fit. Claiming instead would give two running instances.
    EXPECT_EQ(session.Handshake(false, 42), HandshakeOutcome::Forwarded);
}

TEST(Startup, TheRunningInstanceIsAliveWhileItHoldsItsLockWhateverItsTickCount)
{
    const std::string folder = testsupport::MakeFolder("System");
    auto channel = platform::InstanceChannel::Listen();
    ASSERT_TRUE(channel);
    FakeClock clock {1000};
    {
        // This session ends with the block and without ShutDown, as if the program had been
        // killed.
        StartupSession running(folder, clock.Clock());
        ASSERT_EQ(running.Handshake(false, channel->Number()), HandshakeOutcome::Claimed);

        // A change holds up its heartbeat for a minute: it is still the one.
        clock.now += 60000;
        StartupSession later(folder, clock.Clock());
        // The last beat is 60000 old, far outside the window of 10000, so the lock alone must show
        // that the first instance is still there.
        EXPECT_EQ(later.Handshake(true, 7), HandshakeOutcome::Forwarded);
        EXPECT_EQ(channel->TakeMessages(), (std::vector<InstanceMessage> {{Startup::kConfigureRequest, 7, 0}}));

        // Another System folder has an instance of its own.
        const std::string otherFolder = testsupport::MakeFolder("Other/System");
        StartupSession other(otherFolder, clock.Clock());
        // The lock belongs to a folder and not to the whole machine or user, so this start claims
        // although the first instance is running.
        EXPECT_EQ(other.Handshake(false, 8), HandshakeOutcome::Claimed);
        other.ShutDown();
    }
    // Ended without its shutdown writes (killed): "Value" still says 1, but
    // nobody holds the lock and the tick count is old.
    EXPECT_EQ(platform::IniFile(StartupFile(folder)).ReadInteger("StartUp", "Value", 0), 1);
    StartupSession next(folder, clock.Clock());
    // With the first session gone its lock is free, and the stored tick count is a minute old. The
    // channel itself is still open, so the empty queue checked below shows that the start did not
    // even try it.
    EXPECT_EQ(next.Handshake(false, 9), HandshakeOutcome::Claimed);
    EXPECT_TRUE(channel->TakeMessages().empty());

    // After its orderly end the lock is free at once, tick count or not.
    next.ShutDown();
    // The session that just shut down still exists, and its tick count has no age at all. The lock
    // must therefore be given up by ShutDown itself and not wait for the object's end.
    StartupSession afterEnd(folder, clock.Clock());
    EXPECT_EQ(afterEnd.Handshake(false, 10), HandshakeOutcome::Claimed);
}

TEST(Startup, ClaimHeartbeatAndShutdownWrites)
{
    const std::string folder = testsupport::MakeFolder("System");
    FakeClock clock {1000};
    StartupSession session(folder, clock.Clock());
    ASSERT_EQ(session.Handshake(false, 42), HandshakeOutcome::Claimed);
    // Compared as a whole, so the order of the keys and the line ends are fixed too.
    EXPECT_EQ(testsupport::ReadFile(StartupFile(folder)),
        "[StartUp]\r\nValue=1\r\nHandle=42\r\nClosedCorrectly=0\r\nTickCount=1000\r\n");

    // The counter starts at 5: the first tick writes, then every fifth.
    const std::string before = "[StartUp]\r\nValue=1\r\nHandle=42\r\nClosedCorrectly=0\r\nTickCount=";
    // Calls are counted, not time. The write at 2000 is followed by four silent ticks, then comes
    // 7000. At 11000 four seconds have passed, but it is only the second tick since that write, so
    // the file keeps 7000. The last row is the fifth tick and stores 0xFFFFFFFF as -1.
    const struct {
        std::uint32_t now;
        std::string tickCount;
    } ticks[] = {{2000, "2000"}, {3000, "2000"}, {4000, "2000"}, {5000, "2000"}, {6000, "2000"},
        {7000, "7000"}, {8000, "7000"}, {11000, "7000"}, {0xFFFFFFFFu, "7000"}, {0xFFFFFFFEu, "7000"},
        // Stored as a signed 32-bit number.
        {0xFFFFFFFFu, "-1"}};
    for (const auto& t : ticks) {
        clock.now = t.now;
        session.HeartbeatTick();
        EXPECT_EQ(testsupport::ReadFile(StartupFile(folder)), before + t.tickCount + "\r\n") << t.now;
    }

    // DisableStartupCheck stops the writes; the tick count ages.
    platform::IniFile settings(folder + "Settings.ini");
    settings.WriteBool("Settings", "DisableStartupCheck", true);
    // Ten ticks span two turns of the counter, so a write that was still allowed would show.
    for (int i = 0; i < 10; ++i) {
        clock.now = 50000 + static_cast<std::uint32_t>(i);
        session.HeartbeatTick();
    }
    EXPECT_EQ(testsupport::ReadFile(StartupFile(folder)), before + "-1\r\n");

    session.ShutDown();
    // The closing write happens although the heartbeat is switched off. It changes Value and
    // ClosedCorrectly and leaves the handle and the tick count as they were.
    EXPECT_EQ(testsupport::ReadFile(StartupFile(folder)),
        "[StartUp]\r\nValue=0\r\nHandle=42\r\nClosedCorrectly=1\r\nTickCount=-1\r\n");
    // The heartbeat is allowed again, so only the shutdown can explain the silence. Six ticks are
    // enough to reach a turn of the counter.
    settings.WriteBool("Settings", "DisableStartupCheck", false);
    for (int i = 0; i < 6; ++i)
        session.HeartbeatTick();
    EXPECT_EQ(platform::IniFile(StartupFile(folder)).ReadString("StartUp", "TickCount", ""), "-1")
        << "no heartbeat after the shutdown";
}

TEST(Startup, ShutdownKeepsANewerInstancesClaim)
{
    const std::string folder = testsupport::MakeFolder("System");
    FakeClock clock {1000};
    StartupSession older(folder, clock.Clock());
    ASSERT_EQ(older.Handshake(false, 1), HandshakeOutcome::Claimed);

    // A restart: the older instance's end is written first, the new start
    // claims, and the older instance's final shutdown leaves that claim alone.
    older.ShutDown();
    StartupSession newer(folder, clock.Clock());
    ASSERT_EQ(newer.Handshake(false, 2), HandshakeOutcome::Claimed);
    // The second call on the same session must do nothing: the file now carries handle 2, and
    // Value=0 would make the newer instance look ended.
    older.ShutDown();
    const std::string claimed = "[StartUp]\r\nValue=1\r\nHandle=2\r\nClosedCorrectly=0\r\nTickCount=1000\r\n";
    EXPECT_EQ(testsupport::ReadFile(StartupFile(folder)), claimed);

    // The same when the newer one claimed over a dead-looking older one.
    clock.now = 30000;
    StartupSession third(folder, clock.Clock());
    ASSERT_EQ(third.Handshake(false, 3), HandshakeOutcome::Claimed);
    newer.ShutDown();
    // The default is 0, so a result of 1 must come from the file. The check after the third
    // shutdown uses the default 1 for the same reason.
    EXPECT_EQ(platform::IniFile(StartupFile(folder)).ReadInteger("StartUp", "Value", 0), 1);
    third.ShutDown();
    EXPECT_EQ(platform::IniFile(StartupFile(folder)).ReadInteger("StartUp", "Value", 1), 0);
}

TEST(Startup, AnUnwritableSystemFolderFailsTheClaimWithTheWriteError)
{
    const std::string folder = testsupport::MakeFolder("System");
    // The folder can still be read, so the handshake gets as far as its first write.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    testsupport::ScopedFilePermissionsEnforced enforced;
    FakeClock clock {1000};
    StartupSession session(folder, clock.Clock());
    // Caught by hand because the wording is checked as well: it names the full path of the file.
    // Returning normally would mean a claim that exists nowhere on disk.
    try {
        session.Handshake(false, 1);
        FAIL() << "the claim was not refused";
    } catch (const platform::IniWriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + folder + "Startup.ini");
    }
}

TEST(Startup, AFailingHeartbeatIsReportedOnceAndRetriedSilently)
{
    const std::string folder = testsupport::MakeFolder("System");
    FakeClock clock {1000};
    StartupSession session(folder, clock.Clock());
    // The claim needs a writable folder, so the permission is taken away only afterwards.
    ASSERT_EQ(session.Handshake(false, 1), HandshakeOutcome::Claimed);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    int reported = 0;
    {
        const testsupport::ScopedFilePermissionsEnforced enforced;
        // Twelve ticks hold several turns of the counter, so an error on each failed write would
        // be reported more than once.
        for (int i = 0; i < 12; ++i) {
            clock.now += 1000;
            try {
                session.HeartbeatTick();
            } catch (const platform::IniWriteError&) {
                ++reported;
            }
        }
    }
    EXPECT_EQ(reported, 1);
    // Space is back: the very next tick writes.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    clock.now = 20000;
    // By the count of five, writes would fall on ticks 1, 6 and 11, and this is the thirteenth.
    // That it writes shows that a failed beat is tried again on each tick until it succeeds.
    session.HeartbeatTick();
    EXPECT_EQ(platform::IniFile(StartupFile(folder)).ReadString("StartUp", "TickCount", ""), "20000");
}

TEST(Startup, SystemFolderAndRegistryValues)
{
    // Installed where no System folder sits beside it: the per-user one, created.
    const std::string exeFolder = testsupport::MakeFolder("app");
    const std::string system = PrepareSystemFolder(exeFolder);
    EXPECT_EQ(system, testsupport::TestRoot() + "/home/.local/share/Vistrello/System/");
    EXPECT_TRUE(platform::FileExists(system));
    // What killed writes left there and beside the registry store is swept at the next start.
    std::filesystem::create_directories(platform::ConfigHome() + "/Vistrello");
    // One temporary file lies beside the picture lists and one beside the registry store, as the
    // sweep has to cover both places.
    const std::string leftovers[] = {
        system + ".Files.vrl.tmp-999999999-0", platform::ConfigHome() + "/Vistrello/.Registry.ini.tmp-999999999-3"};
    for (const std::string& leftover : leftovers) {
        testsupport::WriteFile(leftover, "half a file");
        // Sets both times to one second after the start of 1970, so the files look long abandoned
        // and not like a write in progress.
        const timespec longAgo[2] = {{1, 0}, {1, 0}};
        ::utimensat(AT_FDCWD, leftover.c_str(), longAgo, 0);
    }
    // The same call that finds the folder also sweeps it, so a second start is enough to clear the
    // leftovers.
    PrepareSystemFolder(exeFolder);
    for (const std::string& leftover : leftovers)
        EXPECT_FALSE(platform::FileExists(leftover)) << leftover;

    // The second argument is the program file itself and not its folder; both are stored as given.
    RecordRegistryValues(system, exeFolder + "vistrello");
    auto key = platform::RegistryKey::Open(platform::kVistrelloKey, false);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->ReadString("SystemPath"), system);
    EXPECT_EQ(key->ReadString("Vistrello"), exeFolder + "vistrello");
}

TEST(Startup, CloseImmediatelyBookkeeping)
{
    // A run closes at once only when the marker file and the setting are both there. In the other
    // rows the marker ends up gone and the setting is written as 0, even where it was absent
    // before.
    const struct {
        bool marker;
        std::optional<bool> closeImmediately;
        bool closeImmediatelyRun;
        bool markerAfter;
        std::string settingsAfter;
    } rows[] = {
        {true, true, true, true, "[Options]\r\nCloseImmediately=1\r\n"},
        {true, false, false, false, "[Options]\r\nCloseImmediately=0\r\n"},
        {true, std::nullopt, false, false, "[Options]\r\nCloseImmediately=0\r\n"},
        {false, true, false, false, "[Options]\r\nCloseImmediately=0\r\n"},
        {false, std::nullopt, false, false, "[Options]\r\nCloseImmediately=0\r\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "marker " << r.marker << ", CloseImmediately "
                                        << (r.closeImmediately ? std::to_string(*r.closeImmediately) : "absent"));
        // This is the same folder for each row, so what the row before left in it has to be
        // deleted first.
        const std::string folder = testsupport::MakeFolder("System");
        const std::string marker = folder + "DontStartup.qsf";
        ::unlink(marker.c_str());
        ::unlink((folder + "Settings.ini").c_str());
        if (r.marker)
            testsupport::WriteFile(marker, "Vistrello closes after one cycle\r\n");
        platform::IniFile settings(folder + "Settings.ini");
        // When the row has no value the key is left out, which is a different case from a stored
        // 0.
        if (r.closeImmediately)
            settings.WriteBool("Options", "CloseImmediately", *r.closeImmediately);

        // Asked before the settling, which may delete the marker and rewrite the setting that this
        // answer depends on.
        EXPECT_EQ(IsCloseImmediatelyRun(folder, settings), r.closeImmediatelyRun);
        SettleCloseImmediatelyMarker(folder, settings);
        EXPECT_EQ(platform::FileExists(marker), r.markerAfter);
        // The whole file is compared, so the settling may add nothing besides this one key.
        EXPECT_EQ(testsupport::ReadFile(folder + "Settings.ini"), r.settingsAfter);
    }
}

} // namespace
