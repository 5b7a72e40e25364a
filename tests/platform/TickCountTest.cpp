#include "platform/system/TickCount.h"

#include <gtest/gtest.h>

namespace {

TEST(TickCount, LivenessInWrapAroundArithmetic)
{
    const struct {
        std::uint32_t lastBeat, now;
        bool alive;
    } rows[] = {
        {5000, 5000, true},
        {5000, 15000, true}, // exactly 10000 ms still counts
        {5000, 15001, false},
        {15000, 5000, true}, // a beat "from the future" by up to 10 s
        {15001, 5000, false},
        {0xFFFFF000u, 0x00001000u, true}, // across the 32-bit wrap: 8192 ms
        {0xFFFFFFFFu, 10000 - 1, true},
        {0xFFFFFFFFu, 10000, false},
        {0, 0x80000000u, false},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(platform::IsHeartbeatAlive(r.lastBeat, r.now), r.alive) << r.lastBeat << " -> " << r.now;
        EXPECT_EQ(platform::IsHeartbeatAlive(r.now, r.lastBeat), r.alive) << "reversed " << r.lastBeat;
    }
}

} // namespace
