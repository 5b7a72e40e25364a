#include "main/ui/WorkerPool.h"

#include "tests/support/QtApplication.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <vector>

namespace {

TEST(WorkerPool, AnUrgentJobGoesAheadOfNewerJobsAndIsNeverDroppedAsOutOfView)
{
    testsupport::EnsureQApplication();
    WorkerPool pool(nullptr, 1);
    // The only worker is busy until released.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ASSERT_TRUE(pool.Request(100, [released] {
        released.wait();
        return std::function<void()>();
    }));
    std::mutex mutex;
    std::vector<std::uint64_t> ran;
    const auto job = [&](std::uint64_t key) {
        return [&, key] {
            const std::lock_guard lock(mutex);
            ran.push_back(key);
            return std::function<void()>();
        };
    };
    ASSERT_TRUE(pool.Request(1, job(1)));
    ASSERT_TRUE(pool.Request(7, job(7), WorkerPool::Urgency::Urgent));
    ASSERT_TRUE(pool.Request(2, job(2)));
    ASSERT_TRUE(pool.Request(3, job(3)));
    pool.DropQueuedUnless([](std::uint64_t key) { return key != 2; });
    EXPECT_TRUE(pool.Pending(7));
    EXPECT_FALSE(pool.Pending(2));

    release.set_value();
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return pool.PendingCount() == 0; }));
    EXPECT_EQ(ran, (std::vector<std::uint64_t>{7, 3, 1}));
}

TEST(WorkerPool, JobsAheadOfNeedComeLastInTheOrderAskedAndMoveUpWhenNeeded)
{
    testsupport::EnsureQApplication();
    WorkerPool pool(nullptr, 1);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ASSERT_TRUE(pool.Request(100, [released] {
        released.wait();
        return std::function<void()>();
    }));
    std::mutex mutex;
    std::vector<std::uint64_t> ran;
    const auto job = [&](std::uint64_t key) {
        return [&, key] {
            const std::lock_guard lock(mutex);
            ran.push_back(key);
            return std::function<void()>();
        };
    };
    ASSERT_TRUE(pool.Request(11, job(11), WorkerPool::Urgency::Ahead));
    ASSERT_TRUE(pool.Request(12, job(12), WorkerPool::Urgency::Ahead));
    ASSERT_TRUE(pool.Request(13, job(13), WorkerPool::Urgency::Ahead));
    ASSERT_TRUE(pool.Request(1, job(1)));
    EXPECT_FALSE(pool.Request(12, job(12), WorkerPool::Urgency::Ahead)) << "queued already";
    EXPECT_FALSE(pool.Request(1, job(1))) << "queued already";
    ASSERT_TRUE(pool.Request(13, job(13))) << "its row came into view";
    pool.DropQueuedUnless([](std::uint64_t key) { return key != 11; });

    release.set_value();
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return pool.PendingCount() == 0; }));
    EXPECT_EQ(ran, (std::vector<std::uint64_t>{13, 1, 12}));
}

} // namespace
