/*
 * Checks what happens to the wallpaper list as it is edited, saved, loaded and closed, against
 * real files in a temporary system folder and a window that only records. Edits go through the
 * operations object, which updates the list and then tells the window the new command states. Much
 * of the rest guards one rule: a stored list that was not read in full is not written over when
 * the program closes, and edits made after such a load are still not lost. For that the operations
 * object remembers how the last load went and whether the list has changed since, so the order of
 * load, edit and save within a test matters. Failures are provoked with damaged bytes, permission
 * bits, links and a memory limit.
 */
#include "main/logic/ListOperations.h"

#include "common/ListFile.h"
#include "main/logic/MainSettings.h"
#include "main/logic/TextLookup.h"
#include "platform/ini/IniFile.h"
#include "tests/support/Lists.h"
#include "tests/support/Privileges.h"
#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testsupport::MakeFolder;
using testsupport::ReadFile;
using testsupport::WriteFile;

// Keeps what the operations tell the window. The tests mostly look at the last entry of states,
// since one test performs several operations.
struct RecordingWindow : ListWindow {
    // Counts begun updates less ended ones. It must be back at 0 after an operation, also after
    // one that failed, or a real window would stay frozen.
    int updatesOpen = 0;
    std::vector<ListCommandStates> states;
    int focusCalls = 0;
    std::string caption = "Vistrello";
    std::vector<std::string> captionsShown;

    void BeginListUpdate() override { ++updatesOpen; }
    void EndListUpdate() override { --updatesOpen; }
    void ApplyListCommandStates(const ListCommandStates& s) override { states.push_back(s); }
    void FocusList() override { ++focusCalls; }
    std::string Caption() const override { return caption; }
    // Stores the text as well as logging it, so that code which reads the caption first can put it
    // back, and the log shows both steps.
    void SetCaption(const std::string& c) override
    {
        caption = c;
        captionsShown.push_back(c);
    }
};

class ListOperationsTest : public testing::Test {
protected:
    // Declared first because the members below build their paths from it. Members are initialised
    // in order of declaration, so ini, text, list and window also have to stand before ops, and
    // effects before store.
    std::string system = MakeFolder("System");
    platform::IniFile ini{system + "Settings.ini"};
    TextLookup text{system};
    WallpaperList list;
    RecordingWindow window;
    ListOperations ops{list, window, ini, text, system};
    MainSettings settings;
    struct NoEffects : SettingsEffects {
        void DisableCyclingApplied(bool) override {}
        void ShowTrayApplied(bool) override {}
        void IntervalApplied(int) override {}
        void StartDelayRequested() override {}
    } effects;
    MainSettingsStore store{ini, effects};

    std::vector<std::string> Paths() const
    {
        std::vector<std::string> out;
        for (const auto& e : list.Entries())
            out.push_back(e.Info.FullPath);
        return out;
    }
    std::vector<std::string> Add(std::vector<std::string> paths) { return ops.AddFiles(std::move(paths)); }
    // The default tells a missing key from an empty one. The difference counts after a failed
    // save, which leaves the key present but empty.
    std::string ListKey() const { return ini.ReadString("Options", "List", "<absent>"); }
};

// Each listed entry can cancel one given path, not several. With a.jpg listed once and given
// twice, the first takes the match and the second is appended; with nothing listed, both are
// appended, as given paths are not compared with each other.
TEST_F(ListOperationsTest, AddFilesDropsOneListedMatchPerEntryIgnoringCase)
{
    const struct {
        const char* what;
        std::vector<std::string> listed, given, appended;
    } cases[] = {
        {"other letter case", {"/p/a.jpg"}, {"/P/A.JPG"}, {}},
        {"non-ASCII letters", {"/p/\xc3\xa9t\xc3\xa9.jpg"}, {"/p/\xc3\x89T\xc3\x89.jpg"}, {}},
        {"given twice, not listed", {}, {"/p/a.jpg", "/p/a.jpg"}, {"/p/a.jpg", "/p/a.jpg"}},
        {"given twice, listed once", {"/p/a.jpg"}, {"/p/a.jpg", "/P/a.jpg"}, {"/P/a.jpg"}},
        {"listed twice, given once", {"/p/a.jpg", "/p/A.jpg"}, {"/p/a.jpg"}, {}},
        {"order kept", {"/p/b.jpg"}, {"/p/c.jpg", "/p/B.jpg", "/p/a.jpg"}, {"/p/c.jpg", "/p/a.jpg"}},
        {"nothing given", {"/p/a.jpg"}, {}, {}},
    };
    for (const auto& c : cases) {
        list.Clear();
        // Entries are put in directly, past AddFiles, as the matching under test would otherwise
        // already shape the starting list.
        for (const auto& p : c.listed)
            list.Append(TListItemInfo{"", p, {}});
        EXPECT_EQ(ops.AddFiles(c.given), c.appended) << c.what;
        std::vector<std::string> expected = c.listed;
        expected.insert(expected.end(), c.appended.begin(), c.appended.end());
        EXPECT_EQ(Paths(), expected) << c.what;
        // The count is refreshed also when nothing was added.
        EXPECT_EQ(window.states.back().Count, expected.size()) << c.what;
    }
    EXPECT_EQ(window.updatesOpen, 0);
}

