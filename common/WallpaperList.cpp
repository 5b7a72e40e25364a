#include "common/WallpaperList.h"

#include <algorithm>

namespace {

// Beyond this many separate runs a removal is told as a reset: a view pays
// for every run it is told of.
constexpr std::size_t kMostRunsTold = 32;

} // namespace

EntryId WallpaperList::AppendUntold(ListEntry entry)
{
    entry.m_id = m_nextId++;
    m_entries.push_back(std::move(entry));
    return m_entries.back().m_id;
}

EntryId WallpaperList::Append(TListItemInfo info)
{
    ListEntry entry;
    entry.Info = std::move(info);
    return Append(std::move(entry));
}

EntryId WallpaperList::Append(ListEntry entry)
{
    if (m_observer)
        m_observer->BeginAppend(m_entries.size(), 1);
    const EntryId id = AppendUntold(std::move(entry));
    if (m_observer)
        m_observer->EndAppend();
    return id;
}

void WallpaperList::AppendAll(std::vector<TListItemInfo> infos)
{
    if (infos.empty())
        return;
    if (m_observer)
        m_observer->BeginAppend(m_entries.size(), infos.size());
    m_entries.reserve(m_entries.size() + infos.size());
    for (auto& info : infos) {
        ListEntry entry;
        entry.Info = std::move(info);
        AppendUntold(std::move(entry));
    }
    if (m_observer)
        m_observer->EndAppend();
}

std::optional<std::size_t> WallpaperList::IndexOf(EntryId id) const
{
    if (id == kNoEntry)
        return std::nullopt;
    if (m_entries.empty() || id < m_entries.front().m_id)
        return std::nullopt;
    // Ids grow by one with position (entries are only appended), so an entry
    // stands at most as far from the front as its id; where nothing before it
    // was removed, exactly there: one read instead of a search.
    const auto furthest = static_cast<std::size_t>(std::min<EntryId>(id - m_entries.front().m_id, m_entries.size() - 1));
    if (m_entries[furthest].m_id == id)
        return furthest;
    const auto end = m_entries.begin() + static_cast<std::ptrdiff_t>(furthest) + 1;
    const auto it = std::lower_bound(m_entries.begin(), end, id,
        [](const ListEntry& e, EntryId wanted) { return e.m_id < wanted; });
    if (it == end || it->m_id != id)
        return std::nullopt;
    return static_cast<std::size_t>(it - m_entries.begin());
}

const ListEntry* WallpaperList::Find(EntryId id) const
{
    const auto index = IndexOf(id);
    return index ? &m_entries[*index] : nullptr;
}

ListEntry* WallpaperList::Find(EntryId id)
{
    const auto index = IndexOf(id);
    return index ? &m_entries[*index] : nullptr;
}

void WallpaperList::Remove(EntryId id)
{
    const auto index = IndexOf(id);
    if (!index)
        return;
    if (m_observer)
        m_observer->BeginRemove(*index, 1);
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(*index));
    if (m_observer)
        m_observer->EndRemove();
}

void WallpaperList::RemoveIf(const std::function<bool(const ListEntry&)>& doomed)
{
    // Runs of doomed positions as [first, end) pairs, in list order; only
    // while they could still be told one by one, so scattered removals from
    // a long list keep no record of their own.
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    std::size_t runCount = 0;
    std::vector<bool> marked(m_entries.size(), false);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (!doomed(m_entries[i]))
            continue;
        marked[i] = true;
        if (i > 0 && marked[i - 1]) {
            if (runCount <= kMostRunsTold)
                runs.back().second = i + 1;
            continue;
        }
        if (++runCount <= kMostRunsTold)
            runs.emplace_back(i, i + 1);
    }
    if (runCount == 0)
        return;

    const auto eraseMarked = [&] {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (marked[i])
                continue;
            if (kept != i)
                m_entries[kept] = std::move(m_entries[i]);
            ++kept;
        }
        m_entries.resize(kept);
    };
    if (!m_observer) {
        eraseMarked();
        return;
    }
    if (runCount > kMostRunsTold) {
        m_observer->BeginReset();
        eraseMarked();
        m_observer->EndReset();
        return;
    }
    // From the back, so the positions of the runs still to come hold.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        m_observer->BeginRemove(run->first, run->second - run->first);
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(run->first),
            m_entries.begin() + static_cast<std::ptrdiff_t>(run->second));
        m_observer->EndRemove();
    }
}

void WallpaperList::RemoveSelected()
{
    RemoveIf([](const ListEntry& e) { return e.Selected(); });
}

void WallpaperList::Clear()
{
    if (m_observer)
        m_observer->BeginReset();
    m_entries.clear();
    if (m_observer)
        m_observer->EndReset();
}

void WallpaperList::ReplaceWith(WallpaperList&& other)
{
    if (m_observer)
        m_observer->BeginReset();
    m_entries = std::move(other.m_entries);
    other.m_entries.clear();
    for (auto& entry : m_entries)
        entry.m_id = m_nextId++;
    if (m_observer)
        m_observer->EndReset();
}

std::size_t WallpaperList::SelectedCount() const
{
    return static_cast<std::size_t>(std::count_if(m_entries.begin(), m_entries.end(), [](const ListEntry& e) { return e.Selected(); }));
}

std::vector<EntryId> WallpaperList::SelectedIds() const
{
    std::vector<EntryId> ids;
    for (const auto& e : m_entries)
        if (e.Selected())
            ids.push_back(e.m_id);
    return ids;
}
