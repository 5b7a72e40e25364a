#pragma once
// Random order without repeats: every entry of the list is shown once in a
// round, in a random order, before any is shown again; then a new round
// begins in a fresh order. Entries added during a round join it, removed ones
// leave it. A draw costs the same in a list of a thousand entries as in one of
// a hundred thousand: the round keeps the entries still to come in an array
// it takes from by swapping with the last, and new entries are found at the
// list's end (ids grow with position), so nothing walks the whole list but a
// new round's refill, once per round.
//
// The entries shown in the round are also kept as hashes of their paths, so
// the round survives a restart (ids do not).

#include "common/WallpaperList.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

class ShuffleRound {
public:
    // A position drawn uniformly from [0, count); count is never 0.
    using Draw = std::function<std::size_t(std::size_t count)>;

    // The next entry of the round, which leaves it; kNoEntry for an empty
    // list. A new round never begins with `current` (the entry on the
    // desktop) while the list has another.
    EntryId Take(const WallpaperList& list, const Draw& draw, EntryId current);
    // An entry was shown some other way (a double-click): it leaves the round.
    void Shown(const WallpaperList& list, EntryId id);
    // Another list was loaded: a new round over it.
    void Reset();

    // The round as a restart finds it again: the hashes of the paths shown.
    const std::vector<std::uint64_t>& ShownHashes() const { return m_shownHashes; }
    // Rebuilds the round over `list` from the hashes a former run left.
    void Restore(const WallpaperList& list, std::vector<std::uint64_t> shownHashes);

    // Entries still to come in this round (removed ones may count until drawn).
    std::size_t Remaining() const { return m_remaining.size(); }

    // The hash a path is kept under (FNV-1a, 64 bits: the same in every build).
    static std::uint64_t PathHash(const std::string& path);

private:
    void JoinNewEntries(const WallpaperList& list);
    void Refill(const WallpaperList& list);
    void RemoveAt(std::size_t index);
    void MarkShown(const ListEntry& entry);

    // Where the entry stands in m_remaining, kAbsent when it is not there.
    std::uint32_t& PositionOf(EntryId id);
    static constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;

    std::vector<EntryId> m_remaining;
    // Where each remaining entry stands in m_remaining, by id less m_firstId:
    // ids are dense (they grow by one per entry), so an array serves, and a
    // lookup costs one read at any list length.
    std::vector<std::uint32_t> m_position;
    EntryId m_firstId = kNoEntry;
    // The largest id the round has met; larger ones are new.
    EntryId m_highestSeen = kNoEntry;
    std::vector<std::uint64_t> m_shownHashes;
};