TEST_F(ListOperationsTest, AddFilesSetsEntriesAndStates)
{
    EXPECT_EQ(Add({"/p/one.jpg", "/p/two.png", "nofolder.bmp"}),
        (std::vector<std::string>{"/p/one.jpg", "/p/two.png", "nofolder.bmp"}));
    EXPECT_EQ(list.At(1).Info.FileName, "two.png");
    // A path without a slash is its own file name.
    EXPECT_EQ(list.At(2).Info.FileName, "nofolder.bmp");
    EXPECT_TRUE(list.At(0).Info.Thumbnail.Empty());
    // The values are the count, whether an entry is selected, and two states that are true here
    // because the list is not empty; the empty list further down turns both off.
    EXPECT_EQ(window.states.back(), (ListCommandStates{3, false, true, true}));

    list.At(0).SetSelected(true);
    Add({"/p/three.jpg"});
    EXPECT_EQ(window.states.back(), (ListCommandStates{4, true, true, true}));

    // Clears the list behind the back of the operations, so the states that follow show that
    // adding nothing still reports the list as it is now.
    list.Clear();
    Add({});
    EXPECT_EQ(window.states.back(), (ListCommandStates{0, false, false, false}));
}

// The folder is gone through once per mask, not once per file: with b.png, a.jpg and sub/c.jpg,
// the jpg round gives a.jpg and sub/c.jpg, and only then the png round gives b.png. The second
// case fixes the order of the masks and shows that x.ico matches none; z.JPG shows that letter
// case does not matter.
TEST_F(ListOperationsTest, AddFolderGroupsByMaskThenTreeOrder)
{
    const struct {
        const char* what;
        std::vector<std::string> files;
        std::vector<std::string> added;
    } cases[] = {
        {"own files, then subfolders, per mask", {"b.png", "a.jpg", "sub/c.jpg"}, {"a.jpg", "sub/c.jpg", "b.png"}},
        {"the masks in order", {"x.bmp", "x.gif", "x.png", "x.heic", "x.jpeg", "x.jpg", "x.ico", "x.webp"},
            {"x.jpg", "x.jpeg", "x.png", "x.bmp", "x.webp", "x.heic", "x.gif"}},
        {"dot folders are not searched", {".cache/a.jpg", "z.JPG", "deep/er/b.bmp"}, {"z.JPG", "deep/er/b.bmp"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The counter gives each case a folder of its own, so files from one case cannot turn up
        // in the next.
        const std::string root = MakeFolder("tree" + std::to_string(n++));
        for (const auto& f : c.files) {
            std::filesystem::create_directories(std::filesystem::path(root + f).parent_path());
            WriteFile(root + f, "");
        }
        list.Clear();
        ops.AddFolder(root);
        std::vector<std::string> expected;
        for (const auto& f : c.added)
            expected.push_back(root + f);
        EXPECT_EQ(Paths(), expected) << c.what;
    }
    // A node without a file-system path adds nothing.
    list.Clear();
    ops.AddFolder("");
    EXPECT_EQ(list.Count(), 0u);
}

TEST_F(ListOperationsTest, DeleteSelectedAndClearAll)
{
    Add({"/1", "/2", "/3", "/4", "/5", "/6", "/7"});
    // Picks two neighbouring pairs and the last entry. Removal shifts later entries down, so a
    // loop that steps on after deleting would skip the second of a pair; only /3 and /6 may stay.
    for (std::size_t i : {0, 1, 3, 4, 6})
        list.At(i).SetSelected(true);
    ops.DeleteSelected();
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/3", "/6"}));
    // The last state is empty here, where AddFiles gave a value: deleting makes no statement about
    // it.
    EXPECT_EQ(window.states.back(), (ListCommandStates{2, false, true, std::nullopt}));
    EXPECT_EQ(window.focusCalls, 1);

    list.At(1).SetSelected(true);
    ops.DeleteSelected();
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/3"}));
    ops.DeleteSelected(); // nothing selected: states only
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/3"}));
    // Still 2: the second deletion gave the focus, the third had nothing to delete and did not.
    EXPECT_EQ(window.focusCalls, 2);

    list.At(0).SetSelected(true);
    ops.DeleteSelected();
    EXPECT_EQ(window.focusCalls, 2) << "no focus to an empty list";
    ops.ClearAll();
    EXPECT_EQ(window.states.back(), (ListCommandStates{0, false, false, std::nullopt}));
    EXPECT_EQ(window.updatesOpen, 0);
}

TEST_F(ListOperationsTest, ClearAllAndLoadAskOnlyWhenEntriesWouldBeLost)
{
    // An empty text means that there is nothing to ask. The other two cases differ in wording,
    // with the singular for one entry.
    EXPECT_EQ(ops.ClearAllQuestion(), "");
    Add({"/p/a.jpg"});
    EXPECT_EQ(ops.ClearAllQuestion(), "Remove the 1 entry from the list? The picture file stays on disk.");
    Add({"/p/b.jpg", "/p/c.jpg"});
    EXPECT_EQ(ops.ClearAllQuestion(), "Remove all 3 entries from the list? The picture files stay on disk.");

    const std::string path = system + "Files.vrl";
    const struct {
        const char* what;
        std::function<void()> edit;
        bool asks;
    } cases[] = {
        {"just saved", [] {}, false},
        {"added", [&] { Add({"/p/d.jpg"}); }, true},
        {"adding what is listed", [&] { Add({"/P/A.JPG"}); }, false},
        {"removed", [&] { list.At(0).SetSelected(true); ops.DeleteSelected(); }, true},
        {"cleared: nothing left to lose", [&] { ops.ClearAll(); }, false},
    };
    for (const auto& c : cases) {
        // Each case starts from the same two entries freshly saved, so whether a question is due
        // depends on the edit alone.
        list.Clear();
        Add({"/p/a.jpg", "/p/b.jpg"});
        ops.SaveList(path, settings);
        c.edit();
        EXPECT_EQ(ops.LoadDropsUnsavedChanges(), c.asks) << c.what;
        ops.LoadList(path, store);
        // The load sets a new baseline: whatever the edit was, the list now equals the file.
        EXPECT_FALSE(ops.LoadDropsUnsavedChanges()) << c.what;
    }
}

TEST_F(ListOperationsTest, ClearNonExistingRemovesNeighbouringMissingFiles)
{
    const std::string folder = MakeFolder("pics");
    WriteFile(folder + "keep1.jpg", "");
    WriteFile(folder + "keep2.jpg", "");
    // A folder with a picture's name exists on disk but is no picture file, so its entry has to go
    // as well.
    std::filesystem::create_directories(folder + "folder.jpg");
    // Three entries to be removed stand next to each other between the two kept ones, and one
    // stands at the very end, the places where an index shifted by a removal goes wrong.
    Add({folder + "gone1.jpg", folder + "keep1.jpg", folder + "gone2.jpg", folder + "gone3.jpg", folder + "folder.jpg",
        folder + "keep2.jpg", folder + "typed-but-never-there.jpg"});
    ops.ClearNonExisting();
    EXPECT_EQ(Paths(), (std::vector<std::string>{folder + "keep1.jpg", folder + "keep2.jpg"}));
    EXPECT_EQ(window.states.back(), (ListCommandStates{2, false, true, std::nullopt}));
}

// The comparison ignores case, so both Cur.jpg and cur.jpg match; the earlier one goes and the
// later one stays.
TEST_F(ListOperationsTest, DeleteCurrentWallpaperRemovesOnlyTheFirstMatch)
{
    Add({"/p/a.jpg", "/p/Cur.jpg", "/p/b.jpg", "/p/cur.jpg"});
    ops.DeleteCurrentWallpaper("/P/CUR.JPG");
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/p/a.jpg", "/p/b.jpg", "/p/cur.jpg"}));
    EXPECT_EQ(window.states.back(), (ListCommandStates{3, false, true, std::nullopt}));
    // Neither an empty path nor one that is not listed may take an entry with it.
    for (const char* current : {"", "/p/none.jpg"}) {
        ops.DeleteCurrentWallpaper(current);
        EXPECT_EQ(list.Count(), 3u) << current;
        EXPECT_EQ(window.states.back().Count, 3u);
    }
}

TEST_F(ListOperationsTest, SaveListWritesIndexFileAndListKey)
{
    Add({"/p/a.jpg"});
    settings.CurrIndex = 7;
    settings.SaveImage = false;
    settings.ShowImages = true;
    const std::string path = system + "Mine.vrl";
    ops.SaveList(path, settings);
    EXPECT_EQ(ini.ReadString("Options", "CurrIndex", ""), "7");
    EXPECT_EQ(ListKey(), path);
    // The caption is changed for the time of the save and then restored to what it was before.
    EXPECT_EQ(window.captionsShown, (std::vector<std::string>{"Saving FileList...", "Vistrello"}));
    EXPECT_EQ(list.At(0).RowHeight, 85) << "a row written before it was shown is prepared as the view would";
    // Comes to 79 bytes for this one entry. A change in the layout of the file shows here even if
    // reading and writing still agree with each other.
    EXPECT_EQ(ReadFile(path).size(), 16u + 41 + 9 + 5 + 8);

    // A folder that does not exist: only CurrIndex, "List" unchanged.
    settings.CurrIndex = 2;
    // The second path is a bare name without any folder and is refused like the missing one.
    // Neither throws; the index is saved all the same.
    for (const std::string& bad : {system + "missing/x.vrl", std::string("Files.vrl")}) {
        ops.SaveList(bad, settings);
        EXPECT_EQ(ini.ReadString("Options", "CurrIndex", ""), "2");
        EXPECT_EQ(ListKey(), path) << bad;
        EXPECT_FALSE(std::filesystem::exists(bad));
    }
}

TEST_F(ListOperationsTest, FailedSaveReportsFileAndReasonAndKeepsTheOldFileReachable)
{
    const std::string folder = MakeFolder("locked");
    const std::string path = folder + "Files.vrl";
    WriteFile(path, "previous list");
    ini.WriteString("Options", "List", path);
    // Gives the save something new to write, so that the old content found afterwards proves the
    // file was left alone.
    Add({"/p/a.jpg"});
    ::chmod(folder.c_str(), 0555);
    std::string message;
    {
        // Permission bits do not hold back a process running as root, so chmod alone would not
        // make the save fail there. The guard ends with the block, before the folder is opened
        // again.
        const testsupport::ScopedFilePermissionsEnforced enforced;
        try {
            ops.SaveList(path, settings);
        } catch (const ListSaveError& error) {
            // Only kept here and compared later, once the folder is writable again, so that it can
            // be cleaned up whatever the outcome.
            message = error.what();
        }
    }
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(message, "Unable to write to " + path + " (Permission denied)");
    // Empty rather than "<absent>": the key was cleared and not removed. The start path checked
    // below must therefore come from elsewhere than this key.
    EXPECT_EQ(ListKey(), "");
    EXPECT_EQ(ReadFile(path), "previous list");
    EXPECT_EQ(window.caption, "Vistrello");
    EXPECT_EQ(ops.ListPathAtStart(), path) << "the next start loads the list the failed save left in place";

    // A later save that works makes "List" lead again.
    ops.SaveList(system + "Other.vrl", settings);
    EXPECT_EQ(ops.ListPathAtStart(), system + "Other.vrl");

    // A write-protected file in a folder open to writes: the reason is the
    // refusal itself, not whatever errno the unwinding left.
    const std::string protectedList = MakeFolder("open") + "Files.vrl";
    // POSIX lets a file be replaced in a writable folder whatever its own mode, so writing a new
    // file and renaming it over this one would succeed. The refusal has to come from a check of
    // the file itself.
    WriteFile(protectedList, "protected list");
    ::chmod(protectedList.c_str(), 0444);
    try {
        ops.SaveList(protectedList, settings);
        ADD_FAILURE() << "a write-protected list was replaced";
    } catch (const ListSaveError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + protectedList + " (Permission denied)");
    }
    EXPECT_EQ(ReadFile(protectedList), "protected list");
}

TEST_F(ListOperationsTest, AListIsSavedSomewhereWhileSettingsIniCannotBeWritten)
{
    using CloseSave = ListOperations::CloseSave;
    const std::string stored = system + "Files.vrl";
    WriteFile(stored, "no list file");
    ini.WriteString("Options", "List", stored);
    // Puts the operations into the state the test needs: the stored list counts as not read, so
    // the entries added next may not go into it.
    EXPECT_THROW(ops.LoadList(stored, store), ListFileError);
    Add({"/p/a.jpg", "/p/b.jpg"});
    const std::string otherDisk = MakeFolder("other-disk") + "Mine.vrl";
    const std::string home = std::string(std::getenv("HOME")) + "/";

    // The System folder refuses writes, as a read-only or full disk does.
    ::chmod(system.c_str(), 0555);
    std::string aside;
    {
        // Three ways to save are tried while Settings.ini cannot be written. Closing can only ask,
        // saving aside finds another folder, and an explicit save elsewhere writes the list before
        // the settings fail.
        const testsupport::ScopedFilePermissionsEnforced enforced;
        EXPECT_EQ(ops.SaveListOnClose(settings), CloseSave::AskWhere) << "the edits are not lost to CurrIndex";
        aside = ops.SaveListAside(settings);
        EXPECT_THROW(ops.SaveList(otherDisk, settings), platform::IniWriteError) << "the settings' failure is told";
    }
    ::chmod(system.c_str(), 0755);

    EXPECT_EQ(testsupport::ReadList(otherDisk), (std::vector<std::string>{"/p/a.jpg", "/p/b.jpg"}));
    // The list did reach the other disk, so it counts as saved although the call threw; otherwise
    // the user would be asked again about edits that are on disk.
    EXPECT_FALSE(ops.ChangedSinceLoad());
    EXPECT_EQ(aside, home + "Files (unsaved).vrl") << "beside the stored list failed: the home folder";
    EXPECT_EQ(testsupport::ReadList(aside), (std::vector<std::string>{"/p/a.jpg", "/p/b.jpg"}));
    EXPECT_EQ(ReadFile(stored), "no list file");
    EXPECT_EQ(ListKey(), stored) << "Settings.ini was left as it was";

    // The next start is told where the edits went, once.
    EXPECT_EQ(ops.TakeUnsavedListNotice(), aside);
    // Taking the notice uses it up, so the second call has nothing to give.
    EXPECT_EQ(ops.TakeUnsavedListNotice(), std::nullopt);
}

TEST_F(ListOperationsTest, TheBoxAtStartNamesTheListThatCouldNotBeRead)
{
    const std::string stored = system + "Files.vrl";
    WriteFile(stored, "no list file");
    try {
        ops.LoadList(stored, store);
        FAIL() << "a damaged list loaded";
    } catch (const ListFileError& error) {
        // The reason is quoted from the error, and the path in front of it tells which file is
        // meant.
        EXPECT_EQ(ops.StartLoadFailureText(error),
            "The list \"" + stored + "\" could not be read:\nUnable to load tree structure, the format is wrong.");
    }
}

// The answer depends on two things: whether the last load was read in full, and whether the file
// to be written exists. Only an incomplete load together with an existing file calls for a
// question.
TEST_F(ListOperationsTest, OnlyAListReadInFullReplacesAnExistingFileWithoutAsking)
{
    const std::string stored = system + "Files.vrl";
    const std::string fresh = system + "New.vrl";
    WriteFile(stored, "no list file");
    EXPECT_THROW(ops.LoadList(stored, store), ListFileError);
    EXPECT_TRUE(ops.SaveReplacesUnreadList(stored));
    EXPECT_FALSE(ops.SaveReplacesUnreadList(fresh)) << "a new file replaces nothing";

    // A name without a file does not throw; it leaves an empty list, and that is no more the
    // content of the stored file than the failed load was.
    ops.LoadList(system + "typo.vrl", store);
    EXPECT_TRUE(ops.SaveReplacesUnreadList(stored)) << "an empty list from a mistyped name";

    Add({"/p/a.jpg"});
    ops.SaveList(fresh, settings);
    // Now a list has been read to its end, so writing it over another file is an ordinary save,
    // even though the stored file is still the damaged one.
    ops.LoadList(fresh, store);
    EXPECT_FALSE(ops.SaveReplacesUnreadList(stored));
}

TEST_F(ListOperationsTest, LoadListReadsFileAndSaveImageFollowsItsFlag)
{
    const std::string path = system + "Other.vrl";
    Add({"/p/a.jpg", "/p/b.jpg"});
    list.At(1).SetSelected(true);
    // Written past the operations, so the flag in the file can differ from the setting. The store
    // is then set to true, and the false found after the load can only come from the file.
    WriteListFile(path, list, {.SaveImage = false, .NewRowHeight = 17});
    store.SetSaveImage(true);
    ops.LoadList(path, store);
    // The list held the same two paths before. Finding two and not four shows that loading
    // replaces the entries instead of adding to them.
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/p/a.jpg", "/p/b.jpg"}));
    EXPECT_TRUE(list.At(1).Selected());
    EXPECT_FALSE(store.Values().SaveImage);
    EXPECT_EQ(ListKey(), path);
    EXPECT_FALSE(ops.LastLoadIncomplete());
    EXPECT_EQ(window.states.back(), (ListCommandStates{2, true, std::nullopt, true})) << "commands follow the list read";

    // A path with no file empties the list and leaves "List" alone.
    ops.LoadList(system + "nothing.vrl", store);
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(ListKey(), path);
    EXPECT_EQ(window.states.back(), (ListCommandStates{0, false, std::nullopt, false}));
    EXPECT_EQ(window.updatesOpen, 0);
}

TEST_F(ListOperationsTest, CloseNeverSavesOverAListThatWasNotReadAndAsksWhereForEdits)
{
    using CloseSave = ListOperations::CloseSave;
    const std::string stored = system + "Files.vrl";
    // The length is given because the text contains zero bytes, at which a plain literal would
    // end. Later checks compare with these 12 bytes to see that the file was left alone.
    WriteFile(stored, std::string("\x45\x20\x56\x00\x54\x00\x07\x00\x20\x00\x46\x20", 12)); // a later version
    ini.WriteString("Options", "List", stored);
    EXPECT_THROW(ops.LoadList(stored, store), ListFileError);
    EXPECT_EQ(window.updatesOpen, 0);
    EXPECT_TRUE(ops.LastLoadIncomplete());
    settings.CurrIndex = 3;
    // Nothing was edited, so there is nothing to lose: closing keeps the stored file and still
    // saves the index.
    EXPECT_EQ(ops.SaveListOnClose(settings), CloseSave::KeptStored);
    EXPECT_EQ(ini.ReadString("Options", "CurrIndex", ""), "3");

    // Edits after such a load are not the stored list either, but must not be lost.
    Add({"/p/new.jpg"});
    EXPECT_TRUE(ops.ChangedSinceLoad());
    EXPECT_EQ(ops.SaveListOnClose(settings), CloseSave::AskWhere);
    EXPECT_EQ(ReadFile(stored).size(), 12u) << "the stored list was written over";

    // The same after loading a file that does not exist while "List" names
    // the stored one; a removal counts as an edit too.
    ops.LoadList(system + "typo.vrl", store);
    EXPECT_EQ(ops.SaveListOnClose(settings), CloseSave::KeptStored);
    Add({"/p/x.jpg", "/p/y.jpg"});
    ops.SaveList(system + "elsewhere.vrl", settings);
    // The save to elsewhere.vrl made the key name that file. It is set back so that the load below
    // again meets a key that names a list it did not read.
    ini.WriteString("Options", "List", stored);
    ops.LoadList(system + "typo.vrl", store);
    Add({"/p/x.jpg"});
    // The entry added a moment ago is removed, which leaves the list as empty as after the load.
    // It must count as changed anyway, so the test is whether edits took place, not whether the
    // content differs.
    list.At(0).SetSelected(true);
    ops.DeleteSelected();
    EXPECT_EQ(ops.SaveListOnClose(settings), CloseSave::AskWhere);
    EXPECT_EQ(ReadFile(stored).size(), 12u);

    // Nobody to ask: the list goes beside the stored one, under a free name.
    Add({"/p/z.jpg"});
    EXPECT_EQ(ops.SaveListAside(settings), system + "Files (unsaved).vrl");
    WriteFile(system + "Files (unsaved 2).vrl", "taken");
    // The first save aside moved the key to its own file, so it is set back to derive the next
    // name from Files.vrl again. The plain name and number 2 exist by then, which leaves 3.
    ini.WriteString("Options", "List", stored);
    EXPECT_EQ(ops.SaveListAside(settings), system + "Files (unsaved 3).vrl");
    EXPECT_EQ(ListKey(), system + "Files (unsaved 3).vrl");
    EXPECT_EQ(ReadFile(stored).size(), 12u);

    // An explicit save is the user's choice; afterwards closing saves again.
    ops.SaveList(stored, settings);
    EXPECT_FALSE(ops.LastLoadIncomplete());
    Add({"/p/y.jpg"});
    EXPECT_EQ(ops.SaveListOnClose(settings), CloseSave::Saved);
    bool flag = false;
    WallpaperList reread;
    LoadListFile(stored, reread, flag);
    // The list had been emptied, then got z.jpg and y.jpg, so two entries show that the second
    // save included the last edit.
    EXPECT_EQ(reread.Count(), 2u);
}

TEST_F(ListOperationsTest, DamagedEntriesAndLinksThatLeadNowhereCountAsNotReadInFull)
{
    using CloseSave = ListOperations::CloseSave;
    settings.CurrIndex = 1;
    // A whole list with one entry whose data was cut short: the entry is
    // listed with what was whole, the file keeps its bytes.
    Add({"/p/a.jpg", "/p/b.jpg"});
    const std::string stored = system + "Files.vrl";
    ops.SaveList(stored, settings);
    std::string bytes = ReadFile(stored);
    const auto pathAt = bytes.find("/p/a.jpg");
    // The next line writes 4 bytes before this position, so the path has to be found first.
    ASSERT_NE(pathAt, std::string::npos);
    // The new value is 127, while "/p/a.jpg" has only 8 bytes. The damage is confined to one
    // entry, and the rest of the file stays readable.
    bytes[pathAt - 4] = '\x7f'; // the path's length runs past its chunk
    WriteFile(stored, bytes);
    ops.LoadList(stored, store);
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_TRUE(ops.LastLoadIncomplete());
    // The load did not throw this time, yet it counts as incomplete: saving would put the
    // shortened entry in place of bytes that may still be recovered.
    EXPECT_EQ(ops.SaveListOnClose(settings), CloseSave::KeptStored);
    EXPECT_EQ(ReadFile(stored), bytes);

    // A link loop and a dangling link given as the list: their error is
    // shown, and the links stay as the user made them.
    const std::string loop = system + "loop.vrl";
    const std::string dangling = system + "dangling.vrl";
    std::filesystem::create_symlink(loop, loop);
    // The target's folder does not exist, so a check that follows links sees no file. It must not
    // pass for the harmless case of a mistyped name, which loads as an empty list without an
    // error.
    std::filesystem::create_symlink(system + "unmounted/Files.vrl", dangling);
    for (const std::string& link : {loop, dangling}) {
        ini.WriteString("Options", "List", link);
        EXPECT_THROW(ops.LoadList(link, store), ListFileError) << link;
        Add({"/p/c.jpg"});
        EXPECT_EQ(ops.SaveListOnClose(settings), CloseSave::AskWhere) << link;
        // Looks at the link itself without following it, so it would fail if a save had put a
        // regular file in its place.
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << link;
    }
}

TEST_F(ListOperationsTest, AWindowFailingUnderAFailedLoadEndsNothingButTheLoad)
{
    // Throws where the load reports its states after a failure. An exception that leaves a
    // destructor during unwinding ends the program through std::terminate, so it has to be caught
    // on the way, and the first error must be the one that arrives.
    struct FailingWindow : RecordingWindow {
        void ApplyListCommandStates(const ListCommandStates&) override { throw std::bad_alloc(); }
    } failing;
    ListOperations failingOps{list, failing, ini, text, system};
    const std::string stored = system + "Files.vrl";
    WriteFile(stored, "no list file");
    // The states fail while the load's error unwinds: that must not end the program.
    EXPECT_THROW(failingOps.LoadList(stored, store), ListFileError);
    EXPECT_EQ(failing.updatesOpen, 0) << "redrawing resumes all the same";
}

// AddressSanitizer reserves terabytes of shadow memory: an address-space
// limit cannot stand for a full memory there.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VISTRELLO_ASAN 1
#endif
#endif
#if !defined(__SANITIZE_ADDRESS__) && !defined(VISTRELLO_ASAN)
// The limit is set in a child process, because it would otherwise weigh on the remaining tests as
// well. The parent learns the outcome from the exit code and then checks that the file kept its
// size.
TEST_F(ListOperationsTest, AListTooLargeForMemoryFailsToLoadAndIsNeverSavedOver)
{
    // Millions of empty entries behind a count of four billion.
    const std::string stored = system + "Files.vrl";
    // Sixteen bytes of header, the last four being the count of 4,294,967,295. Three million
    // entries of 8 bytes follow, about 24 MB, so memory runs out on entries really present and not
    // just on the number claimed.
    std::string bytes("\x45\x20\x56\x00\x54\x00\x02\x00\x20\x00\x46\x20\xff\xff\xff\xff", 16);
    const std::string emptyNode("\x01\x00\x00\x00\x00\x00\x00\x00", 8);
    for (int i = 0; i < 3'000'000; ++i)
        bytes += emptyNode;
    WriteFile(stored, bytes);
    ini.WriteString("Options", "List", stored);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Room for the program and a small list, not for these entries.
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        std::string status = ReadFile("/proc/self/status");
        const auto at = status.find("VmSize:");
        // Skips the 7 characters of "VmSize:"; stoull passes over the blanks that follow. The
        // kernel gives the figure in units of 1024 bytes.
        const rlim_t used = std::stoull(status.substr(at + 7)) * 1024;
        // Leaves 96 MiB above what the process already uses. A fixed total would depend on how
        // large the test program happens to be.
        limit.rlim_cur = used + (96u << 20);
        ::setrlimit(RLIMIT_AS, &limit);
        // Exit codes tell the outcomes apart: 3 if the load returned normally, 0 for the expected
        // error with an emptied list, 4 for that error with entries left over, 2 for any other
        // exception.
        int code = 3;
        try {
            ops.LoadList(stored, store);
        } catch (const ListFileError&) {
            code = list.Empty() ? 0 : 4;
        } catch (...) {
            code = 2;
        }
        // Closing is tried while memory is still limited, the moment at which a remnant of the
        // list could replace the whole one.
        ops.SaveListOnClose(settings);
        // Leaves at once, without running destructors or exit handlers, so the child does not
        // clean up or report in place of its parent.
        std::_Exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Checked before the exit code is read, since that is only defined for a child that exited by
    // itself.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(stored).size(), bytes.size());
}
#endif

TEST_F(ListOperationsTest, FreshInstallSavesToFilesVrlInTheSystemFolder)
{
    // Here "List" names no other file, so an empty list from a missing file is simply a new one,
    // and closing may save it without asking.
    ops.LoadList(system + "Files.vrl", store); // start-up: no file yet
    Add({"/p/a.jpg"});
    ops.SaveListOnClose(settings);
    EXPECT_EQ(ListKey(), system + "Files.vrl");
    WallpaperList reread;
    bool flag = false;
    LoadListFile(system + "Files.vrl", reread, flag);
    EXPECT_EQ(reread.Count(), 1u);
}

} // namespace

