/*
 * Turns list changes into delayed background saves. ListTouched asks the host for a delay,
 * DelayElapsed snapshots the list and hands the writing to a worker, and Written does the
 * bookkeeping, then starts over if changes came meanwhile.
 */
#include "main/logic/ListAutosave.h"

#include "main/logic/BackgroundWork.h"
#include "main/logic/ListOperations.h"

#include <exception>
#include <utility>

ListAutosave::ListAutosave(
    ListOperations& lists, const MainSettings& settings, BackgroundWork& work, ListAutosaveHost& host)
    : m_lists(lists)
    , m_settings(settings)
    , m_work(work)
    , m_host(host)
{
}

ListAutosave::~ListAutosave() = default;

void ListAutosave::ListTouched()
{
    if (!m_lists.UnattendedSaveTarget())
        return;
    if (m_writing)
        m_changedWhileWriting = true;
    else
        m_host.ScheduleAutosave(kDelay);
}

void ListAutosave::DelayElapsed()
{
    if (m_writing) {
        m_changedWhileWriting = true;
        return;
    }
    const auto target = m_lists.UnattendedSaveTarget();
    if (!target)
        return;
    m_writing = true;
    // PrepareSave runs in the capture list, on this thread, so the entries are copied before the
    // worker starts.
    m_work.Run([this, alive = std::weak_ptr(m_alive),
                   save = m_lists.PrepareSave(*target, m_settings)]() -> BackgroundWork::Continuation {
        save->Write();
        return [this, alive, save] {
            if (!alive.expired())
                Written(*save);
        };
    });
}

void ListAutosave::Written(ListSave& save)
{
    // Cleared first, or the ListTouched below would only set m_changedWhileWriting again and
    // schedule nothing.
    m_writing = false;
    try {
        m_lists.FinishSave(save, m_settings);
        m_failureReported = false;
    } catch (const std::exception& error) {
        // The edits stay in memory; the close tries again.
        if (!std::exchange(m_failureReported, true))
            m_host.AutosaveFailed(error.what());
    }
    // Once a failed write has emptied "List", ListTouched finds no target and schedules nothing.
    if (std::exchange(m_changedWhileWriting, false))
        ListTouched();
}

void ListAutosave::SaveNow()
{
    // This save is prepared later than a pending autosave, which then writes nothing if its turn
    // comes afterwards.
    if (const auto target = m_lists.UnattendedSaveTarget())
        m_lists.SaveList(*target, m_settings);
}
