#pragma once
// The main program's life cycle on disk: the single-instance handshake and
// heartbeat in Startup.ini, the registry values recorded at window creation,
// the close-immediately marker and the shutdown writes. The window and the
// program entry call these; the clock is passed in so tests drive it.

#include "platform/ini/IniFile.h"
#include "platform/system/FileLock.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Startup {

// ON-DISK: Startup.ini in the System folder, one section, written as
// "StartUp" (names match without case, so "Startup" is the same section).
inline constexpr std::string_view kFileName = "Startup.ini";
inline constexpr std::string_view kSection = "StartUp";
// 1 while an instance claims to run.
inline constexpr std::string_view kValue = "Value";
// The running instance's tick count at its last heartbeat, signed 32-bit.
inline constexpr std::string_view kTickCount = "TickCount";
// The running instance's channel number: where requests are posted.
inline constexpr std::string_view kHandle = "Handle";
// "0" while running, "1" after an orderly end; read by nobody.
inline constexpr std::string_view kClosedCorrectly = "ClosedCorrectly";

// ON-DISK: with CloseImmediately = true, the marker's presence makes a start
// cycle once and end. Its content is never read.
inline constexpr std::string_view kDontStartupFileName = "DontStartup.qsf";

// Requests a second start posts to the running instance. ON-WIRE: the
// numbers (WM_USER + 2000 and + 2001) never change; every version posts them.
inline constexpr std::uint32_t kShowRequest = 3024;
inline constexpr std::uint32_t kConfigureRequest = 3025;
// Asks only whether the instance listens: no version acts on it.
inline constexpr std::uint32_t kListeningProbe = 0;

// The heartbeat timer ticks every second and writes on every fifth tick.
inline constexpr int kHeartbeatIntervalMs = 1000;
inline constexpr int kTicksPerHeartbeat = 5;

} // namespace Startup

using TickClock = std::function<std::uint32_t()>;

enum class HandshakeOutcome {
    Forwarded, // a live instance took the request: end the program
    Claimed, // this instance is now the running one
    NobodyRunning, // no live instance, and this start was not to claim
};

// Hands a request to the live instance whose channel number is `handle`;
// true when a listener took it.
using ForwardToInstance = std::function<bool(int handle)>;

// The System folder in use (trailing '/'): platform::ResolveSystemFolders's
// own folder, created when missing; a failure to create it is ignored (the
// first write reports it). What killed writes left there and beside the
// registry store is swept.
std::string PrepareSystemFolder(const std::string& executableFolder);

class StartupSession {
public:
    StartupSession(std::string systemFolder, TickClock clock);

    const std::string& SystemFolder() const { return m_systemFolder; }
    platform::IniFile& StartupFile() { return m_startup; }
    platform::IniFile& SettingsFile() { return m_settings; }

    // Whether this start runs or hands over to a running instance, decided
    // under a lock that every start of this user takes, so two starts at the
    // same moment cannot both claim. The running instance holds a lock of
    // its System folder's from its claim to its shutdown: while it is held,
    // the instance under "Handle" is alive whatever its "TickCount" says (a
    // long change may hold up its heartbeat). Without a holder (an older
    // version runs, or no private runtime folder), an instance whose
    // "TickCount" is at most 10 s from now is alive. A live instance is
    // posted the configure request when `configureRequest` (first parameter
    // "/c"), else the show request. A request that reaches nobody (that
    // instance died moments ago) does not end this start: it claims
    // instead. Claiming writes "Value" = 1, "Handle" = `ownHandle`,
    // "ClosedCorrectly" = 0 and "TickCount" = now, then takes the running
    // lock, all before the start-up lock is let go.
    // Throws platform::IniWriteError when the claim cannot be written.
    HandshakeOutcome Handshake(bool configureRequest, int ownHandle);
    // As Handshake, but a live instance is left as it is (nothing is shown).
    HandshakeOutcome HandshakeQuietly(int ownHandle);
    // The same decision with any request: `forward` is called, under the
    // lock, for a live instance. Without `ownHandle` this start never claims
    // and ends as NobodyRunning instead.
    HandshakeOutcome Handshake(const ForwardToInstance& forward, std::optional<int> ownHandle);

    // "TickCount" = now (at window creation, and on each heartbeat).
    void WriteTickCount();
    // One tick of the heartbeat timer: on every fifth tick, the first one
    // included, writes the tick count unless Settings.ini holds
    // DisableStartupCheck = true. Nothing after ShutDown. A failed write is
    // tried again on the next tick; only the first failure of the run throws
    // (platform::IniWriteError).
    void HeartbeatTick();
    // Lets go of the running lock and makes the shutdown writes, "Value" = 0
    // and "ClosedCorrectly" = 1, only while "Handle" is still this
    // instance's own: a newer instance that has claimed meanwhile (a
    // restart) keeps its claim. Only the first call acts, so an early call
    // (before a restart) and the final one meet.
    void ShutDown();
    bool IsShutDown() const { return m_shutDown; }

private:
    std::int32_t TickCountValue() const;

    std::string m_systemFolder;
    TickClock m_clock;
    platform::IniFile m_startup;
    platform::IniFile m_settings;
    std::string m_runningLockName;
    std::optional<platform::FileLock> m_running;
    bool m_claimed = false;
    int m_ownHandle = 0;
    int m_heartbeatCounter = Startup::kTicksPerHeartbeat;
    bool m_heartbeatFailureReported = false;
    bool m_shutDown = false;
};

// At window creation: "SystemPath" and "Vistrello" under
// Software\Vistrello, the key created when missing. A key that cannot be
// opened or a failed write is skipped silently.
void RecordRegistryValues(const std::string& systemFolder, const std::string& executablePath);

// Whether this start only cycles once and ends: the marker exists and
// Settings.ini holds CloseImmediately = true.
bool IsCloseImmediatelyRun(const std::string& systemFolder, const platform::IniFile& settings);

// At window creation, once the list is loaded: CloseImmediately now false
// deletes the marker; no marker writes CloseImmediately = false. Afterwards
// the marker exists only together with CloseImmediately = true.
void SettleCloseImmediatelyMarker(const std::string& systemFolder, platform::IniFile& settings);
