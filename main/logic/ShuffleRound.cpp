/*
 * Draws list entries at random without repeating one within a round. Take and Shown first let new
 * entries join, then move the entry out of m_remaining and record its path hash; Take refills the
 * round when nothing remains. m_remaining and m_position mirror each other, so a change to one
 * needs the matching change to the other. Restore rebuilds the same state from saved hashes.
 */
#include "main/logic/ShuffleRound.h"

#include <algorithm>

std::uint64_t ShuffleRound::PathHash(const std::string& path)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : path) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Grows the array at either end to make room for the id: with m_firstId 7, id 4 puts three absent
// slots in front. Growing can move the array, so the reference holds only until the next call.
std::uint32_t& ShuffleRound::PositionOf(EntryId id)
{
    if (m_firstId == kNoEntry || id < m_firstId) {
        // Ids only grow: this happens when the round first meets a list.
        const std::size_t shift = m_firstId == kNoEntry ? 0 : static_cast<std::size_t>(m_firstId - id);
        m_position.insert(m_position.begin(), shift, kAbsent);
        m_firstId = id;
    }
    const auto slot = static_cast<std::size_t>(id - m_firstId);
    if (slot >= m_position.size())
        m_position.resize(slot + 1, kAbsent);
    return m_position[slot];
}

void ShuffleRound::RemoveAt(std::size_t index)
{
    // This must come before the slot is overwritten, while it still names the leaving entry.
    PositionOf(m_remaining[index]) = kAbsent;
    // For the last slot the swap is skipped; it would mark the entry just removed as present
    // again.
    if (index + 1 != m_remaining.size()) {
        m_remaining[index] = m_remaining.back();
        PositionOf(m_remaining[index]) = static_cast<std::uint32_t>(index);
    }
    m_remaining.pop_back();
}

void ShuffleRound::MarkShown(const ListEntry& entry)
{
    m_shownHashes.push_back(PathHash(entry.Info.FullPath));
}

void ShuffleRound::JoinNewEntries(const WallpaperList& list)
{
    // New entries are the last ones: ids grow with position.
    const auto& entries = list.Entries();
    std::size_t first = entries.size();
    while (first > 0 && entries[first - 1].Id() > m_highestSeen)
        --first;
    for (std::size_t i = first; i < entries.size(); ++i) {
        PositionOf(entries[i].Id()) = static_cast<std::uint32_t>(m_remaining.size());
        m_remaining.push_back(entries[i].Id());
    }
    if (!entries.empty())
        m_highestSeen = std::max(m_highestSeen, entries.back().Id());
}

void ShuffleRound::Refill(const WallpaperList& list)
{
    // This also clears the shown hashes, so they describe the new round alone.
    Reset();
    m_remaining.reserve(list.Count());
    for (const ListEntry& entry : list.Entries()) {
        PositionOf(entry.Id()) = static_cast<std::uint32_t>(m_remaining.size());
        m_remaining.push_back(entry.Id());
    }
    if (!list.Empty())
        m_highestSeen = std::max(m_highestSeen, list.Entries().back().Id());
}

EntryId ShuffleRound::Take(const WallpaperList& list, const Draw& draw, EntryId current)
{
    JoinNewEntries(list);
    // The picture on the desktop counts as shown in this round.
    if (current != kNoEntry) {
        if (const std::uint32_t at = PositionOf(current); at != kAbsent) {
            RemoveAt(at);
            if (const ListEntry* entry = list.Find(current))
                MarkShown(*entry);
        }
    }
    bool newRound = false;
    for (;;) {
        if (m_remaining.empty()) {
            // Running empty again after a refill means no drawn id was found in the list, so the
            // search stops.
            if (list.Empty() || newRound)
                return kNoEntry;
            Refill(list);
            newRound = true;
        }
        // Should a new round draw `current`, the second draw shifts the index by 1 to size - 1:
        // with five left, index 3 and a draw of 3 give 7 % 5 = 2, never 3 again.
        std::size_t index = draw(m_remaining.size());
        // A new round does not open with the picture that closed the last.
        if (newRound && m_remaining[index] == current && m_remaining.size() > 1)
            index = (index + 1 + draw(m_remaining.size() - 1)) % m_remaining.size();
        const EntryId id = m_remaining[index];
        // Taking the id out before the lookup makes each pass shrink the round, so stale ids
        // cannot keep the loop going.
        RemoveAt(index);
        // Removed from the list since it joined: it leaves the round now.
        if (const ListEntry* entry = list.Find(id)) {
            MarkShown(*entry);
            return id;
        }
    }
}

void ShuffleRound::Shown(const WallpaperList& list, EntryId id)
{
    JoinNewEntries(list);
    const std::uint32_t at = id == kNoEntry ? kAbsent : PositionOf(id);
    // An entry that already left the round is not hashed a second time.
    if (at == kAbsent)
        return;
    RemoveAt(at);
    if (const ListEntry* entry = list.Find(id))
        MarkShown(*entry);
}

void ShuffleRound::Reset()
{
    m_remaining.clear();
    m_position.clear();
    m_firstId = kNoEntry;
    m_shownHashes.clear();
}

void ShuffleRound::Restore(const WallpaperList& list, std::vector<std::uint64_t> shownHashes)
{
    Reset();
    const std::unordered_set<std::uint64_t> shown(shownHashes.begin(), shownHashes.end());
    // If no shown path is still listed, the old hashes are dropped below.
    std::size_t stillListed = 0;
    for (const ListEntry& entry : list.Entries()) {
        if (shown.contains(PathHash(entry.Info.FullPath))) {
            ++stillListed;
            continue;
        }
        PositionOf(entry.Id()) = static_cast<std::uint32_t>(m_remaining.size());
        m_remaining.push_back(entry.Id());
    }
    // The skipped entries count as met too, or JoinNewEntries would bring them back into this
    // round.
    if (!list.Empty())
        m_highestSeen = std::max(m_highestSeen, list.Entries().back().Id());
    // A round that was over starts afresh at the next draw.
    m_shownHashes = stillListed > 0 ? std::move(shownHashes) : std::vector<std::uint64_t>();
}
