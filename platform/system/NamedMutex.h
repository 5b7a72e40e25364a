#pragma once
// Stand-in for a named mutex that keeps a second copy of a program from
// running: an exclusive lock on "<name>.lock" in the user's private runtime
// folder. The lock belongs to this process only (the descriptor is closed on
// exec, so programs it starts do not inherit it) and ends with it, also when
// the process is killed.

#include <string>
#include <string_view>

namespace platform {

class NamedMutex {
public:
    // Tries once, without waiting. False when another process holds the lock,
    // or when the runtime folder or the lock file cannot be had.
    bool TryAcquire(std::string_view name);
    bool Held() const { return m_fd >= 0; }

    NamedMutex() = default;
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

private:
    int m_fd = -1;
};

} // namespace platform
