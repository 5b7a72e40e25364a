/*
 * Collects the pictures below a folder into one flat list and can run that walk on a worker
 * thread. The worker publishes its counts through relaxed atomics, which Progress reads meanwhile,
 * and it checks the stop flag at each progress call. The result and any exception go into plain
 * members, so TakeResult joins the thread before it reads them.
 */
#include "main/logic/PictureSearch.h"

#include "platform/graphics/PictureFiles.h"

#include <iterator>

std::optional<std::vector<std::string>> FindPictures(const std::string& folder, const VslTools::SearchMonitor& monitor)
{
    bool stopped = false;
    const auto watch = [&](const VslTools::SearchProgress& progress) {
        // An empty monitor lets the walk run on; a refusal is remembered here so that it can still
        // be told once FindFiles has returned.
        stopped = monitor && !monitor(progress);
        return !stopped;
    };
    const std::vector<std::string> masks(platform::kPictureMasks.begin(), platform::kPictureMasks.end());
    auto byMask = VslTools::FindFiles(folder, masks, true, watch);
    if (stopped)
        return std::nullopt;
    std::vector<std::string> collected;
    std::size_t total = 0;
    for (const auto& found : byMask)
        total += found.size();
    collected.reserve(total);
    for (auto& found : byMask)
        collected.insert(collected.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    return collected;
}

PictureSearch::PictureSearch(std::string folder, std::function<void()> finished)
    : m_thread([this, folder = std::move(folder), finished = std::move(finished)] {
        try {
            m_result = FindPictures(folder, [this](const VslTools::SearchProgress& progress) {
                m_folders.store(progress.Folders, std::memory_order_relaxed);
                m_found.store(progress.Found, std::memory_order_relaxed);
                return !m_stop.load(std::memory_order_relaxed);
            });
        } catch (...) {
            // An exception leaving the thread's function would end the program through
            // std::terminate, so it is kept for TakeResult to rethrow.
            m_failure = std::current_exception();
        }
        finished();
    })
{
}

PictureSearch::~PictureSearch()
{
    // Without the stop first, the join would wait for the whole walk.
    Stop();
    if (m_thread.joinable())
        m_thread.join();
}

VslTools::SearchProgress PictureSearch::Progress() const
{
    return {m_folders.load(std::memory_order_relaxed), m_found.load(std::memory_order_relaxed)};
}

void PictureSearch::Stop()
{
    m_stop.store(true, std::memory_order_relaxed);
}

std::optional<std::vector<std::string>> PictureSearch::TakeResult()
{
    // The walk has ended (`finished` ran): its writes are visible once the thread is joined.
    if (m_thread.joinable())
        m_thread.join();
    if (m_failure)
        std::rethrow_exception(m_failure);
    // The flag decides, not how far the walk came: a stop asked for after the last folder still
    // discards the list.
    if (m_stop.load(std::memory_order_relaxed))
        return std::nullopt;
    return std::move(m_result);
}
