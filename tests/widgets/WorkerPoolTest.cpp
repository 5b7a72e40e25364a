/*
 * Checks the order in which a worker pool runs queued jobs, and which requests it accepts or
 * drops. The single worker is held while a test queues and drops jobs, so the whole queue is
 * settled before anything runs. RunAll then releases it, and the recorded keys show the order.
 */
#include "main/ui/WorkerPool.h"

#include "tests/support/HeldWorker.h"
#include "tests/support/QtApplication.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

// A pool of one worker, held busy until released; each job records its key
// as it runs.
class WorkerPoolTest : public testing::Test {
protected:
    QApplication& m_application = testsupport::EnsureQApplication();
    WorkerPool pool {nullptr, 1};
    testsupport::HeldWorker worker {pool};
    std::mutex mutex;
    std::vector<std::uint64_t> ran;

    WorkerPool::Job job(std::uint64_t key)
    {
        // The lock guards the record shared by the jobs; the empty function returned carries no
        // follow-up work.
        return [this, key] {
            const std::lock_guard lock(mutex);
            ran.push_back(key);
            return std::function<void()>();
        };
    }
    void RunAll()
    {
        worker.Release();
        // A failed assertion here leaves only RunAll, so the calling test still goes on to compare
        // the order.
        ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return pool.PendingCount() == 0; }));
    }
};

TEST_F(WorkerPoolTest, AnUrgentJobGoesAheadOfNewerJobsAndIsNeverDroppedAsOutOfView)
{
    ASSERT_TRUE(pool.Request(1, job(1)));
    ASSERT_TRUE(pool.Request(7, job(7), WorkerPool::Urgency::Urgent));
    ASSERT_TRUE(pool.Request(2, job(2)));
    ASSERT_TRUE(pool.Request(3, job(3)));
    pool.DropQueuedUnless([](std::uint64_t key) { return key != 2; });
    EXPECT_TRUE(pool.Pending(7));
    EXPECT_FALSE(pool.Pending(2));

    RunAll();
    // Urgent 7 leads, then 3 before 1, as the newer request runs first.
    EXPECT_EQ(ran, (std::vector<std::uint64_t>{7, 3, 1}));
}

TEST_F(WorkerPoolTest, JobsAheadOfNeedComeLastInTheOrderAskedAndMoveUpWhenNeeded)
{
    ASSERT_TRUE(pool.Request(11, job(11), WorkerPool::Urgency::Ahead));
    ASSERT_TRUE(pool.Request(12, job(12), WorkerPool::Urgency::Ahead));
    ASSERT_TRUE(pool.Request(13, job(13), WorkerPool::Urgency::Ahead));
    ASSERT_TRUE(pool.Request(1, job(1)));
    EXPECT_FALSE(pool.Request(12, job(12), WorkerPool::Urgency::Ahead)) << "queued already";
    EXPECT_FALSE(pool.Request(1, job(1))) << "queued already";
    // Unlike the two repeats above, this one raises the urgency of a queued key, so it is
    // accepted. It also makes 13 newer than 1, hence 13, 1, 12 at the end.
    ASSERT_TRUE(pool.Request(13, job(13))) << "its row came into view";
    pool.DropQueuedUnless([](std::uint64_t key) { return key != 11; });

    RunAll();
    EXPECT_EQ(ran, (std::vector<std::uint64_t>{13, 1, 12}));
}

} // namespace
