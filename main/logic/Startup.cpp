#include "main/logic/Startup.h"

#include "common/Settings.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/PathParts.h"
#include "platform/instance/InstanceChannel.h"
#include "platform/registry/Registry.h"
#include "platform/system/FileLock.h"
#include "platform/system/Paths.h"
#include "platform/system/SystemFolder.h"
#include "platform/system/TickCount.h"

#include <cstdio>
#include <unistd.h>
#include <utility>

using Settings::Reader;

namespace {

constexpr std::string_view kStartupLockName = "startup";

// The running instance holds this lock until its shutdown; one per System
// folder, as each folder has its own running instance. The kernel lets go of
// it when the holder ends, however it ends.
std::string RunningLockName(std::string_view systemFolder)
{
    std::uint64_t hash = 0xcbf29ce484222325u; // FNV-1a
    for (const char c : systemFolder)
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    char name[32];
    std::snprintf(name, sizeof name, "running-%016llx", static_cast<unsigned long long>(hash));
    return name;
}
constexpr std::string_view kSystemPathValue = "SystemPath";
constexpr std::string_view kProgramPathValue = "Vistrello";

} // namespace

std::string PrepareSystemFolder(const std::string& executableFolder)
{
    const std::string folder = platform::ResolveSystemFolders(executableFolder).own;
    platform::RemoveStaleTemporaries(folder);
    // The registry store is written the same way, by both programs.
    platform::RemoveStaleTemporaries(std::string(platform::FolderPart(platform::RegistryFile())));
    return folder;
}

StartupSession::StartupSession(std::string systemFolder, TickClock clock)
    : m_systemFolder(std::move(systemFolder))
    , m_clock(std::move(clock))
    , m_startup(m_systemFolder + std::string(Startup::kFileName))
    , m_settings(m_systemFolder + std::string(Settings::kFileName))
    , m_runningLockName(RunningLockName(m_systemFolder))
{
}

HandshakeOutcome StartupSession::Handshake(bool configureRequest, int ownHandle)
{
    using namespace Startup;
    return Handshake(
        [&](int handle) {
            // wParam would be the sender's window handle; the receiver uses
            // neither parameter.
            const platform::InstanceMessage request {configureRequest ? kConfigureRequest : kShowRequest,
                static_cast<std::uint64_t>(ownHandle), 0};
            // A full queue still means a live listener: many starts at once
            // can fill it before its event loop runs.
            return platform::PostInstanceMessage(handle, request) != platform::PostResult::NobodyListens;
        },
        ownHandle);
}

HandshakeOutcome StartupSession::HandshakeQuietly(int ownHandle)
{
    const ForwardToInstance probe = [](int handle) {
        return platform::PostInstanceMessage(handle, {Startup::kListeningProbe, 0, 0})
            != platform::PostResult::NobodyListens;
    };
    return Handshake(probe, std::optional<int>(ownHandle));
}

HandshakeOutcome StartupSession::Handshake(const ForwardToInstance& forward, std::optional<int> ownHandle)
{
    using namespace Startup;
    // Without a private runtime folder there is no lock to take; the start
    // goes on unguarded rather than not at all.
    const auto lock = platform::FileLock::Acquire(kStartupLockName, platform::FileLock::Wait::UntilFree);

    // The holder of the running lock is alive however old its tick count (a
    // long change or start may hold up its heartbeat); without a holder, the
    // tick count speaks for an instance that holds no lock.
    const bool alive = platform::FileLock::IsHeld(m_runningLockName)
        || (m_startup.ReadInteger(kSection, kValue, 0) == 1
            && platform::IsHeartbeatAlive(
                static_cast<std::uint32_t>(m_startup.ReadInteger(kSection, kTickCount, 0)), m_clock()));
    // A request that reaches nobody (that instance died moments ago) counts
    // as no instance.
    if (alive && forward(m_startup.ReadInteger(kSection, kHandle, 0)))
        return HandshakeOutcome::Forwarded;
    if (!ownHandle)
        return HandshakeOutcome::NobodyRunning;

    m_startup.Write(platform::IniBatch()
                        .WriteInteger(kSection, kValue, 1)
                        .WriteInteger(kSection, kHandle, *ownHandle)
                        .WriteBool(kSection, kClosedCorrectly, false)
                        .WriteInteger(kSection, kTickCount, TickCountValue()));
    m_claimed = true;
    m_ownHandle = *ownHandle;
    // Without a private runtime folder there is none: the tick count alone speaks.
    if (auto running = platform::FileLock::Acquire(m_runningLockName, platform::FileLock::Wait::No))
        m_running.emplace(std::move(*running));
    return HandshakeOutcome::Claimed;
}

std::int32_t StartupSession::TickCountValue() const
{
    // ON-DISK: a signed 32-bit decimal.
    return static_cast<std::int32_t>(m_clock());
}

void StartupSession::WriteTickCount()
{
    // Unsynced: rewritten every few seconds, and after a system crash the
    // running instance it speaks for is gone anyway.
    m_startup.Write(platform::IniBatch().WriteInteger(Startup::kSection, Startup::kTickCount, TickCountValue()),
        platform::Durability::Unsynced);
}

void StartupSession::HeartbeatTick()
{
    if (m_shutDown)
        return;
    if (m_heartbeatCounter >= Startup::kTicksPerHeartbeat) {
        if (!Settings::Read(m_settings, Settings::DisableStartupCheck, Reader::Main)) {
            try {
                WriteTickCount();
            } catch (const platform::IniWriteError&) {
                // The counter stays due, so the next tick tries again. One
                // report per run: a box every few seconds would make the
                // program unusable until the disk has room again.
                if (m_heartbeatFailureReported)
                    return;
                m_heartbeatFailureReported = true;
                throw;
            }
        }
        m_heartbeatCounter = 0;
    }
    ++m_heartbeatCounter;
}

void StartupSession::ShutDown()
{
    using namespace Startup;
    if (m_shutDown)
        return;
    m_shutDown = true;
    // Let go once the writes below are made or have failed: a start that
    // then finds no holder (a restart's) reads "Value" = 0 and claims.
    const std::optional<platform::FileLock> running = std::exchange(m_running, std::nullopt);
    if (!m_claimed || m_startup.ReadInteger(kSection, kHandle, 0) != m_ownHandle)
        return;
    m_startup.Write(platform::IniBatch().WriteInteger(kSection, kValue, 0).WriteBool(kSection, kClosedCorrectly, true));
}

void RecordRegistryValues(const std::string& systemFolder, const std::string& executablePath)
{
    auto key = platform::RegistryKey::Open(platform::kVistrelloKey, true);
    if (!key)
        return;
    key->WriteString(kSystemPathValue, systemFolder);
    key->WriteString(kProgramPathValue, executablePath);
}

bool IsCloseImmediatelyRun(const std::string& systemFolder, const platform::IniFile& settings)
{
    return platform::FileExists(systemFolder + std::string(Startup::kDontStartupFileName))
        && Settings::Read(settings, Settings::CloseImmediately, Reader::Main);
}

void SettleCloseImmediatelyMarker(const std::string& systemFolder, platform::IniFile& settings)
{
    const std::string marker = systemFolder + std::string(Startup::kDontStartupFileName);
    if (!Settings::Read(settings, Settings::CloseImmediately, Reader::Main))
        ::unlink(marker.c_str());
    if (!platform::FileExists(marker))
        Settings::Write(settings, Settings::CloseImmediately, false);
}
