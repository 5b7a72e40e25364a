#pragma once
// Keeps the one worker of a pool busy until released, so that what is queued
// meanwhile can be looked at, and its order seen once it runs.

#include "main/ui/WorkerPool.h"

#include <functional>
#include <future>

namespace testsupport {

class HeldWorker {
public:
    explicit HeldWorker(WorkerPool& pool)
    {
        std::shared_future<void> released = m_release.get_future().share();
        m_held = pool.Request(kKey, [released] {
            released.wait();
            return std::function<void()>();
        });
    }
    ~HeldWorker() { Release(); }
    HeldWorker(const HeldWorker&) = delete;
    HeldWorker& operator=(const HeldWorker&) = delete;

    // False when the pool already had a job of the key the hold uses.
    bool Held() const { return m_held; }
    void Release()
    {
        if (!m_released) {
            m_release.set_value();
            m_released = true;
        }
    }

    static constexpr std::uint64_t kKey = ~0ull;

private:
    std::promise<void> m_release;
    bool m_held = false;
    bool m_released = false;
};

} // namespace testsupport
