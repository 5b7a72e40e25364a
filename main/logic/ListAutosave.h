#pragma once
// The list is saved soon after every change, not only when the program
// closes: a crash, a power cut or a kill loses nothing older than a moment,
// and Driftglow, which reads the list file, sees what the window shows.
// Changes are gathered for a moment and written in one save away from the
// window's thread; one save is written at a time, and a change made while
// it is written is saved after it.

#include <chrono>
#include <memory>
#include <string>

class BackgroundWork;
class ListOperations;
class ListSave;
struct MainSettings;

class ListAutosaveHost {
public:
    virtual ~ListAutosaveHost() = default;
    // AutosaveDelayElapsed is to be called once, `delay` from now; asked
    // again while one is pending, the pending one stands.
    virtual void ScheduleAutosave(std::chrono::milliseconds delay) = 0;
    // A save nobody asked for failed; said once until a save succeeds again.
    virtual void AutosaveFailed(const std::string& message) = 0;
};

class ListAutosave {
public:
    // How long changes are gathered before they are written.
    static constexpr std::chrono::milliseconds kDelay {1000};

    // Every reference outlives this.
    ListAutosave(ListOperations& lists, const MainSettings& settings, BackgroundWork& work, ListAutosaveHost& host);
    ~ListAutosave();
    ListAutosave(const ListAutosave&) = delete;
    ListAutosave& operator=(const ListAutosave&) = delete;

    // After anything that may have changed the list's entries.
    void ListTouched();
    // The host's delay has passed: the list is written on a worker.
    void DelayElapsed();
    // A changed list is saved at once, on this thread, after any save being
    // written (before another program reads the list file). Throws
    // ListSaveError as ListOperations::SaveList does.
    void SaveNow();

private:
    void Written(ListSave& save);

    ListOperations& m_lists;
    const MainSettings& m_settings;
    BackgroundWork& m_work;
    ListAutosaveHost& m_host;
    bool m_writing = false;
    bool m_changedWhileWriting = false;
    bool m_failureReported = false;
    // A save that ends after this is gone does nothing on the window's thread.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};
