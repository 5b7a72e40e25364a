/*
 * Checks that a named mutex admits one holder per name, frees the name when its holder is
 * destroyed, and turns down a name that climbs out of the lock folder.
 */
#include "platform/system/NamedMutex.h"

#include "platform/system/Paths.h"

#include <gtest/gtest.h>

namespace {

TEST(NamedMutex, OneHolderAtATimeUntilReleased)
{
    {
        platform::NamedMutex first;
        ASSERT_TRUE(first.TryAcquire("Driftglow"));
        platform::NamedMutex second;
        EXPECT_FALSE(second.TryAcquire("Driftglow"));
        EXPECT_FALSE(second.Held());
        platform::NamedMutex other;
        EXPECT_TRUE(other.TryAcquire("Other"));
    }
    // The closed block destroyed its mutexes, so no explicit release is needed.
    platform::NamedMutex later;
    EXPECT_TRUE(later.TryAcquire("Driftglow"));
}

TEST(NamedMutex, RefusesNamesThatLeaveTheRuntimeFolder)
{
    platform::NamedMutex mutex;
    EXPECT_FALSE(mutex.TryAcquire("../escape"));
    EXPECT_FALSE(platform::FileExists(platform::RuntimeFolder() + "/../escape.lock"));
}

} // namespace