namespace {

TEST_F(ListOperationsTest, ASavePreparedLaterIsNeverOverwrittenByAnEarlierOneWrittenAfterIt)
{
    const std::string path = system + "Files.vrl";
    Add({"/p/a.jpg"});
    // Takes the list as it is now, with one entry. Writing is a separate step that can come later,
    // after the list has changed.
    const auto earlier = ops.PrepareSave(path, settings);
    Add({"/p/b.jpg"});
    const auto later = ops.PrepareSave(path, settings);

    // The writes run in the reverse of the order they were prepared in. The earlier one must
    // notice that it has been overtaken, or the file would end up with one entry instead of two.
    later->Write();
    earlier->Write();
    ops.FinishSave(*later, settings);
    // Finishing the outdated save last must not undo what the later one settled, namely that the
    // list counts as saved.
    ops.FinishSave(*earlier, settings);
    EXPECT_EQ(testsupport::ReadList(path), (std::vector<std::string> {"/p/a.jpg", "/p/b.jpg"}));
    EXPECT_FALSE(ops.ChangedSinceLoad()) << "the later save stood for the list as it is";

    // A save prepared before a change leaves the list unsaved.
    const auto stale = ops.PrepareSave(path, settings);
    Add({"/p/c.jpg"});
    stale->Write();
    // The save itself succeeded, but c.jpg came after it was prepared and is not in the file.
    // Marking the list as saved here would lose that entry without a question at the next load.
    ops.FinishSave(*stale, settings);
    EXPECT_TRUE(ops.ChangedSinceLoad());
    EXPECT_EQ(ops.UnattendedSaveTarget(), path);
}

} // namespace
