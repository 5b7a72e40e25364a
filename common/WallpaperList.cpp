#include "common/WallpaperList.h"

#include <algorithm>

EntryId WallpaperList::Append(TListItemInfo info)
{
    ListEntry entry;
    entry.Info = std::move(info);
    return Append(std::move(entry));
}

EntryId WallpaperList::Append(ListEntry entry)
{
    entry.Id = m_nextId++;
    m_entries.push_back(std::move(entry));
    return m_entries.back().Id;
}

std::optional<std::size_t> WallpaperList::IndexOf(EntryId id) const
{
    if (id == kNoEntry)
        return std::nullopt;
    // Ids grow with position (entries are only appended), so a binary search finds it.
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), id,
        [](const ListEntry& e, EntryId wanted) { return e.Id < wanted; });
    if (it == m_entries.end() || it->Id != id)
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
    if (const auto index = IndexOf(id))
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(*index));
}

void WallpaperList::RemoveSelected()
{
    std::erase_if(m_entries, [](const ListEntry& e) { return e.Selected(); });
}

void WallpaperList::Clear()
{
    m_entries.clear();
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
            ids.push_back(e.Id);
    return ids;
}
