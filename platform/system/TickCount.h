#pragma once
// The system millisecond tick count, as the single-instance heartbeat stores it.

#include <cstdint>

namespace platform {

// Milliseconds since boot (suspend included), wrapped to 32 bits: it starts
// again at 0 after about 49.7 days.
std::uint32_t TickCount();

// How far apart two tick counts are, in 32-bit wrap-around arithmetic: the
// absolute value of their difference taken as a signed 32-bit number, so a
// count taken just before the wrap and one just after it are close.
constexpr std::uint32_t TickDistance(std::uint32_t a, std::uint32_t b)
{
    const std::uint32_t forward = b - a;
    const std::uint32_t backward = a - b;
    return forward < backward ? forward : backward;
}

// A heartbeat at most this old marks its instance as alive.
inline constexpr std::uint32_t kLivenessWindowMs = 10000;

constexpr bool IsHeartbeatAlive(std::uint32_t lastBeat, std::uint32_t now)
{
    return TickDistance(lastBeat, now) <= kLivenessWindowMs;
}

} // namespace platform
