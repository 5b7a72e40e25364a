// Add Folder's work without the window, as one process: the picture search on
// its worker thread, then the one-batch append to a list. Prints the number
// of entries added. Usage: add_folder FOLDER
#include "main/logic/ListOperations.h"
#include "main/logic/PictureSearch.h"
#include "main/logic/TextLookup.h"
#include "platform/ini/IniFile.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace {

struct NoWindow : ListWindow {
    void BeginListUpdate() override {}
    void EndListUpdate() override {}
    void ApplyListCommandStates(const ListCommandStates&) override {}
    void FocusList() override {}
    std::string Caption() const override { return {}; }
    void SetCaption(const std::string&) override {}
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;
    PictureSearch search(argv[1], [&] {
        const std::lock_guard lock(mutex);
        finished = true;
        changed.notify_one();
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return finished; });
    }
    WallpaperList list;
    NoWindow window;
    platform::IniFile settings("/nonexistent/Settings.ini");
    const TextLookup text("/nonexistent/");
    ListOperations operations(list, window, settings, text, "/nonexistent/");
    operations.AddFiles(search.TakeResult().value_or(std::vector<std::string>{}));
    std::printf("%zu\n", list.Count());
    return 0;
}
