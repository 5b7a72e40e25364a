#pragma once
// The wallpaper list: ordered entries, each with its TListItemInfo and the row
// state the list file carries. Entries have stable ids, so whatever holds on
// to an entry (the cycle engine's current and previous entries, a thumbnail
// request) asks by id and simply finds nothing once the entry is gone.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TListItemInfo {
    std::string FileName; // name part, as the file system spells it (bytes)
    std::string FullPath;
    std::vector<std::uint8_t> Thumbnail; // a complete JPEG file; empty: none
};

using EntryId = std::uint64_t;
inline constexpr EntryId kNoEntry = 0;

struct ListEntry {
    // ON-DISK: row state bits as the list file stores them.
    static constexpr std::uint16_t kInitialised = 0x0001;
    static constexpr std::uint16_t kVisible = 0x0080;
    static constexpr std::uint16_t kSelected = 0x0100;

    static constexpr std::uint16_t kDefaultRowHeight = 17;
    static constexpr std::uint8_t kDefaultAlignment = 50;

    EntryId Id = kNoEntry;
    TListItemInfo Info;
    std::uint16_t RowHeight = kDefaultRowHeight;
    std::uint16_t RowState = kVisible;
    // Kept only so a list file read in is written back byte for byte.
    std::uint8_t Alignment = kDefaultAlignment;
    std::uint8_t CheckState = 0;
    std::uint8_t CheckType = 0;

    bool Selected() const { return (RowState & kSelected) != 0; }
    void SetSelected(bool on) { RowState = on ? (RowState | kSelected) : (RowState & ~kSelected); }
    bool Initialised() const { return (RowState & kInitialised) != 0; }
};

class WallpaperList {
public:
    std::size_t Count() const { return m_entries.size(); }
    bool Empty() const { return m_entries.empty(); }

    // Positions count from 0 and stay consecutive when entries go.
    const ListEntry& At(std::size_t index) const { return m_entries[index]; }
    ListEntry& At(std::size_t index) { return m_entries[index]; }
    const std::vector<ListEntry>& Entries() const { return m_entries; }

    EntryId Append(TListItemInfo info);
    EntryId Append(ListEntry entry); // a new id is given whatever entry.Id holds

    const ListEntry* Find(EntryId id) const;
    ListEntry* Find(EntryId id);
    std::optional<std::size_t> IndexOf(EntryId id) const;

    void Remove(EntryId id);
    void RemoveSelected();
    void Clear();

    std::size_t SelectedCount() const;
    std::vector<EntryId> SelectedIds() const;

private:
    std::vector<ListEntry> m_entries;
    EntryId m_nextId = 1;
};
