#pragma once
// Worker threads (one per core, at least one) for slow work the window must
// not wait for: decoding pictures for thumbnails and the preview. Jobs are
// keyed (an entry id, say): one pending job per key, the newest request
// taken first, and queued jobs can be dropped once nobody wants them. A job
// returns what to do with its result, which runs later on the thread that
// owns the pool; nothing is ever waited for in a nested event loop. The
// workers run at a lower priority than the window, which they never delay.

#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <atomic>
#include <thread>
#include <unordered_set>
#include <vector>

class WorkerPool : public QObject {
    Q_OBJECT

public:
    // Runs on a worker; must not touch anything the UI thread owns. The
    // function it returns runs on the pool's thread (an empty one: nothing).
    using Job = std::function<std::function<void()>()>;

    // `threads` 0: one per core.
    explicit WorkerPool(QObject* parent = nullptr, unsigned threads = 0);
    // Waits for the jobs running; their results are dropped, queued jobs too.
    ~WorkerPool() override;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // An urgent job is one the user is waiting for (the preview's picture):
    // it goes ahead of every normal job, and DropQueuedUnless never drops it.
    // A job ahead of need (a thumbnail of a row just out of view) waits
    // behind every normal one, the first asked first.
    enum class Urgency { Ahead, Normal, Urgent };

    // False, and nothing queued, while a job of `key` is queued or running;
    // one queued ahead of need moves up to a more urgent request's place.
    bool Request(std::uint64_t key, Job job, Urgency urgency = Urgency::Normal);
    // Queued or running, its result not yet applied.
    bool Pending(std::uint64_t key) const { return m_pending.contains(key); }
    std::size_t PendingCount() const { return m_pending.size(); }
    // Queued normal jobs whose key `keep` refuses leave the queue; running ones finish.
    void DropQueuedUnless(const std::function<bool(std::uint64_t)>& keep);
    unsigned ThreadCount() const { return static_cast<unsigned>(m_threads.size()); }

private:
    struct Queued {
        std::uint64_t Key;
        Job Work;
        Urgency Urgent = Urgency::Normal;
    };
    void RunWorker();

    // Keys queued or running; touched on the pool's thread only.
    std::unordered_set<std::uint64_t> m_pending;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Queued> m_queue; // front: urgent ones, then the newest, then those ahead of need
    bool m_stopping = false;
    // Set as the pool ends: a decode in progress on a worker stops at its
    // next row instead of holding the end of the program.
    std::atomic<bool> m_stopDecoding {false};
    std::vector<std::thread> m_threads;
};
