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

#include <unistd.h>

using Settings::Reader;

namespace {

constexpr std::string_view kStartupLockName = "startup";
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

HandshakeOutcome StartupSession::Handshake(const ForwardToInstance& forward, std::optional<int> ownHandle)
{
    using namespace Startup;
    // Without a private runtime folder there is no lock to take; the start
    // goes on unguarded rather than not at all.
    const auto lock = platform::FileLock::Acquire(kStartupLockName, platform::FileLock::Wait::UntilFree);

    if (m_startup.ReadInteger(kSection, kValue, 0) == 1) {
        const auto lastBeat = static_cast<std::uint32_t>(m_startup.ReadInteger(kSection, kTickCount, 0));
        // A request that reaches nobody (that instance died moments ago)
        // counts as no instance.
        if (platform::IsHeartbeatAlive(lastBeat, m_clock()) && forward(m_startup.ReadInteger(kSection, kHandle, 0)))
            return HandshakeOutcome::Forwarded;
    }
    if (!ownHandle)
        return HandshakeOutcome::NobodyRunning;

    m_claimed = true;
    m_ownHandle = *ownHandle;
    m_startup.Write(platform::IniBatch()
                        .WriteInteger(kSection, kValue, 1)
                        .WriteInteger(kSection, kHandle, *ownHandle)
                        .WriteBool(kSection, kClosedCorrectly, false)
                        .WriteInteger(kSection, kTickCount, TickCountValue()));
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
