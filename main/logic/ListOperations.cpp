#include "main/logic/ListOperations.h"

#include "common/ListFile.h"
#include "common/Settings.h"
#include "common/TextCase.h"
#include "main/logic/MainSettings.h"
#include "main/logic/PictureSearch.h"
#include "main/logic/TextLookup.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/PathParts.h"
#include "platform/ini/IniFile.h"
#include "platform/registry/Registry.h"
#include "platform/system/Paths.h"
#include "platform/text/AsciiCase.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <unordered_map>

namespace {

// Applies the states and resumes redrawing on the way out, also when the
// operation fails halfway.
class ListUpdate {
public:
    template <class StatesFunction>
    ListUpdate(ListWindow& window, StatesFunction states)
        : m_window(window)
        , m_states(std::move(states))
    {
        m_window.BeginListUpdate();
    }
    // Nothing leaves: a destructor that throws while a failure (running out
    // of memory, say) unwinds through it ends the program. The states are
    // best effort; redrawing always resumes.
    ~ListUpdate()
    {
        try {
            m_window.ApplyListCommandStates(m_states());
        } catch (...) {
        }
        try {
            m_window.EndListUpdate();
        } catch (...) {
        }
    }
    ListUpdate(const ListUpdate&) = delete;
    ListUpdate& operator=(const ListUpdate&) = delete;

private:
    ListWindow& m_window;
    std::function<ListCommandStates()> m_states;
};

bool FolderPartExists(const std::string& path)
{
    const std::string_view folder = platform::FolderPart(path);
    if (folder.empty())
        return false;
    std::error_code ignored;
    return std::filesystem::is_directory(std::string(folder), ignored);
}

// ON-DISK: Registry.ini, Software\\Vistrello: the list an end saved aside,
// which the next start names once.
constexpr std::string_view kUnsavedListValue = "UnsavedList";

// Any directory entry, a dangling or looping link included: a name that
// holds something the user made is not ours to replace unread.
bool NameTaken(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

} // namespace

ListOperations::ListOperations(WallpaperList& list, ListWindow& window, platform::IniFile& settingsFile,
    const TextLookup& text, std::string systemFolder)
    : m_list(list)
    , m_window(window)
    , m_settings(settingsFile)
    , m_text(text)
    , m_systemFolder(std::move(systemFolder))
{
}

std::vector<std::string> ListOperations::AddFiles(std::vector<std::string> paths)
{
    const ListUpdate update(m_window, [this] {
        const std::size_t count = m_list.Count();
        // Clear non existing follows the list too: an added entry may be one to prune.
        return ListCommandStates{count, m_list.SelectedCount() == 1 && count > 0, count > 0, count > 0};
    });

    // Each listed entry drops the first given path equal to it (letter case
    // ignored), so a path given twice and not listed yet is added twice: per
    // folded path, as many of the first given ones go as there are listed.
    // An empty list (the common case of a large add) drops nothing.
    if (!m_list.Empty()) {
        std::unordered_map<std::string, std::size_t> listed;
        listed.reserve(m_list.Count());
        for (const auto& entry : m_list.Entries())
            ++listed[FoldCase(entry.Info.FullPath)];
        std::size_t kept = 0;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const auto it = listed.find(FoldCase(paths[i]));
            if (it != listed.end() && it->second > 0) {
                --it->second;
                continue;
            }
            if (kept != i)
                paths[kept] = std::move(paths[i]);
            ++kept;
        }
        paths.resize(kept);
    }

    std::vector<TListItemInfo> infos;
    infos.reserve(paths.size());
    for (const auto& path : paths)
        infos.push_back(TListItemInfo{std::string(platform::NamePart(path)), path, {}});
    if (!infos.empty())
        Changed();
    m_list.AppendAll(std::move(infos));
    return paths;
}

std::vector<std::string> ListOperations::AddFolder(const std::string& folder)
{
    return AddFiles(*FindPictures(folder));
}

ListCommandStates ListOperations::RemovalStates() const
{
    const std::size_t count = m_list.Count();
    return ListCommandStates{count, m_list.SelectedCount() == 1, count > 0, std::nullopt};
}

void ListOperations::DeleteSelected()
{
    const ListUpdate update(m_window, [this] { return RemovalStates(); });
    if (m_list.SelectedCount() == 0)
        return;
    m_list.RemoveSelected();
    Changed();
    if (!m_list.Empty())
        m_window.FocusList();
}

