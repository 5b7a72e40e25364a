#pragma once
// The search behind Add Folder: the pictures below a folder, grouped by
// picture kind in the order the list has always received them (every .jpg
// of the tree, then .jpeg, .png, .bmp), each group depth first. It runs on
// a worker thread so the program keeps answering during a long walk; the
// result is handed back whole, for the UI thread to append in one batch.

#include "common/VslToolsFiles.h"

#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The pictures below `folder` in Add Folder's order; empty for an empty
// folder path. `monitor` as for VslTools::FindFiles: false stops the walk,
// and a stopped walk gives nullopt. Safe on any thread.
std::optional<std::vector<std::string>> FindPictures(const std::string& folder, const VslTools::SearchMonitor& monitor = {});

// One FindPictures on a thread of its own.
class PictureSearch {
public:
    // Starts at once. `finished` runs on the worker thread when the walk has
    // ended, stopped or failed; it must not destroy this object.
    PictureSearch(std::string folder, std::function<void()> finished);
    // Stops the walk and waits for the thread.
    ~PictureSearch();
    PictureSearch(const PictureSearch&) = delete;
    PictureSearch& operator=(const PictureSearch&) = delete;

    // Folders listed and pictures found so far; any thread.
    VslTools::SearchProgress Progress() const;
    // The walk ends at the next folder; the result is then nullopt.
    void Stop();
    // After `finished`: the pictures, nullopt when stopped; rethrows what
    // the walk threw.
    std::optional<std::vector<std::string>> TakeResult();

private:
    std::atomic<std::size_t> m_folders{0};
    std::atomic<std::size_t> m_found{0};
    std::atomic<bool> m_stop{false};
    std::optional<std::vector<std::string>> m_result;
    std::exception_ptr m_failure;
    std::thread m_thread; // last: it starts after everything it uses exists
};
