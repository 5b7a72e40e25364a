#pragma once
// The program's background work on the worker pool: a job runs on a worker
// ahead of thumbnails, its continuation back on the window's thread.

#include "main/logic/BackgroundWork.h"

#include <cstdint>
#include <limits>

class WorkerPool;

class PooledWork final : public BackgroundWork {
public:
    // `pool` outlives this.
    explicit PooledWork(WorkerPool& pool) : m_pool(pool) {}

    void Run(Job job) override;

private:
    WorkerPool& m_pool;
    // Each job its own key, counting down from below the preview's: entry
    // ids, far smaller, never meet them.
    std::uint64_t m_nextKey = std::numeric_limits<std::uint64_t>::max() - 1;
};
