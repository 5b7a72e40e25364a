#pragma once
// What the main window does to its wallpaper list: adding files and folders,
// the removal commands, and loading and saving the list file with the "List"
// and "CurrIndex" bookkeeping in Settings.ini. The window plugs in through
// ListWindow; everything here runs on the UI thread.

#include "common/ListFile.h"
#include "common/WallpaperList.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class IniFile;
}
class ListFileError;
class TextLookup;
struct MainSettings;
class MainSettingsStore;

// The command states an operation leaves behind; nullopt: left as it was.
struct ListCommandStates {
    std::size_t Count = 0; // lblFiles1
    // actDelete1; actSetAsWallPaper1, miSetaswallpaper1 and actEditImage1 follow it.
    std::optional<bool> DeleteEnabled;
    std::optional<bool> ClearNonExistingEnabled; // actClearNonExisting1
    std::optional<bool> CycleEnabled;            // btnCycle1
    friend bool operator==(const ListCommandStates&, const ListCommandStates&) = default;
};

// A list file that could not be written; the message names the file and the reason.
class ListSaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ListWindow {
public:
    virtual ~ListWindow() = default;
    // Redrawing of the list view is suspended between the two; they pair up
    // even when the operation fails.
    virtual void BeginListUpdate() = 0;
    virtual void EndListUpdate() = 0;
    virtual void ApplyListCommandStates(const ListCommandStates& states) = 0;
    // Keyboard focus to the list; a failure is ignored.
    virtual void FocusList() = 0;
    virtual std::string Caption() const = 0;
    // Shown at once (the window repaints before a long save).
    virtual void SetCaption(const std::string& caption) = 0;
};

// One save of the list file, split so the writing can run away from the
// window's thread: ListOperations::PrepareSave takes the entries as they are
// (on the window's thread), Write writes them (on any thread), and
// ListOperations::FinishSave does the bookkeeping (on the window's thread
// again). Of two saves, the one prepared later wins: an earlier one that
// comes to write after it writes nothing, so a slow save never puts an
// older list back over a newer one.
class ListSave {
public:
    // Writes the file (through a temporary file renamed into place), unless
    // a save prepared later has written first or the file's folder is gone.
    // Waits while another save writes.
    void Write();

    const std::string& Path() const { return m_path; }

private:
    friend class ListOperations;
    // Shared by every save of one list, whichever thread writes it.
    struct Sequence {
        std::mutex Mutex;
        std::uint64_t LastWritten = 0;
    };
    enum class Outcome { NotWritten, Written, Failed };

    std::shared_ptr<Sequence> m_sequence;
    std::uint64_t m_order = 0;
    std::uint64_t m_listVersion = 0; // ListOperations' m_listVersion when prepared
    std::string m_path;
    bool m_folderExists = false;
    WallpaperList m_entries;
    // Each entry's thumbnail before the write, to tell whether the window's
    // entry still holds it afterwards.
    std::vector<ListThumbnail> m_thumbnailsBefore;
    ListFileWriteOptions m_options;
    Outcome m_outcome = Outcome::NotWritten;
    std::string m_error;
};

class ListOperations {
public:
    ListOperations(WallpaperList& list, ListWindow& window, platform::IniFile& settingsFile, const TextLookup& text,
        std::string systemFolder);

    // Appends `paths` in order, after dropping from them one match (letter
    // case ignored) per entry already listed. Returns what was appended.
    std::vector<std::string> AddFiles(std::vector<std::string> paths);
    // FindPictures(folder), then AddFiles, all on this thread.
    std::vector<std::string> AddFolder(const std::string& folder);

    void DeleteSelected();
    // The question Clear All asks first, naming the count; empty when the
    // list is empty (nothing to lose, nothing to ask).
    std::string ClearAllQuestion() const;
    void ClearAll();
    void ClearNonExisting();
    // Removes the first entry whose FullPath is the current wallpaper file
    // (ASCII letter case ignored); the file itself stays.
    void DeleteCurrentWallpaper(const std::string& currentWallpaperFile);
    // The question Delete current wallpaper asks first, naming the file;
    // empty when it is not listed (nothing to remove, nothing to ask).
    std::string DeleteCurrentWallpaperQuestion(const std::string& currentWallpaperFile) const;

    // The list half of LoadSettingsAndList: clears the list and reads the
    // file when the name exists ("List" = path on success; a looping or
    // dangling link fails as a file that cannot be opened). Sets SaveImage to the
    // file's thumbnail flag. Rethrows ListFileError after showing the count,
    // with the list as far as it was read.
    void LoadList(const std::string& path, MainSettingsStore& settings);