std::string ListOperations::ClearAllQuestion() const
{
    const std::size_t count = m_list.Count();
    if (count == 0)
        return {};
    if (count == 1)
        return m_text.TranslateText("Remove the 1 entry from the list? The picture file stays on disk.", kMainForm);
    std::string question
        = m_text.TranslateText("Remove all %d entries from the list? The picture files stay on disk.", kMainForm);
    if (const auto at = question.find("%d"); at != std::string::npos)
        question.replace(at, 2, std::to_string(count));
    return question;
}

void ListOperations::ClearAll()
{
    const ListUpdate update(m_window, [this] { return RemovalStates(); });
    if (!m_list.Empty())
        Changed();
    m_list.Clear();
}

void ListOperations::ClearNonExisting()
{
    const ListUpdate update(m_window, [this] { return RemovalStates(); });
    const std::size_t before = m_list.Count();
    m_list.RemoveIf([](const ListEntry& entry) { return !platform::IsRegularFile(entry.Info.FullPath); });
    if (m_list.Count() != before)
        Changed();
}

std::string ListOperations::DeleteCurrentWallpaperQuestion(const std::string& currentWallpaperFile) const
{
    const auto& entries = m_list.Entries();
    const bool listed = std::any_of(entries.begin(), entries.end(),
        [&](const auto& entry) { return platform::EqualsIgnoringAsciiCase(entry.Info.FullPath, currentWallpaperFile); });
    if (!listed)
        return {};
    return m_text.TranslateText(
               "Remove the current wallpaper from the list? The picture file stays on disk.", kMainForm)
        + "\n\n" + currentWallpaperFile;
}

void ListOperations::DeleteCurrentWallpaper(const std::string& currentWallpaperFile)
{
    for (const auto& entry : m_list.Entries()) {
        if (platform::EqualsIgnoringAsciiCase(entry.Info.FullPath, currentWallpaperFile)) {
            m_list.Remove(entry.Id());
            Changed();
            break;
        }
    }
    m_window.ApplyListCommandStates(RemovalStates());
}

void ListOperations::LoadList(const std::string& path, MainSettingsStore& settings)
{
    // The commands follow the list read in, as after any other change of it.
    const ListUpdate update(m_window, [this] {
        const std::size_t count = m_list.Count();
        return ListCommandStates{count, count > 0 && m_list.SelectedCount() >= 1, {}, count > 0};
    });
    m_lastLoadIncomplete = true;
    m_changedSinceLoad = false;
    ++m_listVersion;
    // A name that holds no readable file (a looping or dangling link) is
    // opened all the same, so its error is shown.
    if (!NameTaken(path)) {
        m_list.Clear();
        return;
    }
    // Read aside and handed over in one piece, so a view follows one reset.
    WallpaperList loaded;
    bool saveImage = settings.Values().SaveImage;
    const auto handOver = [&] {
        m_list.ReplaceWith(std::move(loaded));
        settings.SetSaveImage(saveImage);
    };
    std::size_t damaged = 0;
    try {
        damaged = LoadListFile(path, loaded, saveImage);
    } catch (const std::bad_alloc&) {
        // Entries are read while bytes remain, so only a file far larger
        // than any real list gets here. What was read goes first, to give
        // the memory back; the file stays unread and is never saved over.
        {
            const WallpaperList dropped(std::move(loaded));
        }
        m_list.Clear();
        throw ListFileError("Not enough memory to load the list \"" + path + "\".", path);
    } catch (const std::exception&) {
        handOver();
        throw;
    }
    handOver();
    Settings::Write(m_settings, Settings::List, path);
    // Damaged entries are listed with what was whole; the file keeps the rest of their bytes.
    m_lastLoadIncomplete = damaged > 0;
}

void ListOperations::WriteListTo(const std::string& path, const MainSettings& settings)
{
    try {
        const std::uint16_t newRowHeight = settings.ShowImages ? 85 : 17;
        WriteListFile(path, m_list, ListFileWriteOptions{settings.SaveImage, newRowHeight});
    } catch (const platform::FileWriteError& error) {
        const int reason = error.Error();
        throw ListSaveError("Unable to write to " + path + (reason != 0 ? " (" + std::string(std::strerror(reason)) + ")" : ""));
    }
    m_lastLoadIncomplete = false;
    m_changedSinceLoad = false;
}

