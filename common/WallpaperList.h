#pragma once
// The wallpaper list: ordered entries, each with its TListItemInfo and the row
// state the list file carries. Entries have stable ids, so whatever holds on
// to an entry (the cycle engine's current and previous entries, a thumbnail
// request) asks by id and simply finds nothing once the entry is gone.

#include "common/ListFileThumbnail.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TListItemInfo {
    std::string FileName; // name part, as the file system spells it (bytes)
    std::string FullPath;
    ListThumbnail Thumbnail;
};

using EntryId = std::uint64_t;
inline constexpr EntryId kNoEntry = 0;

class WallpaperList;

struct ListEntry {
    // ON-DISK: row state bits as the list file stores them.
    static constexpr std::uint16_t kInitialised = 0x0001;
    static constexpr std::uint16_t kVisible = 0x0080;
    static constexpr std::uint16_t kSelected = 0x0100;

    static constexpr std::uint16_t kDefaultRowHeight = 17;
    static constexpr std::uint8_t kDefaultAlignment = 50;

    TListItemInfo Info;
    std::uint16_t RowHeight = kDefaultRowHeight;
    std::uint16_t RowState = kVisible;
    // Kept only so a list file read in is written back byte for byte.
    std::uint8_t Alignment = kDefaultAlignment;
    std::uint8_t CheckState = 0;
    std::uint8_t CheckType = 0;

    // Given by the list when the entry joins it; kNoEntry before.
    EntryId Id() const { return m_id; }
    bool Selected() const { return (RowState & kSelected) != 0; }
    void SetSelected(bool on) { RowState = on ? (RowState | kSelected) : (RowState & ~kSelected); }
    bool Initialised() const { return (RowState & kInitialised) != 0; }

private:
    friend class WallpaperList;
    // Only the list sets it, so ids keep growing with position.
    EntryId m_id = kNoEntry;
};

// Told of every change to the list's rows, so a view can follow it row by row
// instead of rebuilding. Each Begin is paired with its End, with the list
// unchanged before Begin returns and changed when End is called.
class ListObserver {
public:
    virtual ~ListObserver() = default;
    // `count` entries will follow the last one, from position `first`.
    virtual void BeginAppend(std::size_t first, std::size_t count) = 0;
    virtual void EndAppend() = 0;
    // The entries at positions first .. first + count - 1 will go.
    virtual void BeginRemove(std::size_t first, std::size_t count) = 0;
    virtual void EndRemove() = 0;
    // Every entry may change: cleared, replaced by a loaded list, or too many
    // scattered removals to report one run at a time.
    virtual void BeginReset() = 0;
    virtual void EndReset() = 0;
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
    EntryId Append(ListEntry entry);
    // Appends all of them, told to the observer as one run.
    void AppendAll(std::vector<TListItemInfo> infos);

    const ListEntry* Find(EntryId id) const;
    ListEntry* Find(EntryId id);
    std::optional<std::size_t> IndexOf(EntryId id) const;

    void Remove(EntryId id);
    // One pass over the list, whatever the number of entries removed.
    void RemoveIf(const std::function<bool(const ListEntry&)>& doomed);
    void RemoveSelected();
    void Clear();
    // Takes over the entries of `other` (a list just read from a file), with
    // new ids, so no id handed out for the old entries finds a new one.
    void ReplaceWith(WallpaperList&& other);

    std::size_t SelectedCount() const;
    std::vector<EntryId> SelectedIds() const;

    // At most one; null for none. The observer must outlive the list or be
    // unset first.
    void SetObserver(ListObserver* observer) { m_observer = observer; }

private:
    EntryId AppendUntold(ListEntry entry);

    std::vector<ListEntry> m_entries;
    EntryId m_nextId = 1;
    ListObserver* m_observer = nullptr;
};