    // Writes the list file when the path's folder exists, then "CurrIndex"
    // and "List" = path. The caption shows "Saving FileList..." meanwhile. A
    // failed write leaves the old file, empties "List" (so hiding the window
    // asks to save), records the path as "StoredList" and throws
    // ListSaveError. A list written where Settings.ini cannot follow (a
    // full or read-only System folder) is saved all the same, and the
    // settings' IniWriteError is thrown after it.
    void SaveList(const std::string& path, const MainSettings& settings);
    // SaveList in its three steps (see ListSave), without the caption: the
    // entries are copied now, their thumbnails' bytes are not.
    std::shared_ptr<ListSave> PrepareSave(const std::string& path, const MainSettings& settings);
    // Writes "CurrIndex" and, after a save that wrote, "List" = its path;
    // when the list has not changed since it was prepared, the list counts as
    // saved and its thumbnails are read from the new file from then on. After
    // a failed write as SaveList: throws ListSaveError.
    void FinishSave(ListSave& save, const MainSettings& settings);
    // Where a save that asks nobody stores the changed list: the file "List"
    // names (default Files.vrl in the System folder). nullopt when nothing
    // changed since the last load or save, when a failed save emptied "List",
    // or when that file was not read in full (the close asks where instead).
    std::optional<std::string> UnattendedSaveTarget() const;
    // What the box at start says when the list could not be read: which
    // file, and why (translated).
    std::string StartLoadFailureText(const ListFileError& error) const;
    // The list file start-up loads: "List" (default Files.vrl in the System
    // folder); while a failed save has emptied it, the file that save left in place.
    std::string ListPathAtStart() const;
    // Whether saving to `path` would replace a file with a list that does not
    // stand for a stored one (the last load failed or found no file): the
    // user is asked first, and the default answer keeps the file.
    bool SaveReplacesUnreadList(const std::string& path) const;
    // What the close request's save did.
    enum class CloseSave {
        Saved, // to "List", or to Files.vrl in the System folder without a "List" key
        KeptStored, // the last load did not read that file in full: it stays as it was
        AskWhere, // as KeptStored, but the list was changed since: the user picks a file
    };
    // CurrIndex is written in every case.
    CloseSave SaveListOnClose(const MainSettings& settings);
    // For an end that cannot ask (a termination signal, the session ending)
    // with edits the list's file cannot take (it was not read in full, or
    // its save failed): saves the list beside that file under a free name
    // ("Files (unsaved).vrl", then "Files (unsaved 2).vrl", ...), or in the
    // home folder where that fails. "List" names it where Settings.ini can
    // be written, and the next start is told of it (TakeUnsavedListNotice).
    // Returns that path; throws the first ListSaveError when no place took it.
    std::string SaveListAside(const MainSettings& settings);
    // At start: the list an earlier end saved aside, told of once; nullopt
    // when there is none (or it is gone).
    std::optional<std::string> TakeUnsavedListNotice();

    // True after a load that failed, found no file or met damaged entries, until a load or a save
    // of the list succeeds: the list in memory does not stand for a stored list.
    bool LastLoadIncomplete() const { return m_lastLoadIncomplete; }
    // Entries were added or removed since the last load or save.
    bool ChangedSinceLoad() const { return m_changedSinceLoad; }
    // Loading another list would drop entries stored nowhere: the user is asked first.
    bool LoadDropsUnsavedChanges() const { return m_changedSinceLoad && !m_list.Empty(); }

private:
    ListCommandStates RemovalStates() const;
    // The entries changed: they are no longer what was loaded or saved.
    void Changed();
    // The list file alone, without the bookkeeping in Settings.ini; the
    // list then stands for that file. Throws ListSaveError naming the file
    // and the reason.
    void WriteListTo(const std::string& path, const MainSettings& settings);
    std::string CloseTarget() const;

    WallpaperList& m_list;
    ListWindow& m_window;
    platform::IniFile& m_settings;
    const TextLookup& m_text;
    std::string m_systemFolder;
    bool m_lastLoadIncomplete = false;
    bool m_changedSinceLoad = false;
    // Counts every change of the entries: a save knows whether it still
    // stands for the list once it has written.
    std::uint64_t m_listVersion = 0;
    std::shared_ptr<ListSave::Sequence> m_saves = std::make_shared<ListSave::Sequence>();
    std::uint64_t m_savesPrepared = 0;
};