void ListOperations::SaveList(const std::string& path, const MainSettings& settings)
{
    struct CaptionRestore {
        ListWindow& window;
        std::string caption;
        ~CaptionRestore()
        {
            try {
                window.SetCaption(caption);
            } catch (...) {
                // Never out of a destructor; the countdown sets the caption again.
            }
        }
    } restore{m_window, m_window.Caption()};
    m_window.SetCaption(m_text.TranslateText("Saving FileList...", kMainForm));

    const auto save = PrepareSave(path, settings);
    save->Write();
    FinishSave(*save, settings);
}

void ListSave::Write()
{
    const std::lock_guard lock(m_sequence->Mutex);
    if (m_sequence->LastWritten > m_order || !m_folderExists)
        return;
    // Also when this write fails: what an earlier save holds is older still.
    m_sequence->LastWritten = m_order;
    try {
        WriteListFile(m_path, m_entries, m_options);
        m_outcome = Outcome::Written;
    } catch (const platform::FileWriteError& error) {
        const int reason = error.Error();
        m_outcome = Outcome::Failed;
        m_error = "Unable to write to " + m_path + (reason != 0 ? " (" + std::string(std::strerror(reason)) + ")" : "");
    } catch (const std::exception& error) {
        m_outcome = Outcome::Failed;
        m_error = "Unable to write to " + m_path + " (" + error.what() + ")";
    }
}

std::shared_ptr<ListSave> ListOperations::PrepareSave(const std::string& path, const MainSettings& settings)
{
    auto save = std::make_shared<ListSave>();
    save->m_sequence = m_saves;
    save->m_order = ++m_savesPrepared;
    save->m_listVersion = m_listVersion;
    save->m_path = path;
    save->m_folderExists = FolderPartExists(path);
    save->m_options = ListFileWriteOptions{settings.SaveImage, static_cast<std::uint16_t>(settings.ShowImages ? 85 : 17)};
    save->m_thumbnailsBefore.reserve(m_list.Count());
    for (const ListEntry& entry : m_list.Entries()) {
        save->m_entries.Append(entry);
        save->m_thumbnailsBefore.push_back(entry.Info.Thumbnail);
    }
    return save;
}

void ListOperations::FinishSave(ListSave& save, const MainSettings& settings)
{
    // The list file is written by now: a Settings.ini that cannot be written
    // (a full or read-only disk) does not undo that; its error comes after.
    platform::IniBatch bookkeeping;
    Settings::Write(bookkeeping, Settings::CurrIndex, settings.CurrIndex);
    switch (save.m_outcome) {
    case ListSave::Outcome::NotWritten:
        m_settings.Write(bookkeeping);
        return;
    case ListSave::Outcome::Failed:
        Settings::Write(bookkeeping, Settings::List, "");
        Settings::Write(bookkeeping, Settings::StoredList, save.m_path);
        try {
            m_settings.Write(bookkeeping);
        } catch (const platform::IniWriteError&) {
            // The list's own failure is the one to tell.
        }
        throw ListSaveError(save.m_error);
    case ListSave::Outcome::Written: break;
    }
    Settings::Write(bookkeeping, Settings::List, save.m_path);
    if (save.m_listVersion == m_listVersion) {
        m_lastLoadIncomplete = false;
        m_changedSinceLoad = false;
        // The entries take what the write gave them: the thumbnails now lie in
        // the new file (one made again meanwhile stays), and rows not yet shown
        // have the height they were written with.
        for (std::size_t i = 0; i < m_list.Count(); ++i) {
            ListEntry& entry = m_list.At(i);
            const ListEntry& written = save.m_entries.At(i);
            if (entry.Info.Thumbnail.SameAs(save.m_thumbnailsBefore[i]))
                entry.Info.Thumbnail = written.Info.Thumbnail;
            if (!entry.Initialised()) {
                entry.RowHeight = written.RowHeight;
                entry.RowState |= ListEntry::kInitialised;
            }
        }
    }
    m_settings.Write(bookkeeping);
}

