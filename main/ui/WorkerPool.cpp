/*
 * Runs keyed jobs on background threads and hands their results back to the pool's own thread.
 * Request puts a job in the queue by urgency, a worker takes the front one and runs it unlocked,
 * and the function it returns is posted to the pool's event loop. The mutex guards the queue and
 * the stop flag, while the pending keys rely on use from the pool's thread alone.
 */
#include "main/ui/WorkerPool.h"

#include "platform/graphics/PictureDecoder.h"
#include "platform/system/DebugLog.h"
#include "platform/system/ThreadPriority.h"

#include <QPointer>

#include <algorithm>

WorkerPool::WorkerPool(QObject* parent, unsigned threads)
    : QObject(parent)
{
    // hardware_concurrency may return 0 when the number is unknown.
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    m_threads.reserve(threads);
    for (unsigned i = 0; i < threads; ++i)
        m_threads.emplace_back([this] {
            platform::LowerThisThreadsPriority();
            RunWorker();
        });
}

WorkerPool::~WorkerPool()
{
    {
        // Set under the mutex so that a worker about to sleep cannot miss the wake-up below.
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_queue.clear();
    }
    m_stopDecoding = true;
    m_wake.notify_all();
    for (auto& thread : m_threads)
        thread.join();
}

bool WorkerPool::Request(std::uint64_t key, Job job, Urgency urgency)
{
    const std::lock_guard lock(m_mutex);
    if (!m_pending.insert(key).second) {
        const auto queued = std::find_if(m_queue.begin(), m_queue.end(),
            [key](const Queued& entry) { return entry.Key == key; });
        // A pending key not in the queue is running or has a result waiting to be applied, so it
        // is refused.
        if (queued == m_queue.end() || queued->Urgent != Urgency::Ahead || urgency == Urgency::Ahead)
            return false;
        m_queue.erase(queued);
    }
    // Urgent ones first, the newest first; then normal ones, the newest
    // first; then those ahead of need, in the order asked.
    auto at = m_queue.begin();
    // With U1, N1, A1 queued, a normal N2 gives U1, N2, N1, A1; an urgent job goes before U1 and
    // one ahead of need after A1.
    if (urgency == Urgency::Ahead)
        at = m_queue.end();
    else if (urgency == Urgency::Normal)
        at = std::find_if(m_queue.begin(), m_queue.end(),
            [](const Queued& queued) { return queued.Urgent != Urgency::Urgent; });
    m_queue.insert(at, Queued{key, std::move(job), urgency});
    m_wake.notify_one();
    return true;
}

void WorkerPool::DropQueuedUnless(const std::function<bool(std::uint64_t)>& keep)
{
    const std::lock_guard lock(m_mutex);
    // The mutex is held while keep runs, so keep must not call Request or this method. A dropped
    // key may be requested again at once.
    std::erase_if(m_queue, [&](const Queued& queued) {
        if (queued.Urgent == Urgency::Urgent || keep(queued.Key))
            return false;
        m_pending.erase(queued.Key);
        return true;
    });
}

void WorkerPool::RunWorker()
{
    const platform::DecodeStopScope stopDecoding(m_stopDecoding);
    for (;;) {
        Queued taken;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            taken = std::move(m_queue.front());
            m_queue.pop_front();
        }
        std::function<void()> apply;
        try {
            apply = taken.Work();
        } catch (const std::exception& error) {
            // A job reports its own failures; one that escapes still frees its key.
            platform::DebugLog(std::string("background job failed: ") + error.what());
        }
        // Queued to this object: dropped unapplied if the pool is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, key = taken.Key, apply = std::move(apply)] {
                // Freed before apply runs, so apply may request the same key again.
                m_pending.erase(key);
                if (apply)
                    apply();
            },
            Qt::QueuedConnection);
    }
}
