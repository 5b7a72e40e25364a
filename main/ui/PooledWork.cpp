#include "main/ui/PooledWork.h"

#include "main/ui/WorkerPool.h"

void PooledWork::Run(Job job)
{
    // The user waits for it: ahead of every thumbnail.
    m_pool.Request(m_nextKey--, std::move(job), WorkerPool::Urgency::Urgent);
}