std::optional<std::string> ListOperations::UnattendedSaveTarget() const
{
    if (!m_changedSinceLoad)
        return std::nullopt;
    const std::string target = CloseTarget();
    if (target.empty() || (m_lastLoadIncomplete && NameTaken(target)))
        return std::nullopt;
    return target;
}

void ListOperations::Changed()
{
    m_changedSinceLoad = true;
    ++m_listVersion;
}

std::string ListOperations::StartLoadFailureText(const ListFileError& error) const
{
    std::string reason = m_text.TranslateText(error.what(), kMainForm);
    if (error.File().empty())
        return reason;
    std::string text = m_text.TranslateText("The list %1 could not be read:", kMainForm);
    if (const auto at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, "\"" + error.File() + "\"");
    return text + "\n" + reason;
}

std::string ListOperations::ListPathAtStart() const
{
    const std::string listed = m_settings.ReadString(Settings::List.section, Settings::List.name,
        Settings::ListPathDefault(m_systemFolder));
    if (!listed.empty())
        return listed;
    return Settings::Read(m_settings, Settings::StoredList, Settings::Reader::Main);
}

bool ListOperations::SaveReplacesUnreadList(const std::string& path) const
{
    return m_lastLoadIncomplete && NameTaken(path);
}

std::string ListOperations::CloseTarget() const
{
    return m_settings.ReadString(Settings::List.section, Settings::List.name, Settings::ListPathDefault(m_systemFolder));
}

ListOperations::CloseSave ListOperations::SaveListOnClose(const MainSettings& settings)
{
    if (m_lastLoadIncomplete && NameTaken(CloseTarget())) {
        // The stored list was never read in full: keep it rather than write
        // what is in memory over it.
        try {
            Settings::Write(m_settings, Settings::CurrIndex, settings.CurrIndex);
        } catch (const platform::IniWriteError&) {
            // Edits still go where the caller saves them.
            if (!m_changedSinceLoad)
                throw;
        }
        return m_changedSinceLoad ? CloseSave::AskWhere : CloseSave::KeptStored;
    }
    SaveList(CloseTarget(), settings);
    return CloseSave::Saved;
}

std::string ListOperations::SaveListAside(const MainSettings& settings)
{
    const std::string target = CloseTarget();
    std::string beside(platform::FolderPart(target));
    if (beside.empty())
        beside = m_systemFolder;
    std::string stem(platform::NamePart(target));
    if (const auto dot = stem.rfind('.'); dot != std::string::npos && dot > 0)
        stem.resize(dot);
    if (stem.empty())
        stem = std::string(Settings::kDefaultListName.substr(0, Settings::kDefaultListName.rfind('.')));

    // Beside the list, else in the home folder: the list's disk may be the
    // one that is full or read-only.
    std::vector<std::string> folders {beside};
    if (const std::string home = platform::HomeFolder() + "/"; home != beside)
        folders.push_back(home);
    std::optional<ListSaveError> firstFailure;
    for (const std::string& folder : folders) {
        std::string aside = folder + stem + " (unsaved).vrl";
        for (int n = 2; NameTaken(aside); ++n)
            aside = folder + stem + " (unsaved " + std::to_string(n) + ").vrl";
        try {
            WriteListTo(aside, settings);
        } catch (const ListSaveError& error) {
            if (!firstFailure)
                firstFailure = error;
            continue;
        }
        // The next start loads it where Settings.ini can say so, and tells
        // where it is either way.
        try {
            platform::IniBatch batch;
            Settings::Write(batch, Settings::CurrIndex, settings.CurrIndex);
            Settings::Write(batch, Settings::List, aside);
            m_settings.Write(batch);
        } catch (const platform::IniWriteError&) {
        }
        if (auto key = platform::RegistryKey::Open(platform::kVistrelloKey, true))
            key->WriteString(kUnsavedListValue, aside);
        return aside;
    }
    throw *firstFailure;
}

std::optional<std::string> ListOperations::TakeUnsavedListNotice()
{
    auto key = platform::RegistryKey::Open(platform::kVistrelloKey, false);
    const std::optional<std::string> aside = key ? key->ReadString(kUnsavedListValue) : std::nullopt;
    if (!aside)
        return std::nullopt;
    key->DeleteValue(kUnsavedListValue);
    if (aside->empty() || !NameTaken(*aside))
        return std::nullopt;
    return aside;
}
